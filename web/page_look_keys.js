// Looking and zooming without a mouse or a finger: six controls beside the
// view, each held by a pointer, by Enter or Space, or by its own key
// (J, L, I and K look left, right, up and down; + and - zoom in and out,
// = for + unshifted), none of which the viewer or the browser uses alone.
// A look turns the camera as the mouse does, through the same route: each
// step is 30 units of the view's motion (3 degrees, as 30 pixels of the
// mouse on the desktop's window), and a held control takes a step at once
// and, after a pause, 20 a second (60 degrees a second). A zoom step is one
// wheel notch, 10 a second when held. An activation that holds nothing (a
// screen reader's) takes one step.
// Takes from page_touch_look.js: lookBy, sendNotch; from
// page_touch_keys.js: holdWhilePressed.
var lookStep = 30; // view units
var firstRepeat = 300; // milliseconds
var lookControls = {
  left: { keys: ['j'], every: 50, step: function () { lookBy(-lookStep, 0); } },
  right: { keys: ['l'], every: 50, step: function () { lookBy(lookStep, 0); } },
  up: { keys: ['i'], every: 50, step: function () { lookBy(0, -lookStep); } },
  down: { keys: ['k'], every: 50, step: function () { lookBy(0, lookStep); } },
  'in': { keys: ['+', '='], every: 100, step: function () { sendNotch(true); } },
  out: { keys: ['-'], every: 100, step: function () { sendNotch(false); } },
};
var lookHolds = {};
Array.prototype.forEach.call(document.querySelectorAll('#look-keys button'), function (button) {
  var name = button.getAttribute('data-look');
  var control = lookControls[name];
  var timer = 0;
  lookHolds[name] = holdWhilePressed(button, function () {
    control.step();
    timer = setTimeout(function again() {
      control.step();
      timer = setTimeout(again, control.every);
    }, firstRepeat);
  }, function () { clearTimeout(timer); }, 0);
});
function lookControlFor(event) {
  var key = event.key && event.key.toLowerCase();
  return Object.keys(lookControls).filter(function (name) {
    return lookControls[name].keys.indexOf(key) >= 0;
  })[0] || null;
}
window.addEventListener('keydown', function (event) {
  // With Ctrl, Alt or Meta the key is the browser's (Ctrl and + zooms the page).
  var name = lookControlFor(event);
  if (name && !event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey) lookHolds[name].hold('shortcut');
});
window.addEventListener('keyup', function (event) {
  var name = lookControlFor(event);
  if (name) lookHolds[name].letGo('shortcut');
});
// A key let go while the page is not in front never comes back up.
window.addEventListener('blur', function () {
  Object.keys(lookHolds).forEach(function (name) { lookHolds[name].letGo('shortcut'); });
});
