// The keyboard. The windowing library listens on the whole window and
// cancels every Tab and Backspace there; the viewer uses neither, so they
// go to the browser alone: Tab and Shift+Tab move the focus through the
// view and the page's controls and out of the page, as anywhere else.
// Listening first on the same window and phase, the page keeps those keys
// from the library. The viewer's own keys reach it wherever the focus is.
// Takes from page_notices.js: canvas.
var browserKeys = [8, 9]; // Backspace, Tab
['keydown', 'keyup'].forEach(function (type) {
  window.addEventListener(type, function (event) {
    if (browserKeys.indexOf(event.keyCode) >= 0) event.stopImmediatePropagation();
  }, true);
});

// The arrows fly the viewer's camera and never scroll the page.
var scrollingKeys = [37, 38, 39, 40];
window.addEventListener('keydown', function (event) {
  if (scrollingKeys.indexOf(event.keyCode) >= 0) event.preventDefault();
});

// A click on the view gives it the keyboard's focus.
canvas.addEventListener('click', function () { canvas.focus(); });
