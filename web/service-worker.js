// Keeps the hosted page for use without a network: everything it is, cached
// when the worker is installed, then served from the cache. Each build has a
// cache of its own name, one per folder the page is hosted in; an older
// build's cache goes once this worker takes over. The files are fetched from
// the server itself, never from the browser's HTTP cache: a host's caching
// headers (Last-Modified alone, a max-age) would otherwise fill the new
// build's cache with the old build's files.

'use strict';

const PREFIX = 'valthorniquemar-';
const BUILD = 'valthorniquemar-@CACHE_VERSION@';
const CACHE = `${BUILD} ${self.registration.scope}`;
const FILES = ['./', ...'@KEPT@'.split(' ')];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  const older = (name) => name.startsWith(PREFIX) && name !== CACHE
    && name.endsWith(` ${self.registration.scope}`);
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter(older).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The browser looks for the next release on each visit by asking the server
// for this script again, with the validators of the copy in its HTTP cache
// (updateViaCache 'none' skips that copy's freshness, not its validators).
// Two releases of one commit carry the same time stamps and, where only
// same-length texts differ, this script of the same size: a host whose
// validators are those two (nginx's ETag, Last-Modified) answers 304, the
// browser compares its old copy with the running script, and the next
// release would never install. So on each visit the worker first asks for
// its script itself, bypassing the HTTP cache (no validators sent; the
// answer, whatever it is, takes the old copy's place there), then has the
// browser look again: its 304 now stands for the script as it is on the
// server, which the browser compares byte by byte, and installs if it
// differs. (A check of the browser's own already under way may still have
// met the old copy; the next visit's check meets the new one.) It costs one
// request of this script per visit. Offline both fail, and the cached page
// is served as ever. A script address per build (service-worker.js?build=)
// would not do: the old page, from the old cache, registers the old one.
function lookForNextRelease() {
  return fetch(self.location.href, { cache: 'reload' })
    .then(() => self.registration.update())
    .catch(() => {});
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  // A page address may carry a query (a home screen's ?source=...): it is
  // the same page.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached ?? fetch(event.request)));
  if (event.request.mode === 'navigate') event.waitUntil(lookForNextRelease());
});
