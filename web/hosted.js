// The hosted page keeps itself for use without a network: the service
// worker beside it caches the page on the first visit and serves it from
// there on. (A page opened from a file has no service worker; this script
// is only in the hosted page.)

'use strict';

if (window.isSecureContext && location.protocol !== 'file:' && 'serviceWorker' in navigator) {
  // The browser's check for the next release asks the server for the
  // worker on every visit, whatever the host's caching headers; the worker
  // makes sure that check sees the script as it is on the server, also
  // where the host cannot tell two releases apart (service-worker.js).
  navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch(() => {
    // Without the worker the page still works, only not offline.
  });
}
