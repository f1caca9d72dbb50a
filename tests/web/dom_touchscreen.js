// Fingers as the DOM's events, dispatched in the page as a touch screen
// dispatches them: for a driver that has no touch, or that moves its mouse
// to each finger first. A finger makes a pointer event (of type touch) and
// then a touch event as it goes down, moves and lifts (or is cancelled); a tap ends with the
// click that follows it. The same touchStart(x, y) -> { move, end } and
// tap(x, y) as puppeteer's touchscreen, in CSS pixels of the view.
function domTouchscreen(page) {
  // Into the document as it is when a finger goes down.
  const install = () => page.evaluate(() => {
    if (window.dispatchFinger) return;
    const fingers = new Map();
    window.dispatchFinger = (type, id, x, y, tap = false) => {
      let finger = fingers.get(id);
      if (type === 'start') {
        finger = { target: document.elementFromPoint(x, y), primary: fingers.size === 0 };
        fingers.set(id, finger);
      }
      if (x !== undefined) Object.assign(finger, { x, y });
      const place = { clientX: finger.x, clientY: finger.y, screenX: finger.x, screenY: finger.y };
      const ends = type === 'end' || type === 'cancel';
      finger.target.dispatchEvent(new PointerEvent(
        { start: 'pointerdown', move: 'pointermove', end: 'pointerup', cancel: 'pointercancel' }[type], {
          bubbles: true, cancelable: true, composed: true, pointerId: 100 + id, pointerType: 'touch',
          isPrimary: finger.primary, buttons: ends ? 0 : 1, ...place,
        }));
      // WebKit makes a Touch and a TouchList by its older calls alone.
      const touchOf = (identifier, f) => (document.createTouch ?
        document.createTouch(window, f.target, identifier, f.x + window.scrollX, f.y + window.scrollY, f.x, f.y) :
        new Touch({ identifier, target: f.target, clientX: f.x, clientY: f.y, screenX: f.x, screenY: f.y,
          pageX: f.x + window.scrollX, pageY: f.y + window.scrollY }));
      const listOf = (touches) => (document.createTouchList ? document.createTouchList(...touches) : touches);
      const changedTouches = [touchOf(id, finger)];
      if (ends) fingers.delete(id);
      const touches = [...fingers].map(([identifier, f]) => touchOf(identifier, f));
      finger.target.dispatchEvent(new TouchEvent(`touch${type}`, { bubbles: true, cancelable: true, composed: true,
        touches: listOf(touches), targetTouches: listOf(touches.filter((t) => t.target === finger.target)),
        changedTouches: listOf(changedTouches) }));
      if (type === 'end' && tap) {
        finger.target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true,
          detail: 1, ...place }));
      }
    };
  });
  let next = 1;
  const touchscreen = {
    async touchStart(x, y) {
      await install();
      const id = next++;
      await page.evaluate((i, a, b) => window.dispatchFinger('start', i, a, b), id, x, y);
      return {
        move: (a, b) => page.evaluate((i, c, d) => window.dispatchFinger('move', i, c, d), id, a, b),
        end: () => page.evaluate((i) => window.dispatchFinger('end', i), id),
        // Taken away by the browser (a gesture of its own, an alert), not lifted.
        cancel: () => page.evaluate((i) => window.dispatchFinger('cancel', i), id),
        // Lifted where it went down, as a tap: the click follows.
        endAsTap: () => page.evaluate((i) => window.dispatchFinger('end', i, undefined, undefined, true), id),
      };
    },
    async tap(x, y) {
      await (await touchscreen.touchStart(x, y)).endAsTap();
    },
  };
  return touchscreen;
}

module.exports = { domTouchscreen };
