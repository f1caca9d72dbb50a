// Whether the page is on a touch screen, which the layout and the on-screen
// keys follow: a phone or tablet says so by its primary pointer, a coarse
// one; a screen touched though its primary pointer is a mouse (a laptop's
// touch screen, a browser that reports no touch device) says so at its
// first touch, and the advice to click the view goes.
var coarsePointer = matchMedia('(pointer: coarse)');
var touched = false;
function isTouchScreen() {
  return coarsePointer.matches || touched;
}
function followTouchScreen() {
  document.documentElement.classList.toggle('touch-screen', isTouchScreen());
}
if (coarsePointer.addEventListener) coarsePointer.addEventListener('change', followTouchScreen);
window.addEventListener('touchstart', function () {
  if (touched) return;
  touched = true;
  followTouchScreen();
  if (notice.textContent === clickAdvice) say('');
}, { capture: true, passive: true });
followTouchScreen();
