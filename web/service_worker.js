// The site kept for a visit with no network. Online, every file comes from
// the network first (through the browser's own cache, which asks the server
// whether it changed), so that a visitor always runs the site as published;
// what comes is kept. With no network, the kept files answer. Each build
// writes its own version below, so a new site brings a new worker, which
// keeps the new files and drops the old ones.
const version = 'kestrovalim-@SITE_VERSION@';

self.addEventListener('install', (event) => event.waitUntil(
  caches.open(version).then((cache) => cache.addAll(['index.html', 'index.js', 'index.wasm']))
    .then(() => self.skipWaiting())));

self.addEventListener('activate', (event) => event.waitUntil(
  caches.keys().then((names) => Promise.all(names.filter((name) => name !== version).map((name) => caches.delete(name))))
    .then(() => self.clients.claim())));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const kept = response.clone();
      caches.open(version).then((cache) => cache.put(request, kept));
    }
    return response;
  }, () => caches.match(request, { ignoreSearch: true })
    // The site's folder itself is its index.html.
    .then((kept) => kept || caches.match('index.html'))));
});
