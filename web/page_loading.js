// Loading: the viewer's script and its wasm (which holds the shader files
// and the images) are fetched side by side, and from the first paint to the
// first frame the page says how far they have come. A file that is missing
// or arrives damaged (cut short, or something else in its place, such as a
// server's error page) is named, with the advice to upload the site again.
// Takes from page_notices.js: canvas, run, fromFile, line, say,
// siteFileBroken, fail.
var loading = document.getElementById('loading');
// For assistive technology the count is a progress bar, read when the
// visitor asks, and the end one status line: not a message for each part
// that arrives.
var loadingProgress = document.getElementById('loading-progress');
var loaded = document.getElementById('loaded');
var viewerScript = (function () {
  // The build names its script in the inert tag at the end of the page.
  var tag = document.getElementById('viewer-script').content.querySelector('script');
  var name = (tag && tag.getAttribute('src')) || 'index.js';
  var script = { name: name, wasmName: name.replace(/\.js$/, '') + '.wasm', url: null, ran: false };
  // An error of the script itself, before it has run to its end: it does
  // not parse, so it is not the viewer's script.
  script.isItsError = function (event) {
    return script.url !== null && !script.ran && event.filename === script.url;
  };
  return script;
})();

var progress = { received: {}, totals: {} };
function kilobytes(bytes) {
  return Math.round(bytes / 1024);
}
function showProgress() {
  var received = 0, total = 0, known = true;
  [viewerScript.name, viewerScript.wasmName].forEach(function (name) {
    received += progress.received[name] || 0;
    if (progress.totals[name]) total += Math.max(progress.totals[name], progress.received[name] || 0);
    else known = false;
  });
  loading.textContent = 'Loading the viewer: ' + kilobytes(received) +
    (known ? ' of ' + kilobytes(total) : '') + ' KB';
  if (known && total > 0) {
    loadingProgress.max = total;
    loadingProgress.value = received;
  }
}
// The loading line goes, and, where the viewer has started, the status
// says so; a failure says its own words in the notice.
function loadingDone() {
  loading.hidden = true;
  loadingProgress.hidden = true;
  if (run.started && !run.ended) loaded.textContent = 'The viewer is loaded.';
}

// A file of the site, its bytes counted as they come. Rejects, once the
// page has named the file, when it cannot be had.
function fetchSiteFile(name) {
  return fetch(name).then(function (response) {
    if (!response.ok) throw new Error(name + ': ' + response.status);
    // A compressed transfer's length is not that of the bytes read.
    var length = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length'));
    if (length > 0) progress.totals[name] = length;
    if (!response.body || !response.body.getReader) return response.arrayBuffer();
    var reader = response.body.getReader();
    var chunks = [];
    var size = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var bytes = new Uint8Array(size);
          var at = 0;
          chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
          return bytes.buffer;
        }
        chunks.push(step.value);
        size += step.value.length;
        progress.received[name] = size;
        showProgress();
        return next();
      });
    }
    return next();
  }).catch(function (error) {
    siteFileBroken(name);
    throw error;
  });
}

function startViewerScript(bytes) {
  var script = document.createElement('script');
  viewerScript.url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
  script.src = viewerScript.url;
  script.addEventListener('load', function () { viewerScript.ran = true; });
  document.body.appendChild(script);
}

var wasmBytes = fetchSiteFile(viewerScript.wasmName);
// Settled here too, so that a missing wasm is said once, as a missing file.
wasmBytes.catch(function () {});
fetchSiteFile(viewerScript.name).then(startViewerScript, function () {});
showProgress();

window.Module = {
  'canvas': canvas,
  'print': function (text) { line(text); },
  'printErr': function (text) { console.warn(text); },
  // The wasm from the bytes fetched above; one that does not compile is
  // damaged. A page stopped on an error while loading does not start the
  // viewer after all.
  'instantiateWasm': function (imports, receiveInstance) {
    wasmBytes.then(function (bytes) {
      if (run.ended) return;
      return WebAssembly.instantiate(bytes, imports).then(function (result) {
        if (!run.ended) receiveInstance(result['instance'], result['module']);
      }, function () { siteFileBroken(viewerScript.wasmName); });
    }, function () {});
    return {};
  },
  'onRuntimeInitialized': function () {
    run.started = true;
    loading.textContent = 'Starting the viewer\u2026';
    // Some browsers load a folder's files from file:// after all.
    if (fromFile) say('');
    // The viewer's first frame is drawn in the next animation frame.
    requestAnimationFrame(function () { requestAnimationFrame(loadingDone); });
    // Once it runs, the site is kept for a visit with no network.
    if (navigator.serviceWorker && !fromFile) navigator.serviceWorker.register('service_worker.js').catch(function () {});
  },
  'onExit': function (status) {
    run.ended = true;
    loadingDone();
    line('exited with status ' + status);
    if (status === -1 && !hasWebGl2()) {
      say('This viewer needs WebGL 2, which this browser does not offer here.');
    }
  },
  'onAbort': function (what) { fail(String(what)); }
};
