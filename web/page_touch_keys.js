// The on-screen keys: buttons that press and release the keys they name, as
// the keyboard does, so that the viewer's own key rules apply. Each does its
// key's job from touch, a mouse, Enter and Space on it, and an assistive
// technology's activation. Wireframe and the arrows act while held, by a
// pointer or by Enter or Space; an activation that holds nothing (a screen
// reader's) holds them for a moment. The others act at each activation.
// Takes nothing from the others.
var keyCodes = { UP: 38, DOWN: 40, LEFT: 37, RIGHT: 39, P: 80, R: 82, S: 83, ESCAPE: 27 };
var heldKeys = ['UP', 'DOWN', 'LEFT', 'RIGHT', 'P'];
var momentaryHold = 250; // milliseconds
function sendKey(type, keyCode) {
  var event = new KeyboardEvent(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'keyCode', { get: function () { return keyCode; } });
  Object.defineProperty(event, 'which', { get: function () { return keyCode; } });
  window.dispatchEvent(event);
}
function isActivationKey(event) {
  return event.key === 'Enter' || event.key === ' ' || event.key === 'Spacebar';
}

// Holds a button while something presses it: a pointer on it (even once it
// slides off), Enter or Space on it, or a holder named by the caller (a
// shortcut key). press() comes with the first holder and release() when the
// last has gone. An activation that holds nothing (a screen reader's) holds
// it for moment milliseconds; none, for one press and its release. Returns
// hold(by) and letGo(by) for other holders.
function holdWhilePressed(button, press, release, moment) {
  var holders = {};
  function holding() {
    return Object.keys(holders).some(function (by) { return holders[by]; });
  }
  function hold(by) {
    if (!holding()) {
      press();
      button.classList.add('held');
    }
    holders[by] = true;
  }
  function letGo(by) {
    if (!holders[by]) return;
    holders[by] = false;
    if (!holding()) {
      release();
      button.classList.remove('held');
    }
  }
  button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  button.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    hold('pointer');
    try { button.setPointerCapture(event.pointerId); } catch (e) {}
  });
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
    button.addEventListener(type, function () { letGo('pointer'); });
  });
  // Enter and Space hold it while they are down; cancelled, they make no click.
  button.addEventListener('keydown', function (event) {
    if (!isActivationKey(event)) return;
    event.preventDefault();
    if (!event.repeat) hold('key');
  });
  button.addEventListener('keyup', function (event) {
    if (!isActivationKey(event)) return;
    event.preventDefault();
    letGo('key');
  });
  button.addEventListener('blur', function () { letGo('key'); });
  // A click with no press of its own (a pointer's follows its pointerdown).
  button.addEventListener('click', function (event) {
    if (event.detail > 0 || holding()) return;
    hold('moment');
    if (moment) setTimeout(function () { letGo('moment'); }, moment);
    else letGo('moment');
  });
  return { hold: hold, letGo: letGo };
}

Array.prototype.forEach.call(document.querySelectorAll('#touch-keys button'), function (button) {
  var name = button.getAttribute('data-key');
  var keyCode = keyCodes[name];
  if (heldKeys.indexOf(name) < 0) {
    // A click is what touch, a mouse, Enter, Space and a screen reader all make.
    button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    button.addEventListener('click', function () {
      sendKey('keydown', keyCode);
      sendKey('keyup', keyCode);
    });
    return;
  }
  holdWhilePressed(button, function () { sendKey('keydown', keyCode); },
                   function () { sendKey('keyup', keyCode); }, momentaryHold);
});
