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

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached ?? fetch(event.request)));
});
