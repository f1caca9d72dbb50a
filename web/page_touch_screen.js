// Whether the page is on a touch screen, which the layout and the on-screen
// keys follow: while touch is the pointer last used. Until one is used, a
// phone or tablet says so by its primary pointer, a coarse one. A screen
// touched though its primary pointer is a mouse (a laptop's touch screen, a
// browser that reports no touch device) says so at the touch, and the
// advice to click the view goes; the mouse used again, on the page but not
// on the keys, brings back its layout and its advice.
// Takes from page_notices.js: notice, say, clickAdvice, askForClick, canvas.
var coarsePointer = matchMedia('(pointer: coarse)');
var lastPointer = null; // 'touch' or 'mouse', once one is used
function isTouchScreen() {
  return lastPointer === null ? coarsePointer.matches : lastPointer === 'touch';
}
function followTouchScreen() {
  document.documentElement.classList.toggle('touch-screen', isTouchScreen());
}
function pointerUsed(kind) {
  if (kind === lastPointer) return;
  var wasTouchScreen = isTouchScreen();
  lastPointer = kind;
  followTouchScreen();
  if (isTouchScreen() === wasTouchScreen) return;
  if (isTouchScreen()) {
    if (notice.textContent === clickAdvice) say('');
  } else if (document.pointerLockElement !== canvas) {
    askForClick();
  }
}
if (coarsePointer.addEventListener) coarsePointer.addEventListener('change', followTouchScreen);
window.addEventListener('touchstart', function () { pointerUsed('touch'); }, { capture: true, passive: true });
// A mouse that moves or presses; one on the on-screen keys uses the keys.
['pointerdown', 'pointermove'].forEach(function (type) {
  window.addEventListener(type, function (event) {
    if (event.pointerType !== 'mouse' || (type === 'pointermove' && !event.movementX && !event.movementY)) return;
    if (event.target.closest && event.target.closest('#touch-keys')) return;
    pointerUsed('mouse');
  }, { capture: true, passive: true });
});
followTouchScreen();
