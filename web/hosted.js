// The hosted page keeps itself for use without a network: the service
// worker beside it caches the page on the first visit and serves it from
// there on. (The single page, opened from a file, has no service worker
// nor manifest: its script is built without this.) An app installed from
// it takes its name from the manifest of the page's language (English's is
// the plain one). The page fetches its language's texts from beside it
// (the worker keeps them).

import { pageLanguage } from './page-language.js';

export function hostPage() {
  pageLanguage.fetchMessages = async (code) => {
    const answer = await fetch(`messages-${code}.json`);
    if (!answer.ok) throw new Error(`messages-${code}.json: ${answer.status}`);
    return (await answer.json()).messages;
  };

  // (At once, before the browser looks at the manifest once the page has
  // loaded, and on every change.)
  const linkManifest = (code) => {
    document.querySelector('link[rel="manifest"]').setAttribute('href',
      code === 'en' ? 'manifest.webmanifest' : `manifest-${code}.webmanifest`);
  };
  linkManifest(pageLanguage.choice());
  pageLanguage.onChange(linkManifest);

  if (window.isSecureContext && location.protocol !== 'file:' && 'serviceWorker' in navigator) {
    // The browser's check for the next release asks the server for the
    // worker on every visit, whatever the host's caching headers; the worker
    // makes sure that check sees the script as it is on the server, also
    // where the host cannot tell two releases apart (service-worker.js).
    // Once the page has loaded: the worker's first install fetches and keeps
    // every file, which should not slow the page's own start.
    const register = () => navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' })
      .catch(() => {
        // Without the worker the page still works, only not offline.
      });
    if (document.readyState === 'complete') register();
    else window.addEventListener('load', register, { once: true });
  }
}
