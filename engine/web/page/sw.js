// The page's service worker: it keeps this version of the game (the page, its code, the
// packed data with the sounds and fonts, the manifest and the icons) in a cache of its
// own, so the game opens and plays with the network off after one visit. The build writes
// the version and the file list in (cmake/WebOffline.cmake); a build whose files changed
// has another version, which the browser fetches in the background while the game runs.
// A new version waits: the running game keeps the files it started with, and the page
// takes the new one at its next start (index.html asks the waiting worker to take over
// before it loads the game).
'use strict';

const VERSION = '@VANTOREL_SW_VERSION@';
const FILES = [@VANTOREL_SW_FILES@];
const CACHE = 'vantorel-' + VERSION;

self.addEventListener('install', (event) => {
  // 'no-cache' asks the server again for each file (cheap when it answers "not changed"),
  // so no copy of an older version can slip in from the HTTP cache.
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('vantorel-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  else if (event.data === 'version' && event.source) event.source.postMessage({ vantorelVersion: VERSION });
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let file = url.pathname.slice(scope.pathname.length);
  // The page itself, whatever its query (?script=..., ?msaa=0).
  if (request.mode === 'navigate' && (file === '' || file === 'index.html')) file = 'index.html';
  if (!FILES.includes(file)) return; // anything else (a scenario script) goes to the network
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(file))
      .then((hit) => hit || fetch(request)),
  );
});
