// What the page says: the viewer's output, a log whose lines assistive
// technology announces as they come, and a notice above it, a live region
// it announces too. An error the page cannot go
// on from stops the frame loop and says why, rather than leaving the page
// standing half alive.
// Takes, in functions that run after them, from page_loading.js:
// viewerScript, loadingDone; from page_touch_screen.js: isTouchScreen.
var output = document.getElementById('output');
var notice = document.getElementById('notice');
var canvas = document.getElementById('canvas');
var run = { started: false, ended: false };
var fromFile = location.protocol === 'file:';

function line(text) {
  // Added, not rewritten, so that a screen reader reads the new line alone.
  output.appendChild(document.createTextNode(text + '\n'));
}
function say(text) {
  notice.textContent = text;
}
function hasWebGl2() {
  try {
    return !!document.createElement('canvas').getContext('webgl2');
  } catch (e) {
    return false;
  }
}
function pauseFrames() {
  try { if (window.Module && Module['pauseMainLoop']) Module['pauseMainLoop'](); } catch (e) {}
}
function sayIncomplete(names) {
  say('The site is incomplete: ' + names.join(', ') + ' could not be loaded. Put the whole folder ' +
      'on the server again and reload the page.');
}
// A file of the site that is missing or arrived damaged: the run cannot
// start. Opened from a file nothing loads, and the advice already shown
// stands.
function siteFileBroken(name) {
  if (run.ended) return;
  run.ended = true;
  loadingDone();
  if (!fromFile) sayIncomplete([name]);
}
function fail(what) {
  if (run.ended) return;
  run.ended = true;
  pauseFrames();
  loadingDone();
  if (fromFile) return;
  say('The viewer stopped on an error: ' + what);
}
function isPointerLockRefusal(reason) {
  var text = String(reason && (reason.message || reason));
  return /pointer ?lock/i.test(text) || (reason && reason.name === 'NotAllowedError') ||
         /user gesture|not focused/i.test(text);
}
var clickAdvice = 'Click the view to capture the pointer.';
function askForClick() {
  // A touch screen has no pointer to capture: its help says what to do.
  // Opened from a file that did not load, the advice stands.
  if (fromFile && !run.started) return;
  if (!isTouchScreen()) say(clickAdvice);
}

if (fromFile) {
  say('Opened from a file, this page cannot load its data. Serve its folder (for example with ' +
      '"python3 -m http.server" in it) and open it from there.');
}
window.addEventListener('error', function (event) {
  // The viewer's script that does not even parse arrived damaged.
  if (viewerScript.isItsError(event)) {
    siteFileBroken(viewerScript.name);
    return;
  }
  fail(event.message || String(event.error));
}, true);
window.addEventListener('unhandledrejection', function (event) {
  if (isPointerLockRefusal(event.reason)) {
    // The browser wants a click first; the next click asks again.
    event.preventDefault();
    askForClick();
    return;
  }
  fail(String(event.reason && (event.reason.message || event.reason)));
});
// Some browsers refuse the capture at once, by throwing, when the page is
// not in front, and a phone's has none: the viewer runs on and the next
// click asks again.
var requestPointerLock = canvas.requestPointerLock;
canvas.requestPointerLock = function () {
  try {
    var asked = requestPointerLock.apply(canvas, arguments);
    if (asked && asked.catch) asked.catch(askForClick);
    return asked;
  } catch (e) {
    askForClick();
  }
};
document.addEventListener('pointerlockchange', function () {
  if (document.pointerLockElement === canvas && /capture the pointer/.test(notice.textContent)) say('');
});

// A lost context: the viewer draws nothing until the browser gives it
// back, then rebuilds what it draws with, the camera as it was. Without
// preventDefault the browser would never give it back.
var lostTimer = null;
canvas.addEventListener('webglcontextlost', function (event) {
  event.preventDefault();
  if (run.ended) return;
  say('The graphics were lost; the viewer comes back when the browser gives them back.');
  lostTimer = setTimeout(function () {
    say('The graphics did not come back. Reload the page to start the viewer again.');
  }, 10000);
});
canvas.addEventListener('webglcontextrestored', function () {
  if (run.ended) return;
  clearTimeout(lostTimer);
  say('');
});
