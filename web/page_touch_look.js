// Touches on the view: one finger looks, as the mouse does, and two zoom.
// A drag turns the camera by its own motion alone, counted in the view's
// units (1/800 of its displayed width, so that 900 of them turn 90 degrees
// however large the view is shown), whatever happened between two touches:
// a turn of the phone, a resize, a scroll or zoom of the page, a key, the
// mouse. A finger put down turns nothing. A pinch reaches the viewer as
// wheel notches, one for each 40 units by which the fingers' distance grows
// (in) or shrinks (out).
// Takes from page_notices.js: canvas, run.
var pinchStep = 40;
var touches = {};
var pinchBase = null;
function viewUnitsPerCssPixel() {
  return 800 / canvas.getBoundingClientRect().width;
}
// The fingers down, and those of them whose place is known (a finger's is
// forgotten when the view moves under it, until it is next seen).
function fingersDown() {
  return Object.keys(touches).length;
}
function touchList() {
  return Object.keys(touches).map(function (id) { return touches[id]; }).filter(Boolean);
}
function distance(a, b) {
  return Math.sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)) * viewUnitsPerCssPixel();
}
function lookBy(dx, dy) {
  var look = window.Module && Module['_lookFromPage'];
  if (look && run.started && !run.ended) look(dx, dy);
}
function sendNotch(zoomIn) {
  canvas.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY: zoomIn ? -100 : 100 }));
}
function onTouch(event) {
  if (event.target !== canvas) return;
  // The viewer's alone: no scroll, zoom or selection of the page, and none
  // of the windowing library's own touch handling.
  event.preventDefault();
  event.stopPropagation();
  var changed = event.changedTouches;
  for (var i = 0; i < changed.length; ++i) {
    var t = changed[i];
    if (event.type === 'touchend' || event.type === 'touchcancel') {
      delete touches[t.identifier];
      continue;
    }
    var previous = touches[t.identifier];
    var now = { x: t.clientX, y: t.clientY };
    touches[t.identifier] = now;
    if (event.type === 'touchmove' && previous && fingersDown() === 1) {
      var scale = viewUnitsPerCssPixel();
      lookBy((now.x - previous.x) * scale, (now.y - previous.y) * scale);
    }
  }
  // Every touch event lists the fingers down, moving or not: one whose
  // place was forgotten is seen again there, and one it no longer lists
  // (whose end never came) is gone.
  var listed = {};
  for (var k = 0; k < event.touches.length; ++k) {
    var down = event.touches[k];
    listed[down.identifier] = true;
    if (touches[down.identifier] === null) touches[down.identifier] = { x: down.clientX, y: down.clientY };
  }
  Object.keys(touches).forEach(function (id) { if (!listed[id]) delete touches[id]; });
  var list = touchList();
  if (list.length === 2) {
    var spread = distance(list[0], list[1]);
    if (pinchBase === null) pinchBase = spread;
    while (spread - pinchBase >= pinchStep) { pinchBase += pinchStep; sendNotch(true); }
    while (pinchBase - spread >= pinchStep) { pinchBase -= pinchStep; sendNotch(false); }
  } else {
    pinchBase = null;
  }
}
['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
  window.addEventListener(type, onTouch, { capture: true, passive: false });
});
// When the view moves under the fingers (the phone turns, the page scrolls
// or resizes), a finger still down starts again from where it is next seen.
['resize', 'scroll', 'orientationchange'].forEach(function (type) {
  window.addEventListener(type, function () {
    Object.keys(touches).forEach(function (id) { touches[id] = null; });
    pinchBase = null;
  }, true);
});
