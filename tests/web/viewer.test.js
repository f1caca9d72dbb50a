// The web build end to end: the real page in a real browser (Chromium, or
// with KESTROVALIM_BROWSER=firefox or webkit Firefox ESR or WebKitGTK),
// served from 127.0.0.1,
// driven with real input events and judged by its pixels and its output.
// Each check polls with a generous deadline.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert');
const {
  engine, engineNames, siteDir, brokenSitesDir, serveSite, launch, newPage, screens, turned, differingFraction, centroid, domTouchscreen,
  openViewer, text,
  visible, box, canvasPixels, waitUntil, waitForScreen, output, covered, red, dark, cornersClear,
} = require('./page');

const versionLine = /^OpenGL ES 3\.0 \(WebGL 2\.0[^\n]*\)\n$/;
const canvasCentre = { x: 24 + 400, y: 24 + 300 };

let site;
let browser;
let touchBrowser;
test.before(async () => {
  site = await serveSite();
  browser = await launch();
  touchBrowser = await launch({ coarsePointer: true });
});
test.after(async () => {
  await browser.close();
  await touchBrowser.close();
  site.close();
});

// A fresh page with the scene in view.
// The elements assistive technology finds by that role and accessible
// name, as the browser computes them: each one's key or id.
const byRoleAndName = (page, role, name) =>
  page.$$eval(`::-p-aria([name=${JSON.stringify(name)}][role="${role}"])`,
    (elements) => elements.map((e) => e.getAttribute('data-key') || e.getAttribute('data-look') || e.id));

async function viewerWithScene() {
  const viewer = await openViewer(browser, site);
  assert.ok(await waitForScreen(viewer.page, (s) => cornersClear(s) && covered(s) > 0.02),
    'the scene, framed by the clear colour');
  return viewer;
}

// A real click captures the pointer, as the cursor is disabled.
async function capturePointer(page) {
  await page.mouse.click(canvasCentre.x, canvasCentre.y);
  assert.ok(await waitUntil(() => page.evaluate(() => document.pointerLockElement === document.getElementById('canvas'))),
    'the click captures the pointer');
}

// Relative motion under pointer lock, in small steps.
// Under the lock, the pointer moves to (dx, dy) from where it was captured.
// Firefox reports each driven move under the lock as its distance from the
// window's centre, where it keeps the pointer, not from the move before;
// WebKitGTK as its distance from where the lock began, and puts the pointer
// back there after each move. There the motion is made as moves out from
// that point (and, in Firefox, back), each as far as one step of it, and
// the checks say so.
const lockedFrom = { firefox: 'the window\'s centre', webkit: 'where the lock began' }[engine];
const lockedPath = lockedFrom ? ` (motion as moves out from ${lockedFrom}, as ${engineNames[engine]} reports it)` : '';
const lockedMotion = new WeakMap(); // a page's motion so far under the lock
async function moveMouse(page, dx, dy) {
  if (!lockedFrom) {
    const steps = Math.max(1, Math.ceil(Math.max(Math.abs(dx), Math.abs(dy)) / 10));
    await page.mouse.move(canvasCentre.x + dx, canvasCentre.y + dy, { steps });
    return;
  }
  const [cx, cy] = engine === 'firefox' ? await page.evaluate(() => [window.innerWidth / 2, window.innerHeight / 2]) :
    [canvasCentre.x, canvasCentre.y];
  const [x, y] = lockedMotion.get(page) || [0, 0];
  let [mx, my] = [dx - x, dy - y];
  while (mx !== 0 || my !== 0) {
    const sx = Math.max(-400, Math.min(400, mx)), sy = Math.max(-400, Math.min(400, my));
    await page.mouse.move(cx + sx, cy + sy);
    if (engine === 'firefox') await page.mouse.move(cx, cy);
    mx -= sx;
    my -= sy;
  }
  lockedMotion.set(page, [dx, dy]);
}

async function wheelNotches(page, notches) {
  await page.mouse.move(canvasCentre.x, canvasCentre.y);
  for (let i = 0; i < Math.abs(notches); ++i) {
    await page.mouse.wheel({ deltaY: notches > 0 ? -100 : 100 }); // forward is a negative deltaY
  }
}

test('the first line is the GL version alone, and nothing is fetched from outside the site', async () => {
  const { page, outside } = await viewerWithScene();
  assert.match(await output(page), versionLine);
  // The capture the viewer asks for at start, with no click yet, is granted
  // or refused as the browser sees fit; refused, the page says what to do,
  // and the viewer runs on.
  const captured = await page.evaluate(() => document.pointerLockElement === document.getElementById('canvas'));
  if (!captured) assert.match(await text(page, '#notice'), /Click the view to capture the pointer/);
  assert.strictEqual(await page.title(), 'Kestrovalim_Camera');
  const size = await page.evaluate(() => {
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    return [canvas.width, canvas.height, document.querySelectorAll('canvas').length];
  });
  assert.deepStrictEqual(size, [800, 600, 1]);
  // The viewer's script runs from the bytes the page fetched of it.
  assert.deepStrictEqual((await outside()).filter((url) => !url.startsWith('blob:' + site.url)), []);
  await page.close();
});

test('R cycles the three rendering types, each told by its pixels', async () => {
  const { page } = await viewerWithScene();
  const type1 = (s) => dark(s) > 0.0005 && red(s) === 0;
  const type2 = (s) => red(s) > 0.0005 && dark(s) === 0;
  const type3 = (s) => red(s) > 0.0005 && dark(s) > 0.0005;
  assert.ok(await waitForScreen(page, type1), 'type 1: the images, no pure red');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, type2), 'type 2: the vertex colours alone');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, type3), 'type 3: the vertex colours times the first image');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, type1), 'back to type 1');
  await page.close();
});

test('S switches between quads and cubes', async () => {
  const { page } = await viewerWithScene();
  await page.keyboard.press('r'); // the vertex colours: the quads' red corner shows
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005));
  await page.keyboard.press('s');
  assert.ok(await waitForScreen(page, (s) => red(s) === 0 && covered(s) > 0.05), 'the cubes have no red corner');
  await page.keyboard.press('s');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005), 'the quads again');
  await page.close();
});

test('P held shows the edges only, and its release fills again', async () => {
  const { page } = await viewerWithScene();
  await wheelNotches(page, 40); // 5 degrees: the centre quad fills the view
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.9));
  await page.keyboard.down('p');
  assert.ok(await waitForScreen(page, (s) => covered(s) < 0.2), 'lines cover few pixels');
  await page.keyboard.up('p');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.9));
  await page.close();
});

// Over WebDriver BiDi, Firefox moves its mouse to each finger's place before
// the finger goes down, and that mouse motion turns the camera as any would;
// WebKit's driver has no touch at all. There the fingers are the DOM's
// events, dispatched in the page, and the checks say so.
const domFingers = engine === 'firefox' || engine === 'webkit';
const fingerPath = { firefox: ' (fingers as DOM touch events: Firefox\'s driver moves the mouse first)',
  webkit: ' (fingers as DOM touch events: WebKit\'s driver has no touch)' }[engine] || '';
// WebKitGTK reports no touch screen on a display without one, so there the
// page learns it is on one as a touch laptop's does: from a first touch, a
// finger laid on the page beside the view and lifted.
const touchScreenPath = engine === 'webkit' ? ' (the touch screen told by a first touch: WebKitGTK reports none here)' : '';
async function onTouchScreen(page) {
  if (engine === 'webkit') await page.touchscreen.tap(2, 2);
}

// Mouse look under the capture: 900 units right leave the clear colour
// alone, and turning back restores the scene.
async function turnAwayAndBack(page) {
  await capturePointer(page);
  await moveMouse(page, 900, 0);
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'a quarter turn right: nothing there');
  await moveMouse(page, 0, 0);
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), 'turned back');
}

test('mouse look: 900 units away leaves the clear colour, and turning back restores the scene' + lockedPath, async () => {
  const { page } = await viewerWithScene();
  await turnAwayAndBack(page);
  await page.close();
});

test('the arrows fly: Up past the whole scene, Left back to it after a quarter turn right' + lockedPath, async () => {
  const { page } = await viewerWithScene();
  await page.keyboard.down('ArrowUp');
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'past the farthest quad');
  await page.keyboard.up('ArrowUp');
  await page.close();

  const second = await viewerWithScene();
  await capturePointer(second.page);
  await moveMouse(second.page, 900, 0);
  assert.ok(await waitForScreen(second.page, (s) => covered(s) === 0));
  await second.page.keyboard.down('ArrowLeft');
  assert.ok(await waitForScreen(second.page, (s) => covered(s) > 0.02), 'Left flies toward -z, into the scene');
  await second.page.keyboard.up('ArrowLeft');
  await second.page.close();
});

test('the wheel zooms a degree a notch, held within 1 and 120', async () => {
  const { page } = await viewerWithScene();
  await wheelNotches(page, 200); // far past 1 degree
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.95), 'at 1 degree the centre quad fills the view');
  await wheelNotches(page, -10); // 11 degrees; unheld it would be -145
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.5), 'still close in');
  await wheelNotches(page, -300); // far past 120 degrees
  await wheelNotches(page, 75); // 45 degrees again; unheld it would be 170
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), 'the starting view');
  await page.close();
});

// The view once it stands still: two shots in a row alike (the page's
// clock frozen, the scene only moves when the camera does).
async function settledShot(page) {
  let shot = await canvasPixels(page);
  await waitUntil(async () => {
    const next = await canvasPixels(page);
    const same = differingFraction(shot, next) === 0;
    shot = next;
    return same;
  });
  return shot;
}

async function frozenViewer({ withoutPointerLock = false } = {}) {
  const page = await newPage(browser, { frozenClock: true, withoutPointerLock });
  await page.goto(site.url + 'index.html');
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), 'the scene');
  return page;
}

// Whether the view has stopped turning: the same before and after the time
// in which a held look repeats (0.3 s, then 20 a second), counted by the
// page's own timers, so that any repeat still due runs before it ends.
async function stoppedTurning(page) {
  const before = await settledShot(page);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 600)));
  return differingFraction(await settledShot(page), before) === 0;
}

async function pressTimes(page, key, times) {
  for (let i = 0; i < times; ++i) await page.keyboard.press(key);
}

// The view to come back to: after a first look there and back, since the
// first motion takes the camera's direction from its angles, a hair off
// the exact -z it starts with.
async function lookedViewer(options) {
  const page = await frozenViewer(options);
  await pressTimes(page, 'l', 1);
  await pressTimes(page, 'j', 1);
  return { page, start: await settledShot(page) };
}

// A look step is 30 units, 3 degrees, taken at once; the held repeat waits
// 300 ms, so that a key pressed and let go is one step.
test('J, L, I and K look as the mouse does, a step a press; + and - zoom a notch a press, as the wheel', async () => {
  const { page, start } = await lookedViewer();
  await pressTimes(page, 'l', 10);
  const right = await settledShot(page);
  assert.ok(centroid(right).x < centroid(start).x - 0.05, 'L looks right: the scene moves left');
  await pressTimes(page, 'j', 10);
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'J ten times: back where it started');
  await pressTimes(page, 'i', 10);
  const up = await settledShot(page);
  assert.ok(centroid(up).y > centroid(start).y + 0.05, 'I looks up: the scene moves down');
  await pressTimes(page, 'k', 10);
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'K ten times: back');
  // With Shift (or Caps Lock) the key is a capital, and looks the same.
  await page.keyboard.down('Shift');
  await pressTimes(page, 'L', 10);
  await page.keyboard.up('Shift');
  assert.strictEqual(differingFraction(await settledShot(page), right), 0, 'Shift and L ten times: as L');
  await pressTimes(page, 'j', 10);
  await pressTimes(page, '+', 5);
  const zoomedIn = await settledShot(page);
  assert.ok(covered(zoomedIn) > covered(start) * 1.1, '+ zooms in');
  await pressTimes(page, '-', 5);
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, '- five times: back');
  await pressTimes(page, '=', 5);
  assert.strictEqual(differingFraction(await settledShot(page), zoomedIn), 0, '= as +');
  await pressTimes(page, '-', 5);
  // The same turn and zoom by the mouse: 300 units right, and five notches.
  await wheelNotches(page, 5);
  assert.ok(differingFraction(await settledShot(page), zoomedIn) < 0.001, 'five notches of the wheel: as + five times');
  await wheelNotches(page, -5);
  await capturePointer(page);
  await moveMouse(page, 300, 0);
  assert.ok(differingFraction(await settledShot(page), right) < 0.001, '300 units of the mouse: as L ten times');
  await page.close();
});

test('held, a look key turns on until let go; with Ctrl it is the browser\'s', async () => {
  const { page, start } = await lookedViewer();
  const shade = (name) => page.$eval(lookButton(name), (button) => getComputedStyle(button).backgroundColor);
  await page.keyboard.down('l');
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'L held: turned away from the scene');
  assert.notStrictEqual(await shade('right'), await shade('left'), 'Look right shows held');
  await page.keyboard.up('l');
  assert.strictEqual(await shade('right'), await shade('left'), 'and no longer once let go');
  await page.keyboard.down('j');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), 'J held: the scene again');
  await page.keyboard.up('j');
  assert.ok(await stoppedTurning(page), 'J let go: it stops');
  await page.close();

  const second = await lookedViewer();
  await second.page.keyboard.down('Control');
  await second.page.keyboard.press('j');
  await second.page.keyboard.up('Control');
  assert.strictEqual(differingFraction(await settledShot(second.page), second.start), 0, 'Ctrl+J turns nothing');
  assert.strictEqual(differingFraction(second.start, start), 0, 'the same start');
  await second.page.close();
});

// A key held as the window loses the focus never comes back up to the page:
// the blur lets it go. No driver here takes a window's focus away, so the
// page is sent the blur event a browser sends then.
test('a look key held as the window loses the focus lets go (the window\'s blur sent as an event)', async () => {
  const { page, start } = await lookedViewer();
  await page.keyboard.down('l');
  // The first step, then the blur before the view has turned from the scene.
  assert.ok(await waitForScreen(page, (s) => differingFraction(s, start) > 0), 'L held: turning');
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  // Still on the scene, where a view still turning never stands still.
  assert.ok(covered(await settledShot(page)) > 0.02, 'the window blurred: it stopped on the scene');
  assert.ok(await stoppedTurning(page), 'and stays still');
  await page.keyboard.up('l');
  await page.close();
});

test('the look buttons: Enter, Space and a pointer hold them, an activation is one step, and each lets go when the focus or the pointer leaves', async () => {
  const { page, start } = await lookedViewer();
  assert.ok(await visible(page, '#look-keys'), 'shown on a desktop');
  // An activation, as assistive technology makes it: one step each.
  for (let i = 0; i < 10; ++i) await page.$eval(lookButton('up'), (button) => button.click());
  const up = await settledShot(page);
  await pressTimes(page, 'k', 10);
  await pressTimes(page, 'i', 10);
  assert.strictEqual(differingFraction(await settledShot(page), up), 0, 'ten activations of Look up: as I ten times');
  for (let i = 0; i < 10; ++i) await page.$eval(lookButton('down'), (button) => button.click());
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'and Look down back');
  // Another key on a focused button is not its activation: once the page
  // has had the key's release, nothing has turned.
  await page.focus(lookButton('right'));
  await page.evaluate(() => {
    window.keysLetGo = 0;
    window.addEventListener('keyup', () => { window.keysLetGo += 1; });
  });
  await page.keyboard.press('x');
  assert.ok(await waitUntil(() => page.evaluate(() => window.keysLetGo === 1)), 'X taken');
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'X on Look right turns nothing');
  // A press of Space is one step, its release no click of a step more.
  await page.focus(lookButton('up'));
  await page.keyboard.press(' ');
  assert.ok(await waitUntil(() => page.evaluate(() => window.keysLetGo === 2)), 'Space taken');
  await settledShot(page);
  await page.keyboard.press('k');
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'Space on Look up, then K: the start again');
  // Held by Enter, then by Space: on until let go.
  await page.focus(lookButton('right'));
  await page.keyboard.down('Enter');
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'held by Enter: turned away');
  await page.keyboard.up('Enter');
  await page.focus(lookButton('left'));
  await page.keyboard.down(' ');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), 'held by Space: the scene again');
  await page.keyboard.up(' ');
  assert.ok(await stoppedTurning(page), 'Space let go: it stops');
  await page.close();

  // Let go however the hold ends. (With no capture of
  // the pointer, which a key press may bring and which takes the mouse's
  // presses to the view.)
  const second = await lookedViewer({ withoutPointerLock: true });
  const centreOf = async (name) => {
    const b = await box(second.page, lookButton(name));
    return [b.x + b.width / 2, b.y + b.height / 2];
  };
  // A click of the mouse is one step: its click event after the press
  // and release makes none more.
  await second.page.evaluate(() => {
    window.clicksTaken = 0;
    window.addEventListener('click', () => { window.clicksTaken += 1; });
  });
  await second.page.mouse.click(...(await centreOf('up')));
  assert.ok(await waitUntil(() => second.page.evaluate(() => window.clicksTaken === 1)), 'the click taken');
  await settledShot(second.page);
  await second.page.keyboard.press('k');
  assert.strictEqual(differingFraction(await settledShot(second.page), second.start), 0,
    'a click on Look up, then K: the start again');
  await second.page.mouse.move(...(await centreOf('right')));
  await second.page.mouse.down();
  assert.ok(await waitForScreen(second.page, (s) => differingFraction(s, second.start) > 0), 'held by the mouse: it turns');
  await second.page.mouse.move(5, 5);
  await second.page.mouse.up();
  assert.ok(await stoppedTurning(second.page), 'the mouse released away from the button: it stops');
  await second.page.focus(lookButton('left'));
  await second.page.keyboard.down('Enter');
  await second.page.focus('#canvas');
  assert.ok(await stoppedTurning(second.page), 'Enter held as the focus leaves the button: it stops');
  await second.page.keyboard.up('Enter');
  await second.page.close();
});

test('Escape ends the run with status 0, the loop stopped and the canvas released; the output is a log its lines are added to', async () => {
  const { page } = await viewerWithScene();
  assert.deepStrictEqual(await byRoleAndName(page, 'log', 'What the viewer prints'), ['output'], 'the output is a log');
  // What changes in the log from here: nothing taken away, so that a
  // screen reader reads each new line alone.
  await page.evaluate(() => {
    window.logChanges = { added: [], removed: 0 };
    new MutationObserver((records) => records.forEach((record) => {
      window.logChanges.removed += record.removedNodes.length;
      record.addedNodes.forEach((node) => window.logChanges.added.push(node.textContent));
      if (record.type === 'characterData') window.logChanges.removed += 1;
    })).observe(document.getElementById('output'), { childList: true, characterData: true, subtree: true });
  });
  await capturePointer(page);
  // In pointer lock the browser takes an Escape to release it; the next one
  // reaches the viewer.
  const ended = () => output(page).then((text) => /exited with status/.test(text));
  for (let press = 0; press < 2 && !(await ended()); ++press) {
    await page.keyboard.press('Escape');
    await waitUntil(ended, press === 0 ? 5 : 60);
  }
  const text = await output(page);
  assert.match(text, /^OpenGL ES 3\.0 \(WebGL 2\.0[^\n]*\)\nexited with status 0\n$/);
  assert.deepStrictEqual(await page.evaluate(() => window.logChanges), { added: ['exited with status 0\n'], removed: 0 },
    'the status line added to the log alone');
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width,
    document.getElementById('canvas').height]);
  assert.deepStrictEqual(canvas, [1, 1], 'GLFW released the canvas');
  await page.close();
});

test('an error inside the page is reported, and the frame loop stops rather than running half alive', async () => {
  const { page } = await viewerWithScene();
  // Thrown by a script of the page's own, so that the browser shows its words.
  await page.evaluate(() => {
    window.addEventListener('error', (event) => { window.firstFault = window.firstFault || event.message; });
    const script = document.createElement('script');
    script.textContent = "setTimeout(function () { throw new Error('a fault of the page'); }, 0);";
    document.body.appendChild(script);
  });
  assert.ok(await waitUntil(async () => /stopped on an error: .*a fault of the page/.test(await text(page, '#notice'))));
  // In the browser's own words for it.
  const words = await page.evaluate(() => window.firstFault);
  assert.strictEqual(await text(page, '#notice'), `The viewer stopped on an error: ${words}`);
  // A second error, once the page has heard it too, leaves the first one's words.
  await page.evaluate(() => {
    window.addEventListener('error', () => { window.secondFaultHeard = true; });
    const script = document.createElement('script');
    script.textContent = "setTimeout(function () { throw new Error('a second fault'); }, 0);";
    document.body.appendChild(script);
  });
  assert.ok(await waitUntil(() => page.evaluate(() => window.secondFaultHeard === true)), 'the second fault was thrown');
  assert.match(await text(page, '#notice'), /stopped on an error: .*a fault of the page/);
  const still = async () => {
    const before = (await canvasPixels(page)).pixels;
    await new Promise((resolve) => setTimeout(resolve, 500));
    return before.equals((await canvasPixels(page)).pixels);
  };
  assert.ok(await waitUntil(still), 'the spinning scene stands still');
  await page.close();
});

test('a promise of the page rejected and not handled is reported in its own words', async () => {
  const { page } = await viewerWithScene();
  await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = "Promise.reject(new Error('a promise broken by the page'));";
    document.body.appendChild(script);
  });
  assert.ok(await waitUntil(async () => /stopped on an error/.test(await text(page, '#notice'))), await text(page, '#notice'));
  assert.strictEqual(await text(page, '#notice'), 'The viewer stopped on an error: a promise broken by the page');
  await page.close();
});

// The viewer's own script fails once it runs: a WebGL call it makes each
// frame is gone. That is an error of a running viewer, said in its words,
// not a site file that arrived damaged.
test('an error in the viewer\'s own script once it runs stops it in its own words, not as a damaged site', async () => {
  const { page } = await viewerWithScene();
  await page.evaluate(() => {
    window.addEventListener('error', (event) => { window.viewerFault = window.viewerFault || event; });
    WebGL2RenderingContext.prototype.drawElements = undefined;
  });
  assert.ok(await waitUntil(() => page.evaluate(() => !!window.viewerFault)), 'the viewer failed');
  const [words, from] = await page.evaluate(() => [window.viewerFault.message, window.viewerFault.filename]);
  assert.match(from, /^blob:/, 'thrown by the viewer\'s script');
  assert.match(words, /drawElements/);
  assert.ok(await waitUntil(async () => (await text(page, '#notice')) !== ''));
  assert.strictEqual(await text(page, '#notice'), `The viewer stopped on an error: ${words}`);
  await page.close();
});

test('a page without the focus is refused the capture it asks for at start: it says to click, and runs on', async () => {
  // Opened behind another tab, as a link opened in the background is: the
  // browser refuses the pointer to a page that does not have the focus.
  const page = await newPage(browser);
  const front = await newPage(browser);
  try {
    await front.goto('about:blank');
    await front.bringToFront();
    await page.goto(site.url + 'index.html');
    assert.ok(await waitUntil(async () => /Click the view to capture the pointer\./.test(await text(page, '#notice'))),
      await text(page, '#notice'));
    assert.strictEqual(await page.evaluate(() => document.pointerLockElement), null);
    assert.match(await output(page), versionLine);
    assert.doesNotMatch(await output(page), /exited/);
    // Brought to the front and clicked, it is given the pointer, and the advice goes.
    await page.bringToFront();
    await page.mouse.click(canvasCentre.x, canvasCentre.y);
    const captured = await waitUntil(() => page.evaluate(() => document.pointerLockElement === document.getElementById('canvas')), 20);
    if (captured) assert.ok(await waitUntil(async () => (await text(page, '#notice')) === ''), await text(page, '#notice'));
  } finally {
    await front.close();
    await page.close();
  }
});

test('without WebGL 2 the only line is "exited with status -1", and the page says why', async () => {
  const plain = await launch({ withoutWebGl2: true });
  try {
    const page = await newPage(plain);
    await page.goto(site.url + 'index.html');
    assert.ok(await waitUntil(async () => /exited with status/.test(await output(page))));
    assert.strictEqual(await output(page), 'exited with status -1\n');
    assert.match(await text(page, '#notice'), /needs WebGL 2/);
  } finally {
    await plain.close();
  }
});

// A phone as the browser emulates one: narrow, touch only, no mouse, and,
// as on a real phone, no pointer lock. screen: another touch screen;
// frozenClock: the scene stands still (see newPage).
async function phoneViewer({ screen = screens.phone, frozenClock = false } = {}) {
  const page = await newPage(touchBrowser, { screen, withoutPointerLock: true, frozenClock });
  await page.goto(site.url + 'index.html');
  await onTouchScreen(page);
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), 'the scene on the phone');
  const touch = domFingers ? domTouchscreen(page) : page.touchscreen;
  // A one-finger drag of (dx, dy) view units (1/800 of the view's displayed
  // width), in small steps, from fromX units right of the view's left edge
  // at the middle height of what shows of it; measured on the view as it is
  // laid out now.
  const drag = async (fromX, dx, dy = 0) => {
    const rect = await box(page, '#canvas');
    const screenHeight = await page.evaluate(() => window.innerHeight);
    const toCss = rect.width / 800;
    const x = rect.x + fromX * toCss;
    const y = (Math.max(rect.y, 0) + Math.min(rect.y + rect.height, screenHeight)) / 2;
    const finger = await touch.touchStart(x, y);
    for (let step = 1; step <= 30; ++step) {
      await finger.move(x + (dx * toCss * step) / 30, y + (dy * toCss * step) / 30);
    }
    await finger.end();
  };
  // Two fingers about the centre, their distance going from one spread to
  // another, in view units: side by side, or one above the other.
  const pinch = async (fromSpread, toSpread, { vertical = false } = {}) => {
    const rect = await box(page, '#canvas');
    const toCss = rect.width / 800;
    const cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    const at = (sign, spread) => (vertical ? [cx, cy + (sign * spread) / 2] : [cx + (sign * spread) / 2, cy]);
    const left = await touch.touchStart(...at(-1, fromSpread * toCss));
    const right = await touch.touchStart(...at(1, fromSpread * toCss));
    for (let step = 1; step <= 20; ++step) {
      const spread = (fromSpread + ((toSpread - fromSpread) * step) / 20) * toCss;
      await left.move(...at(-1, spread));
      await right.move(...at(1, spread));
    }
    await left.end();
    await right.end();
  };
  const key = (name) => `#touch-keys button[data-key="${name}"]`;
  const centreOf = async (name) => {
    const b = await box(page, key(name));
    return [b.x + b.width / 2, b.y + b.height / 2];
  };
  const tap = async (name) => page.touchscreen.tap(...(await centreOf(name)));
  // A finger held on an on-screen key until condition holds, then lifted.
  const hold = async (name, condition) => {
    const finger = await page.touchscreen.touchStart(...(await centreOf(name)));
    const held = await waitForScreen(page, condition);
    await finger.end();
    return held;
  };
  assert.strictEqual(await page.evaluate(() => document.pointerLockElement), null, 'no pointer lock, as on a phone');
  return { page, touch, drag, pinch, key, tap, hold };
}

// Whether the page itself has moved or zoomed.
const pageMoved = (page) => page.evaluate(() => window.scrollX !== 0 || window.scrollY !== 0 ||
  (window.visualViewport && window.visualViewport.scale !== 1));

// Whether every box lies inside the first screen, with nothing wider than it.
async function withinFirstScreen(page, selectors) {
  return page.evaluate((names) => {
    const inside = names.every((name) => {
      const r = document.querySelector(name).getBoundingClientRect();
      return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
    });
    return inside && document.documentElement.scrollWidth <= innerWidth;
  }, selectors);
}

const keyNames = ['UP', 'DOWN', 'LEFT', 'RIGHT', 'P', 'R', 'S', 'ESCAPE'];
const lookNames = ['left', 'right', 'up', 'down', 'in', 'out'];
const lookButton = (name) => `#look-keys button[data-look="${name}"]`;

test('on phones and tablets, upright and sideways, the view at 4:3 and every on-screen key are on the first screen' + touchScreenPath,
  async () => {
  const layouts = [['phone', screens.phone], ['phone sideways', turned(screens.phone)],
    ['tablet', screens.tablet], ['tablet sideways', turned(screens.tablet)],
    ['small phone sideways', { ...turned(screens.phone), width: 667, height: 375 }]];
  for (const [name, screen] of layouts) {
    const page = await newPage(touchBrowser, { screen, withoutPointerLock: true });
    try {
      await page.goto(site.url + 'index.html');
      await onTouchScreen(page);
      assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), `${name}: the scene`);
      const rect = await box(page, '#canvas');
      assert.ok(Math.abs(rect.height - (rect.width * 3) / 4) < 1, `${name}: 4:3, ${rect.width} x ${rect.height}`);
      const selectors = ['#canvas', ...keyNames.map((k) => `#touch-keys button[data-key="${k}"]`),
        ...lookNames.map(lookButton)];
      assert.ok(await withinFirstScreen(page, selectors), `${name}: all on the first screen`);
      // Wide and low, the keys are beside the view; tall, below it.
      const keys = await box(page, '#touch-keys');
      if (screen.width > screen.height) assert.ok(keys.x >= rect.x + rect.width, `${name}: the keys beside the view`);
      else assert.ok(keys.y >= rect.y + rect.height, `${name}: the keys below the view`);
    } finally {
      await page.close();
    }
  }
});

// The visitor's own sizes: a narrow screen, text at 200 % (the browser's
// default size 32 CSS px in place of 16), and a 1280 x 800 laptop and a
// tablet held sideways at 400 % zoom (a quarter of their CSS pixels, four
// device pixels each). The page never scrolls sideways, its keys follow the
// text size (3 rem high), and the view keeps at least half the width.
test('no sideways scroll at 320 CSS px, with text at 200 % and at 400 % zoom, keys shown or not; the keys follow the text size' + touchScreenPath,
  async () => {
  const narrow = { width: 320, height: 568 };
  const zoomed = { width: 320, height: 200, deviceScaleFactor: 4 };
  const touch = { isMobile: true, hasTouch: true };
  const cases = [
    ['320 wide', narrow, 16, false], ['320 wide, a touch screen', { ...narrow, ...touch }, 16, true],
    ['320 wide, text at 200 %', narrow, 32, false],
    ['320 wide, a touch screen, text at 200 %', { ...narrow, ...touch }, 32, true],
    ['a laptop at 400 %', zoomed, 16, false], ['its touch screen at 400 %', { ...zoomed, ...touch }, 16, true],
    ['a tablet sideways at 400 %', { width: 256, height: 192, deviceScaleFactor: 4, ...touch }, 16, true],
    ['a tablet sideways at 400 %, text at 200 %', { width: 256, height: 192, deviceScaleFactor: 4, ...touch }, 32, true],
  ];
  const launched = [];
  try {
    for (const [name, screen, textSize, onTouch] of cases) {
      // The text size is the browser's own setting, taken as it starts.
      let own = onTouch ? touchBrowser : browser;
      if (textSize !== 16) {
        own = await launch({ coarsePointer: onTouch, textSize });
        launched.push(own);
      }
      const page = await newPage(own, { screen, withoutPointerLock: onTouch });
      try {
        await page.goto(site.url + 'index.html');
        if (onTouch) await onTouchScreen(page);
        assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), `${name}: the scene`);
        const [scrollWidth, width] = await page.evaluate(() =>
          [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
        assert.ok(scrollWidth <= width, `${name}: no sideways scroll (${scrollWidth} CSS px of ${width})`);
        assert.strictEqual(await visible(page, '#touch-keys'), onTouch, `${name}: the on-screen keys shown or not`);
        assert.ok(await visible(page, '#look-keys'), `${name}: the look controls shown`);
        const view = await box(page, '#canvas');
        assert.ok(view.width >= width / 2, `${name}: the view ${view.width} of ${width} CSS px wide`);
        const key = await box(page, lookButton('left'));
        // At least 3 rem; more where its words take more lines.
        assert.ok(key.height >= 3 * textSize, `${name}: a key ${key.height} CSS px high for text of ${textSize}`);
      } finally {
        await page.close();
      }
    }
  } finally {
    for (const own of launched) await own.close();
  }
});

test('the drawing buffer has the view\'s device pixels: 1600 x 1200 at 2 per CSS pixel, a phone\'s at 3' + touchScreenPath,
  async () => {
  const dense = await newPage(browser, { screen: { ...screens.desktop, deviceScaleFactor: 2 } });
  try {
    await dense.goto(site.url + 'index.html');
    assert.ok(await waitForScreen(dense, (s) => cornersClear(s) && covered(s) > 0.02));
    assert.deepStrictEqual(await dense.evaluate(() => [canvas.width, canvas.height]), [1600, 1200]);
    assert.deepStrictEqual(await box(dense, '#canvas'), { x: 24, y: 24, width: 800, height: 600 });
  } finally {
    await dense.close();
  }
  const { page } = await phoneViewer();
  const [cssWidth, width, height] = await page.evaluate(() => [canvas.getBoundingClientRect().width,
    canvas.width, canvas.height]);
  assert.ok(Math.abs(width - cssWidth * 3) <= 2, `${width} pixels across a view of ${cssWidth} CSS px at 3`);
  assert.strictEqual(height * 4, width * 3, `4:3: ${width} x ${height}`);
  // Turned sideways, the layout changes and nothing else: the buffer stays.
  await page.setViewport(turned(screens.phone));
  assert.ok(await waitUntil(async () => (await box(page, '#canvas')).height < 390));
  assert.deepStrictEqual(await page.evaluate(() => [canvas.width, canvas.height]), [width, height]);
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), 'the scene, sideways');
  assert.match(await output(page), versionLine);
  await page.close();
});

test('at 2 device pixels per CSS pixel the scene\'s checks hold as at 1: the turn away, the zoom, the types' + lockedPath, async () => {
  const page = await newPage(browser, { screen: { ...screens.desktop, deviceScaleFactor: 2 } });
  await page.goto(site.url + 'index.html');
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02));
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005 && dark(s) === 0), 'type 2');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005 && dark(s) > 0.0005), 'type 3');
  await wheelNotches(page, 40);
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.9), 'zoomed in to 5 degrees');
  await wheelNotches(page, -40);
  await turnAwayAndBack(page);
  await page.close();
});

test('a free pointer at 2 device pixels per CSS pixel turns by the view\'s units, not the buffer\'s', async () => {
  const page = await newPage(browser, { screen: { ...screens.desktop, deviceScaleFactor: 2 }, withoutPointerLock: true });
  await page.goto(site.url + 'index.html');
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02));
  // A mouse over the view, without the capture: 300 CSS pixels are 300
  // units, 30 degrees, and the scene still shows; 600 are 60, past it.
  const sweep = async (from, to) => {
    for (let x = from; x <= to; x += 10) await page.mouse.move(canvasCentre.x - 400 + x, canvasCentre.y);
  };
  await sweep(50, 350);
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), '30 degrees: the scene at the side');
  await sweep(350, 650);
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), '60 degrees: past it');
  await page.close();
});

test('touch looks: 900 units of drag turn 90 degrees upright and sideways, a finger put down turns nothing' + fingerPath + touchScreenPath, async () => {
  const { page, drag } = await phoneViewer();
  for (const screen of [screens.phone, turned(screens.phone)]) {
    await page.setViewport(screen);
    await drag(40, 450);
    await drag(40, 450); // a new touch, starting where the first did
    assert.ok(await waitForScreen(page, (s) => covered(s) === 0), `${screen.width} wide: a quarter turn right`);
    await drag(300, -450);
    await drag(300, -450);
    assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), `${screen.width} wide: back`);
  }
  assert.strictEqual(await pageMoved(page), false, 'the page stayed put');
  await page.close();
});

test('a drag after the phone turns, a resize, a scroll, a key or a lost context turns as far as before it' + fingerPath + touchScreenPath, async () => {
  const { page, touch, drag, tap } = await phoneViewer({ frozenClock: true });
  const sideways = turned(screens.phone);
  // Each happening, and what undoes it, so that the view can be compared in
  // the same layout: with the scene standing still, a view turned away and
  // back is the same picture.
  // What a change of the layout does, then a wait until the page has heard
  // it (some browsers tell the page at their next frame, not at once): a
  // drag that started before would start again from where its finger is.
  const heard = async (type, change) => {
    await page.evaluate((t) => {
      window.heard = { ...window.heard, [t]: false };
      window.addEventListener(t, () => { window.heard[t] = true; }, { once: true });
    }, type);
    await change();
    assert.ok(await waitUntil(() => page.evaluate((t) => window.heard[t], type)), `the page heard the ${type}`);
  };
  const happenings = [
    ['the phone turns', () => heard('resize', () => page.setViewport(sideways)), () => page.setViewport(screens.phone)],
    ['a resize', () => heard('resize', () => page.setViewport({ ...screens.phone, width: 360, height: 740 })),
      () => page.setViewport(screens.phone)],
    ['a scroll of the page', async () => {
      await heard('resize', () => page.setViewport(sideways));
      await heard('scroll', () => page.evaluate(() => window.scrollTo(0, 235)));
      assert.ok(await waitUntil(() => page.evaluate(() => window.scrollY > 100)), 'the page scrolled');
    }, async () => {
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.setViewport(screens.phone);
    }],
    ['an on-screen key', async () => { for (let i = 0; i < 3; ++i) await tap('R'); }, async () => {}],
    ['a lost context', async () => {
      await page.evaluate(() => {
        window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      });
      assert.ok(await waitUntil(async () => /graphics were lost/.test(await text(page, '#notice'))));
      await page.evaluate(() => window.loseContext.restoreContext());
      assert.ok(await waitUntil(async () => (await text(page, '#notice')) === ''));
    }, async () => {}],
  ];
  const settled = () => settledShot(page);
  // Where the scene stands in the view, as a share of its width and height.
  // A finger's place is a whole CSS pixel, about 2 units here, so a drag and
  // its return may differ by that much: a tenth of a degree or two, against
  // the tens of degrees of a jump.
  const shift = (a, b) => {
    const [p, q] = [centroid(a), centroid(b)];
    return Math.max(Math.abs(p.x - q.x), Math.abs(p.y - q.y));
  };
  const before = await settled();
  // The check can tell a turn of 30 units (3 degrees).
  await drag(400, 30);
  assert.ok(shift(before, await settled()) > 0.03, 'three degrees show');
  await drag(400, -30);
  assert.ok(shift(before, await settled()) < 0.005, 'and back');
  for (const [name, happen, undo] of happenings) {
    const reference = await settled();
    await drag(200, 300, 120);
    await happen();
    await drag(500, -300, -120);
    await undo();
    const moved = shift(reference, await settled());
    assert.ok(moved < 0.012, `${name}: turned back as far, the scene ${moved} of the view away`);
  }
  // The phone turned while a finger is down: the finger's next move starts
  // from where it is then.
  const reference = await settled();
  const upright = (await box(page, '#canvas')).width;
  const finger = await touch.touchStart(200, 150);
  for (let step = 1; step <= 10; ++step) await finger.move(200 + 6 * step, 150);
  await heard('resize', () => page.setViewport(sideways));
  assert.ok(await waitUntil(async () => (await box(page, '#canvas')).height < 390), 'turned');
  // The same units back: CSS pixels of the view as it is now shown.
  const back = (60 * (await box(page, '#canvas')).width) / upright;
  await finger.move(400, 200);
  for (let step = 1; step <= 10; ++step) await finger.move(400 - (back * step) / 10, 200);
  await finger.end();
  await page.setViewport(screens.phone);
  const moved = shift(reference, await settled());
  assert.ok(moved < 0.012, `a finger held as the phone turns: turned back as far, the scene ${moved} of the view away`);
  await page.close();
});

// Up and down by every path: 300 units up by the captured mouse, by the
// free mouse and by a finger each show what I ten times shows (the scene
// lower in the view), and the way back restores the view. A finger's
// places are whole CSS pixels, about 2 units on a phone, so its view is
// compared by where the scene stands.
test('looking up and down: the captured mouse, the free mouse and a finger go as I and K do' + lockedPath + fingerPath + touchScreenPath, async () => {
  for (const withoutPointerLock of [false, true]) {
    const what = withoutPointerLock ? 'the free mouse' : 'the captured mouse';
    const { page, start } = await lookedViewer({ withoutPointerLock });
    await pressTimes(page, 'i', 10);
    const up = await settledShot(page);
    assert.ok(centroid(up).y > centroid(start).y + 0.05, 'I: the scene lower');
    await pressTimes(page, 'k', 10);
    assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'K: back');
    // The free mouse's first report, off the view's centre, is where its
    // cursor starts: it turns nothing.
    const [fx, fy] = [canvasCentre.x + 200, canvasCentre.y + 100];
    if (withoutPointerLock) {
      await page.evaluate(() => {
        window.kestrovalimMoves = 0;
        window.addEventListener('mousemove', () => { ++window.kestrovalimMoves; });
      });
      await page.mouse.move(fx, fy);
      assert.ok(await waitUntil(() => page.evaluate(() => window.kestrovalimMoves > 0)), 'the page took the first move');
      assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'the first report: no turn');
      for (let y = 10; y <= 300; y += 10) await page.mouse.move(fx, fy - y);
    } else {
      await capturePointer(page);
      await moveMouse(page, 0, -300);
    }
    assert.ok(differingFraction(await settledShot(page), up) < 0.001, `${what}, 300 units up: as I ten times`);
    if (withoutPointerLock) {
      for (let y = 290; y >= 0; y -= 10) await page.mouse.move(fx, fy - y);
    } else {
      await moveMouse(page, 0, 0);
    }
    assert.ok(differingFraction(await settledShot(page), start) < 0.001, `${what}, back down: the start`);
    await page.close();
  }
  const { page, drag } = await phoneViewer({ frozenClock: true });
  await pressTimes(page, 'l', 1);
  await pressTimes(page, 'j', 1);
  const start = centroid(await settledShot(page));
  await pressTimes(page, 'i', 10);
  const up = centroid(await settledShot(page));
  await pressTimes(page, 'k', 10);
  await drag(400, 0, -300);
  const dragged = centroid(await settledShot(page));
  assert.ok(up.y > start.y + 0.05 && Math.abs(dragged.y - up.y) < 0.01 && Math.abs(dragged.x - up.x) < 0.01,
    `a finger 300 units up: the scene where I put it (${dragged.y.toFixed(3)}, I: ${up.y.toFixed(3)}, from ${start.y.toFixed(3)})`);
  await drag(400, 0, 300);
  const back = centroid(await settledShot(page));
  assert.ok(Math.abs(back.y - start.y) < 0.01 && Math.abs(back.x - start.x) < 0.01, 'and down again: where it started');
  await page.close();
});

// A touch the browser takes away (touchcancel) ends as a lifted finger
// does: the next finger alone looks, rather than pinch with a finger that
// is no longer there. Chromium's driver cancels through its own protocol.
test('a touch the browser cancels ends as a lifted one: the next finger looks' + fingerPath + touchScreenPath, async () => {
  const { page, touch, drag } = await phoneViewer();
  const rect = await box(page, '#canvas');
  const [x, y] = [rect.x + rect.width / 2, rect.y + rect.height / 2];
  if (domFingers) {
    await (await touch.touchStart(x, y)).cancel();
  } else {
    const cdp = await page.createCDPSession();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 7 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    await cdp.detach();
  }
  await drag(40, 450);
  await drag(40, 450);
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'a quarter turn right');
  await page.close();
});

// A touch screen has no pointer to capture. The viewer asks for the
// capture as it starts, before its first frame, and the refusal brings no
// advice to click; nor does a tap on the view, which a finger's look keeps
// from being a click.
test('on a phone and a tablet the capture refused brings no advice to click, before a tap on the view or after' + fingerPath + touchScreenPath,
  async () => {
  for (const [name, screen] of [['phone', screens.phone], ['tablet sideways', turned(screens.tablet)]]) {
    const { page, touch } = await phoneViewer({ screen });
    assert.strictEqual(await text(page, '#notice'), '', `${name}: no advice to click`);
    await page.evaluate(() => {
      window.tapEnded = false;
      // After the page's own listener, at the same place.
      window.addEventListener('touchend', () => { window.tapEnded = true; }, true);
    });
    const view = await box(page, '#canvas');
    await touch.tap(view.x + view.width / 2, view.y + Math.min(view.height, 300) / 2);
    // The tap taken, and a click that would follow it given its frames.
    assert.ok(await waitUntil(() => page.evaluate(() => window.tapEnded)), `${name}: the tap taken`);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.strictEqual(await page.evaluate(() => document.pointerLockElement), null, `${name}: no capture`);
    assert.strictEqual(await text(page, '#notice'), '', `${name}: no advice after a tap`);
    await page.close();
  }
});

test('touch zooms: spreading two fingers zooms in, pinching them zooms out' + fingerPath + touchScreenPath, async () => {
  const { page, pinch } = await phoneViewer();
  await pinch(100, 700); // 15 notches in: 30 degrees
  await pinch(100, 700); // 15 more: 15 degrees, the centre quad close
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.5), 'zoomed in');
  await pinch(700, 100);
  await pinch(700, 100); // back to 45 degrees
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02 && covered(s) < 0.5), 'zoomed out');
  assert.strictEqual(await pageMoved(page), false, 'the page neither scrolled nor zoomed');
  await page.close();
});

// A pinch zooms alike whichever way the fingers lie: spread one above the
// other, as far as side by side, the view is the same, pixel for pixel; and
// by how far it spreads from where it began (420 units, 10 notches; 210
// units, 5 notches and a part).
test('a pinch zooms alike one finger above the other as side by side' + fingerPath + touchScreenPath, async () => {
  const { page, pinch } = await phoneViewer({ frozenClock: true });
  const start = await settledShot(page);
  await pinch(100, 520);
  const sideBySide = await settledShot(page);
  assert.ok(differingFraction(sideBySide, start) > 0.01, 'side by side: zoomed');
  await pinch(520, 100);
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'and back');
  await pinch(100, 520, { vertical: true });
  assert.strictEqual(differingFraction(await settledShot(page), sideBySide), 0, 'one above the other: the same zoom');
  // Each pinch counts from its own start: two spreads of half as far, one
  // after the other, zoom as far as the one.
  await pinch(520, 100);
  await pinch(100, 310);
  await pinch(100, 310);
  assert.strictEqual(differingFraction(await settledShot(page), sideBySide), 0, 'two half spreads: the same zoom');
  await page.close();
});

// A pinch zooms and never turns, even when one finger stays still and only
// the other moves: out 340 units (8 notches in) and back (8 out), and the
// scene, standing still, is as it was.
test('a pinch with one finger still zooms and never turns, though the view moves under the fingers (a resize sent as an event)' + fingerPath + touchScreenPath, async () => {
  const { page, touch } = await phoneViewer({ frozenClock: true });
  const start = await settledShot(page);
  const rect = await box(page, '#canvas');
  const toCss = rect.width / 800;
  const cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  // One finger 100 units left of the centre stays; the other goes from the
  // centre to 340 units right of it, or back.
  // With viewMoved, the page is told the view moved under the fingers once
  // both are down (a resize, as when a phone's address bar hides), which
  // makes it forget their places until it sees them again.
  const pinch = async (from, to, { viewMoved = false } = {}) => {
    const still = await touch.touchStart(cx - 100 * toCss, cy);
    const moving = await touch.touchStart(cx + from * toCss, cy);
    if (viewMoved) await page.evaluate(() => window.dispatchEvent(new Event('resize')));
    for (let step = 1; step <= 20; ++step) await moving.move(cx + (from + ((to - from) * step) / 20) * toCss, cy);
    await moving.end();
    await still.end();
  };
  await pinch(0, 340);
  const zoomed = await settledShot(page);
  assert.ok(covered(zoomed) > covered(start) * 1.1, 'spread: zoomed in');
  await pinch(340, 0);
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'and back: the same view, unturned');
  // The still finger, forgotten at the resize, is seen again in the next
  // touch event's list of fingers down, and the pinch goes on from there:
  // the moving finger's first step after it (17 units) is not counted,
  // which leaves 323, still 8 notches: the same zoom, and back.
  await pinch(0, 340, { viewMoved: true });
  assert.strictEqual(differingFraction(await settledShot(page), zoomed), 0, 'the view moved under them: the same zoom');
  await pinch(340, 0, { viewMoved: true });
  assert.strictEqual(differingFraction(await settledShot(page), start), 0, 'and back');
  await page.close();
});

// Firefox's taps are its driver's own touches; WebKit's are the DOM's.
test('the on-screen keys do their keys\' jobs by touch' + (engine === 'webkit' ? fingerPath : '') + touchScreenPath, async () => {
  const { page, key, tap, hold } = await phoneViewer();
  for (const name of keyNames) {
    assert.ok(await visible(page, key(name)), `${name} shows`);
  }
  await tap('R');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005 && dark(s) === 0), 'R: the vertex colours');
  await tap('S');
  assert.ok(await waitForScreen(page, (s) => red(s) === 0 && covered(s) > 0.05), 'S: the cubes');
  await tap('S');
  // Held keys: pressed while the finger stays down.
  const filled = await canvasPixels(page);
  assert.ok(await hold('P', (s) => covered(s) > 0 && covered(s) < covered(filled) / 3), 'P held: edges only');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005), 'released: filled again');
  assert.ok(await hold('UP', (s) => covered(s) === 0), 'forward, past the scene');
  assert.ok(await hold('DOWN', (s) => covered(s) > 0.02), 'back to it');
  await tap('ESCAPE');
  assert.ok(await waitUntil(async () => /exited with status 0\n$/.test(await output(page))), 'Quit ends with 0');
  await page.close();
});

// A tablet with a keyboard and a mouse beside its touch screen: the keys show.
async function tabletViewer() {
  const page = await newPage(touchBrowser, { screen: screens.tablet, withoutPointerLock: true });
  await page.goto(site.url + 'index.html');
  await onTouchScreen(page);
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02));
  const key = (name) => `#touch-keys button[data-key="${name}"]`;
  const centreOf = async (name) => {
    const b = await box(page, key(name));
    return [b.x + b.width / 2, b.y + b.height / 2];
  };
  return { page, key, centreOf };
}

test('the on-screen keys do their jobs by a mouse click, Enter, Space and an activation without a pointer' + touchScreenPath,
  async () => {
  const { page, key, centreOf } = await tabletViewer();
  const type2 = (s) => red(s) > 0.0005 && dark(s) === 0;
  const type3 = (s) => red(s) > 0.0005 && dark(s) > 0.0005;
  const type1 = (s) => dark(s) > 0.0005 && red(s) === 0;
  await page.mouse.click(...(await centreOf('R')));
  assert.ok(await waitForScreen(page, type2), 'R clicked: type 2');
  await page.focus(key('R'));
  await page.keyboard.press('Enter');
  assert.ok(await waitForScreen(page, type3), 'R by Enter: type 3');
  await page.keyboard.press(' ');
  assert.ok(await waitForScreen(page, type1), 'R by Space: type 1');
  // As assistive technology activates a button: a click with no pointer.
  await page.$eval(key('R'), (button) => button.click());
  assert.ok(await waitForScreen(page, type2), 'R activated: type 2');
  await page.$eval(key('S'), (button) => button.click());
  assert.ok(await waitForScreen(page, (s) => red(s) === 0 && covered(s) > 0.05), 'S activated: the cubes');
  await page.focus(key('S'));
  await page.keyboard.press('Enter');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005), 'S by Enter: the quads');
  // The keyboard's own S after them, the focus still on the key: each
  // on-screen key let go of its key.
  await page.keyboard.press('s');
  assert.ok(await waitForScreen(page, (s) => red(s) === 0 && covered(s) > 0.05), 'the keyboard\'s S: the cubes');
  await page.keyboard.press('s');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005), 'and again: the quads');
  // Held keys act while the mouse button, Enter or Space is down.
  const filled = covered(await canvasPixels(page));
  const edges = (s) => covered(s) > 0 && covered(s) < filled / 3;
  await page.mouse.move(...(await centreOf('P')));
  await page.mouse.down();
  assert.ok(await waitForScreen(page, edges), 'P held by the mouse: edges only');
  await page.mouse.up();
  assert.ok(await waitForScreen(page, (s) => covered(s) > filled / 2), 'released: filled');
  await page.focus(key('P'));
  await page.keyboard.down(' ');
  assert.ok(await waitForScreen(page, edges), 'P held by Space: edges only');
  await page.keyboard.up(' ');
  assert.ok(await waitForScreen(page, (s) => covered(s) > filled / 2), 'released: filled');
  await page.focus(key('UP'));
  await page.keyboard.down('Enter');
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'Forward held by Enter: past the scene');
  await page.keyboard.up('Enter');
  // An activation holds a held key for a moment: Back, activated again and
  // again, flies back to the scene.
  const back = await waitUntil(async () => {
    await page.$eval(key('DOWN'), (button) => button.click());
    await waitUntil(() => page.$eval(key('DOWN'), (button) => !button.classList.contains('held')), 5);
    return covered(await canvasPixels(page)) > 0.02;
  });
  assert.ok(back, 'Back activated: the scene again');
  await page.$eval(key('ESCAPE'), (button) => button.click());
  assert.ok(await waitUntil(async () => /exited with status 0\n$/.test(await output(page))), 'Quit ends with 0');
  await page.close();
});


const viewName = '3D view: ten spinning quads or cubes. Arrow keys fly, P held shows the wireframe, R changes the ' +
  'rendering type, S switches quads and cubes, Escape quits; the mouse, a finger, or J, L, I and K look around, and + and - zoom.';

test('the on-screen keys are named in words, and the view has a role and a name' + touchScreenPath, async () => {
  const { page } = await tabletViewer();
  const words = ['Forward', 'Back', 'Left', 'Right', 'Wireframe (hold)', 'Rendering type', 'Quads / cubes', 'Quit'];
  for (let i = 0; i < keyNames.length; ++i) {
    assert.deepStrictEqual(await byRoleAndName(page, 'button', words[i]), [keyNames[i]], `${keyNames[i]} is "${words[i]}"`);
  }
  const lookWords = ['Look left (J)', 'Look right (L)', 'Look up (I)', 'Look down (K)', 'Zoom in (+)', 'Zoom out (-)'];
  for (let i = 0; i < lookNames.length; ++i) {
    assert.deepStrictEqual(await byRoleAndName(page, 'button', lookWords[i]), [lookNames[i]], `${lookNames[i]} is "${lookWords[i]}"`);
  }
  assert.deepStrictEqual(await byRoleAndName(page, 'application', viewName), ['canvas'], 'the view, by its role and name');
  await page.close();
});

// The element with the keyboard's focus: its key or id, or 'page' when the
// focus has left the page's elements.
const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  if (!element || element === document.body) return 'page';
  return element.getAttribute('data-key') || element.getAttribute('data-look') || element.id;
});

const tabPastTheEnd = engine === 'webkit' ? 'canvas' : 'page';
const tabPath = engine === 'webkit' ? ' (WebKitGTK takes Tab past the last key round to the view)' : '';
test('Tab and Shift+Tab go through the view and each on-screen key and out of the page, and back' + tabPath + touchScreenPath, async () => {
  const { page } = await tabletViewer();
  const order = ['canvas', ...lookNames, ...keyNames];
  for (const name of order) {
    await page.keyboard.press('Tab');
    assert.strictEqual(await focused(page), name, `Tab reaches ${name}`);
  }
  // WebKitGTK takes Tab from the last control round to the page's first,
  // in a window whose view is all there is; the page keeps Tab from no one
  // either way.
  await page.keyboard.press('Tab');
  assert.strictEqual(await focused(page), tabPastTheEnd, 'Tab leaves the page');
  // Firefox's driver still hands keys to the page once its focus has left
  // it, from the element it left; coming back from outside, as a person
  // does, starts from the page's end.
  if (engine === 'firefox') {
    await page.evaluate(() => {
      document.activeElement.blur();
      getSelection().collapse(document.body, document.body.childNodes.length);
    });
  }
  for (const name of [...order].reverse()) {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.strictEqual(await focused(page), name, `Shift+Tab comes back to ${name}`);
  }
  // The viewer's own keys still reach it wherever the focus is.
  await page.focus('#touch-keys button[data-key="S"]');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005 && dark(s) === 0), 'R from the keyboard: type 2');
  await page.close();
});

test('keys the viewer does not use reach the browser; its own never scroll the page', async () => {
  const page = await newPage(browser, { width: 900, height: 500 });
  // What the browser's default action sees, once every listener has run:
  // each keydown kept from its first listener on.
  await page.evaluateOnNewDocument(() => {
    window.keyEvents = [];
    window.addEventListener('keydown', (event) => window.keyEvents.push(event), true);
  });
  await page.goto(site.url + 'index.html');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02));
  await page.focus('#canvas');
  // Tab last: it takes the focus on to the look controls, whose Enter is theirs.
  for (const key of ['Backspace', 'a', 'Enter', 'PageDown', 'F3', 'Tab']) await page.keyboard.press(key);
  await page.focus('#canvas');
  for (const key of ['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight']) await page.keyboard.press(key);
  const cancelled = await page.evaluate(() => Object.fromEntries(window.keyEvents.map((e) => [e.key, e.defaultPrevented])));
  assert.deepStrictEqual(cancelled, { Backspace: false, a: false, Enter: false, PageDown: false, F3: false, Tab: false,
    ArrowDown: true, ArrowUp: true, ArrowLeft: true, ArrowRight: true });
  await page.close();
});

test('the view shows a ring when the keyboard brings the focus to it', async () => {
  const page = await newPage(browser);
  await page.goto(site.url + 'index.html');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02));
  await page.keyboard.press('Tab');
  assert.strictEqual(await focused(page), 'canvas');
  const ring = await page.$eval('#canvas', (c) => [getComputedStyle(c).outlineStyle, getComputedStyle(c).outlineWidth]);
  assert.deepStrictEqual(ring, ['solid', '3px']);
  await page.close();
});

test('a notice reaches a live region', async () => {
  const { page } = await viewerWithScene();
  assert.deepStrictEqual(await page.$eval('#notice', (n) => [n.getAttribute('role'), n.getAttribute('aria-live')]),
    ['status', 'polite']);
  // In the accessibility tree before anything is said, as a live region
  // must be for what is said in it to be announced.
  const said = 'The graphics were lost; the viewer comes back when the browser gives them back.';
  assert.deepStrictEqual(await byRoleAndName(page, 'status', ''), ['notice'], 'the notice is a status region');
  await page.evaluate(() => canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
  assert.ok(await waitUntil(async () => (await text(page, '#notice')) === said));
  assert.deepStrictEqual(await byRoleAndName(page, 'status', ''), ['notice'], 'and says it there');
  await page.close();
});

// check(page, slow) on a page of its own, the site served over a slow
// link (50 KB/s after 400 ms); both closed after it.
async function onSlowLink(check) {
  const slow = await serveSite({ bytesPerSecond: 50 * 1024, latency: 400 });
  const page = await newPage(browser);
  try {
    await check(page, slow);
  } finally {
    await page.close();
    slow.close();
  }
}

test('on a slow link the page says it is loading, and how far, before the first frame; both files come at once',
  async () => {
  await onSlowLink(async (page, slow) => {
    // What the page shows, as the page itself sees it every tenth of a
    // second from its first moment, while the driver waits.
    await page.evaluateOnNewDocument(() => {
      window.seenLoading = [];
      window.seenProgress = [];
      window.loadedSaid = [];
      const watching = setInterval(() => {
        const [loading, output, bar] = ['loading', 'output', 'loading-progress'].map((id) => document.getElementById(id));
        if (!loading || !output || !bar) return;
        window.seenLoading.push([loading.hidden, loading.textContent, output.textContent]);
        window.seenProgress.push([bar.hidden, bar.value, bar.max]);
        if (loading.hidden) clearInterval(watching);
      }, 100);
      // Every change of the status that tells the loading's end.
      new MutationObserver(() => {
        const loaded = document.getElementById('loaded');
        if (loaded && loaded.textContent !== (window.loadedSaid[window.loadedSaid.length - 1] || '')) {
          window.loadedSaid.push(loaded.textContent);
        }
      }).observe(document, { childList: true, characterData: true, subtree: true });
    });
    await page.goto(slow.url + 'index.html');
    assert.ok(await waitUntil(async () => /^OpenGL ES 3\.0/.test(await output(page)), 60), 'the viewer starts');
    assert.ok(await waitUntil(() => page.$eval('#loading', (l) => l.hidden)), 'the loading line goes');
    const seen = await page.evaluate(() => window.seenLoading);
    const counts = seen.filter(([hidden, said, printed]) => !hidden && printed === '' &&
      /^Loading the viewer: \d+ of \d+ KB$/.test(said));
    assert.ok(counts.length >= 2, `loading said with its count: ${JSON.stringify(seen.slice(0, 5))}`);
    const [firstCount, total] = counts[0][1].match(/(\d+) of (\d+)/).slice(1).map(Number);
    assert.ok(firstCount < total, counts[0][1]);
    const [js, wasm] = await page.evaluate(() => ['index.js', 'index.wasm'].map((name) => {
      const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/' + name));
      return [entry.startTime, entry.responseEnd];
    }));
    assert.ok(wasm[0] < js[1] && js[0] < wasm[1], `fetched side by side: js ${js}, wasm ${wasm}`);
    // For assistive technology: a progress bar by its name, its value
    // rising while it shows, and its end said once, in a status line.
    const progress = await page.evaluate(() => window.seenProgress);
    const shown = progress.filter(([hidden, , max]) => !hidden && max > 1);
    assert.ok(shown.length >= 2 && shown[0][1] < shown[shown.length - 1][1], `the bar fills: ${JSON.stringify(progress.slice(0, 5))}`);
    assert.strictEqual(await page.$eval('#loading-progress', (bar) => bar.hidden), true, 'the bar goes with the loading line');
    assert.deepStrictEqual(await page.evaluate(() => window.loadedSaid), ['The viewer is loaded.'], 'the end said once');
    assert.deepStrictEqual(await byRoleAndName(page, 'status', 'Loading'), ['loaded'], 'in a status line');
  });
});

// An error while the files are still coming: the loading line and its bar
// go at once, with the error said, the end of loading is not, and the
// viewer does not start when its files have come.
test('an error while the viewer loads ends the loading at once, says the error, and the viewer never starts', async () => {
  await onSlowLink(async (page, slow) => {
    await page.evaluateOnNewDocument(() => {
      window.afterFault = null;
      let thrown = false;
      const watching = setInterval(() => {
        const [loading, output, bar] = ['loading', 'output', 'loading-progress'].map((id) => document.getElementById(id));
        if (!loading || !output || !bar) return;
        if (thrown) {
          // The next look after the error: what shows, and whether the
          // viewer had printed anything yet.
          window.afterFault = [loading.hidden, bar.hidden, output.textContent];
          clearInterval(watching);
        } else if (/ of \d+ KB$/.test(loading.textContent)) {
          thrown = true;
          setTimeout(() => { throw new Error('a fault while loading'); }, 0);
        }
      }, 100);
    });
    await page.goto(slow.url + 'index.html');
    assert.ok(await waitUntil(() => page.evaluate(() => window.afterFault !== null)), 'the fault thrown while loading');
    assert.deepStrictEqual(await page.evaluate(() => window.afterFault), [true, true, ''],
      'the loading line and its bar gone before the viewer printed a line');
    // In the browser's words, which WebKit keeps from a script injected by
    // its driver ("Script error.").
    assert.match(await text(page, '#notice'), /^The viewer stopped on an error: /);
    assert.strictEqual(await text(page, '#loaded'), '', 'no word of the loading\'s end');
    assert.ok(await waitUntil(() => page.evaluate(() => performance.getEntriesByType('resource')
      .some((entry) => entry.name.endsWith('/index.wasm') && entry.responseEnd > 0))), 'the wasm came');
    const started = await waitUntil(async () => (await output(page)) !== '', 5);
    assert.strictEqual(started, false, `the viewer started: ${await output(page)}`);
  });
});

// A look key pressed before the viewer has started is no error of it: it
// looks nowhere, and the viewer starts as ever.
test('a look key pressed while the viewer loads is no error, and the viewer starts', async () => {
  await onSlowLink(async (page, slow) => {
    await page.goto(slow.url + 'index.html');
    assert.strictEqual(await output(page), '', 'still loading');
    await page.evaluate(() => {
      window.keysTaken = 0;
      window.addEventListener('keyup', () => { window.keysTaken += 1; });
    });
    await page.keyboard.press('l');
    assert.ok(await waitUntil(() => page.evaluate(() => window.keysTaken === 1)), 'L taken');
    assert.strictEqual(await output(page), '', 'L came before the viewer started');
    assert.ok(await waitUntil(async () => versionLine.test(await output(page))), 'the viewer starts');
    assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), 'and draws');
    assert.doesNotMatch(await text(page, '#notice'), /stopped on an error/);
  });
});

// A visitor who comes back with no network: the first visit's worker kept
// the site, and the page runs from it. A new site published (the page and
// the worker changed as a build changes them: the worker's version is a
// hash of the files) runs at the next visit online, and is what is kept
// from then on.
test('a second visit runs with no network from the kept site; a new site published runs at the next visit', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrovalim-site-'));
  for (const name of fs.readdirSync(siteDir).filter((n) => !/\.(gz|br)$/.test(n))) {
    fs.copyFileSync(path.join(siteDir, name), path.join(dir, name));
  }
  const own = await serveSite({ dir });
  const page = await newPage(browser);
  const kept = () => page.evaluate(() => caches.keys());
  try {
    await page.goto(own.url + 'index.html');
    assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), 'the first visit');
    assert.ok(await waitUntil(() => page.evaluate(() => !!navigator.serviceWorker.controller)), 'a worker keeps the site');
    const [version] = await kept();
    assert.match(version, /^kestrovalim-[0-9a-f]{16}$/);
    await own.down();
    await page.goto(own.url + 'index.html');
    assert.ok(await waitUntil(async () => versionLine.test(await output(page))), 'with no network: the version line');
    assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), 'and the scene');

    const published = 'A new site. ';
    const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
    fs.writeFileSync(path.join(dir, 'index.html'), html.replace('<p class="help">', `<p class="help">${published}`));
    const worker = fs.readFileSync(path.join(dir, 'service_worker.js'), 'utf8');
    fs.writeFileSync(path.join(dir, 'service_worker.js'), worker.replace(version, 'kestrovalim-0123456789abcdef'));
    await own.up();
    await page.goto(own.url + 'index.html');
    assert.ok(await waitUntil(async () => (await text(page, 'p.help')).startsWith(published)), 'the next visit runs it');
    assert.ok(await waitUntil(async () => JSON.stringify(await kept()) === '["kestrovalim-0123456789abcdef"]'),
      'its worker keeps it, and the old site is gone');
    await own.down();
    await page.goto(own.url + 'index.html');
    assert.ok(await waitUntil(async () => (await text(page, 'p.help')).startsWith(published)), 'with no network again: the new site');
    assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), 'running');
  } finally {
    await page.close();
    own.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a site file that arrives damaged is named as a missing one is', async () => {
  const cases = [
    ['index.wasm', (bytes) => bytes.subarray(0, Math.floor(bytes.length / 2))],
    ['index.wasm', () => Buffer.from('<!doctype html><title>404</title><p>Not found</p>')],
    ['index.js', () => Buffer.from('<!doctype html><title>Error</title><p>Something went wrong</p>')],
    ['index.js', (bytes) => bytes.subarray(0, Math.floor(bytes.length / 2))],
  ];
  for (const [name, damage] of cases) {
    const broken = await serveSite({ replace: { [name]: damage } });
    const page = await newPage(browser);
    try {
      await page.goto(broken.url + 'index.html');
      const said = () => text(page, '#notice');
      assert.ok(await waitUntil(async () => (await said()).startsWith('The site is incomplete'), 10),
        `${name}: ${await said()}`);
      assert.strictEqual(await said(), `The site is incomplete: ${name} could not be loaded. Put the whole folder ` +
        'on the server again and reload the page.');
      assert.strictEqual(await page.$eval('#loading', (l) => l.hidden), true, `${name}: no longer loading`);
    } finally {
      await page.close();
      broken.close();
    }
  }
});

test('on a desktop without touch no on-screen key shows, and held arrows never scroll the page', async () => {
  const page = await newPage(browser, { width: 900, height: 700 });
  await page.goto(site.url + 'index.html');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02));
  assert.strictEqual(await visible(page, '#touch-keys'), false);
  await page.focus('#canvas');
  await page.keyboard.down('ArrowDown');
  assert.ok(await waitForScreen(page, (s) => covered(s) < 0.02), 'flown backward, away from the scene');
  await page.keyboard.up('ArrowDown');
  assert.strictEqual(await pageMoved(page), false, 'the page did not scroll');
  await page.close();
});

test('a screen touched though its pointer is a mouse shows the on-screen keys and drops the advice to click, until the mouse is used again',
  async () => {
  // A laptop's touch screen: the page learns it at the first touch. With no
  // pointer lock to grant, the browser cannot make the advice go itself.
  const page = await newPage(browser, { withoutPointerLock: true });
  await page.goto(site.url + 'index.html');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02));
  assert.strictEqual(await visible(page, '#touch-keys'), false, 'no keys before a touch');
  const advice = 'Click the view to capture the pointer.';
  assert.ok(await waitUntil(async () => (await text(page, '#notice')) === advice), await text(page, '#notice'));
  await page.touchscreen.tap(1000, 300);
  assert.ok(await waitUntil(() => visible(page, '#touch-keys')), 'the keys once touched');
  const [view, keys] = [await box(page, '#canvas'), await box(page, '#touch-keys')];
  assert.ok(keys.x >= view.x + view.width, 'beside the view, the window being wide');
  assert.strictEqual(await text(page, '#notice'), '', 'the advice to click gone');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), 'the viewer runs on');
  // The mouse used again, over the view: its layout and its advice back.
  await page.mouse.move(canvasCentre.x - 100, canvasCentre.y);
  await page.mouse.move(canvasCentre.x + 100, canvasCentre.y + 20);
  assert.ok(await waitUntil(async () => !(await visible(page, '#touch-keys'))), 'the keys go with the mouse');
  assert.ok(await waitUntil(async () => (await text(page, '#notice')) === advice), `the advice back: ${await text(page, '#notice')}`);
  // And a touch again brings the keys back.
  await page.touchscreen.tap(1000, 300);
  assert.ok(await waitUntil(() => visible(page, '#touch-keys')), 'the keys at the next touch');
  assert.strictEqual(await text(page, '#notice'), '', 'the advice gone again');
  await page.close();
});

test('each site file left out is named on the page, which says the site is incomplete', async () => {
  for (const missing of ['index.js', 'index.wasm']) {
    // Closed whatever the checks find, so that a failure cannot keep node running.
    const broken = await serveSite({ omit: [missing] });
    const page = await newPage(browser);
    try {
      await page.goto(broken.url + 'index.html');
      const said = () => text(page, '#notice');
      assert.ok(await waitUntil(async () => (await said()).includes('incomplete'), 20), `${missing}: ${await said()}`);
      assert.ok((await said()).includes(missing), `${missing} named: ${await said()}`);
    } finally {
      await page.close();
      broken.close();
    }
  }
});

test('opened from a file, the page keeps its advice to serve the folder, unless the viewer runs after all', async () => {
  const page = await newPage(browser);
  // What the browser reports to a driver that hears the page's errors and
  // console (WebKit's does not: there the wait below is for the viewer alone).
  const failures = [];
  if (page.on) {
    page.on('pageerror', (error) => failures.push(error.message));
    page.on('console', (message) => failures.push(message.text()));
  }
  await page.goto('file://' + siteDir + '/index.html');
  // Once the viewer has failed to fetch its data, and for a while after,
  // nothing said replaces the advice.
  const advice = /^Opened from a file, this page cannot load its data\. Serve its folder/;
  // Where the browser reports the failure to the driver, wait for it first.
  // Some browsers (Firefox) load the folder's files from file:// after all:
  // then the viewer runs, and the advice goes.
  const runs = async () => /^OpenGL ES 3\.0/.test(await output(page));
  await waitUntil(async () => failures.length > 0 || (await runs()), 10);
  if (await runs()) {
    assert.ok(await waitUntil(async () => !advice.test(await text(page, '#notice')), 10), 'the advice goes');
  } else {
    const replaced = await waitUntil(async () => !advice.test(await text(page, '#notice')), 3);
    assert.strictEqual(replaced, false, await text(page, '#notice'));
  }
  await page.close();
});

test('a lost context says so, and when it comes back the scene does too, the settings as they were', async () => {
  const { page } = await viewerWithScene();
  await page.keyboard.press('r'); // type 2, the vertex colours
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005));
  await page.evaluate(() => {
    window.__kestrovalimLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.__kestrovalimLoseContext.loseContext();
  });
  assert.ok(await waitUntil(async () => /graphics were lost/.test(await text(page, '#notice'))));
  await page.evaluate(() => window.__kestrovalimLoseContext.restoreContext());
  assert.ok(await waitUntil(async () => (await text(page, '#notice')) === ''), 'the notice goes');
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && red(s) > 0.0005 && dark(s) === 0),
    'the scene again, still in type 2');
  assert.match(await output(page), versionLine, 'nothing more printed');
  // The page's 10 s for the graphics to come back, counted by its own timers:
  // passed, nothing more is said.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 10500)));
  assert.strictEqual(await text(page, '#notice'), '', 'the graphics back, no word of them not coming back');
  await page.close();
});

test('graphics lost and never given back: after 10 s the page says to reload', async () => {
  const { page } = await viewerWithScene();
  await page.evaluate(() => {
    document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext();
  });
  assert.ok(await waitUntil(async () => /graphics were lost/.test(await text(page, '#notice'))));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 10500)));
  assert.strictEqual(await text(page, '#notice'),
    'The graphics did not come back. Reload the page to start the viewer again.');
  await page.close();
});

// The failure lines the desktop prints, as the page shows them: whole where
// they are the viewer's own words, the header and the closing rule of a
// report whose middle is the driver's log.
const readFailure = 'ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: basic_ios::clear: iostream error\n';
const rule = '\n -- --------------------------------------------------- -- \n';
const report = (header) => new RegExp(`${header}\\n[^]*?${rule.replace(/-/g, '\\-')}`);
const compileReport = (kind) => report(`ERROR::SHADER_COMPILATION_ERROR of type: ${kind}`).source;
const linkReport = report('ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM').source;
const version = 'OpenGL ES 3\\.0 \\(WebGL 2\\.0[^\\n]*\\)\\n';

test('each failure of the data shows the desktop\'s lines, and the viewer runs on', async () => {
  const cases = [
    // A missing shader file: the read failure, then both stages and the
    // program fail on empty sources, as on the desktop.
    ['no_vertex_shader', `^${version}${readFailure}${compileReport('VERTEX')}${compileReport('FRAGMENT')}${linkReport}$`],
    ['no_fragment_shader', `^${version}${readFailure}${compileReport('VERTEX')}${compileReport('FRAGMENT')}${linkReport}$`],
    ['fragment_shader_does_not_compile', `^${version}${compileReport('FRAGMENT')}${linkReport}$`],
    ['no_images', `^${version}Failed to load texture 1\\nFailed to load texture 2\\n$`],
    // A folder in a shader file's place is not a file the viewer reads.
    ['vertex_shader_is_a_folder', `^${version}ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ` +
      `Kestrovalim_Camera_shader\\.vs: not a regular file: iostream error\\n` +
      `${compileReport('VERTEX')}${compileReport('FRAGMENT')}${linkReport}$`],
  ];
  for (const [name, lines] of cases) {
    const broken = await serveSite({ dir: path.join(brokenSitesDir, name) });
    const page = await newPage(browser);
    try {
      await page.goto(broken.url + 'index.html');
      // The viewer runs on: it clears to the clear colour frame after frame.
      assert.ok(await waitForScreen(page, (s) => cornersClear(s)), `${name}: the frames go on`);
      assert.ok(await waitUntil(async () => new RegExp(lines).test(await output(page)), 20),
        `${name}:\n${await output(page)}`);
      assert.strictEqual(await text(page, '#notice').then((t) => /stopped on an error/.test(t)), false, name);
    } finally {
      await page.close();
      broken.close();
    }
  }
});
