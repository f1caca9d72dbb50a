// The on-screen keys: buttons that press and release the keys they name, as
// the keyboard does, so that the viewer's own key rules apply. Each does its
// key's job from touch, a mouse, Enter and Space on it, and an assistive
// technology's activation. Wireframe and the arrows act while held, by a
// pointer or by Enter or Space; an activation that holds nothing (a screen
// reader's) holds them for a moment. The others act at each activation.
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

Array.prototype.forEach.call(document.querySelectorAll('#touch-keys button'), function (button) {
  var name = button.getAttribute('data-key');
  var keyCode = keyCodes[name];
  button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  if (heldKeys.indexOf(name) < 0) {
    // A click is what touch, a mouse, Enter, Space and a screen reader all make.
    button.addEventListener('click', function () {
      sendKey('keydown', keyCode);
      sendKey('keyup', keyCode);
    });
    return;
  }

  // What holds the key down: a pointer, a key on the button, a moment.
  var holders = { pointer: false, key: false, moment: false };
  function holding() {
    return holders.pointer || holders.key || holders.moment;
  }
  function hold(by) {
    if (!holding()) {
      sendKey('keydown', keyCode);
      button.classList.add('held');
    }
    holders[by] = true;
  }
  function letGo(by) {
    if (!holders[by]) return;
    holders[by] = false;
    if (!holding()) {
      sendKey('keyup', keyCode);
      button.classList.remove('held');
    }
  }
  button.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    hold('pointer');
    // Held while the finger stays down, even once it slides off the key.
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
    setTimeout(function () { letGo('moment'); }, momentaryHold);
  });
});
