// The next release and every new build reach an installed copy of the
// hosted page, and the old cache goes. Checks of the hosted suite (see
// checks.mjs).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { consoleText, finish, hostedContext, load, typeKeys, untilOnlyCache } from './page-actions.mjs';
import { SUB_PATH, serveFolder } from './static-host.mjs';
import { VOLTAGE_PROMPT } from './typed-session.mjs';

export function nextReleaseChecks(ctx) {
  const { hosted, banner, session, checks, check } = hostedContext(ctx);

  // The next release: the same folder built as the next version, served in
  // the first one's place once that one's worker controls the page, by a
  // host that sends the caching headers common hosts send. Each host is on
  // a port of its own: an origin of its own, with a worker and caches of
  // its own; the browser's HTTP cache holds what it sent.
  const CACHING = {
    'Last-Modified only': {},
    'Cache-Control: max-age=600': { 'cache-control': 'max-age=600' },
    'Cache-Control: no-cache': { 'cache-control': 'no-cache' },
  };
  // A hosted folder's release, as its page's heading says it, and the name
  // of its worker's cache in the folder at url.
  const releaseOf = (folder) => fs.readFileSync(path.join(folder, 'index.html'), 'utf8')
    .match(/<h1>VALTHORNIQUEMAR ([^<]+)<\/h1>/)[1];
  const cacheOf = (folder, url) => `${fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8')
    .match(/const BUILD = '([^']+)'/)[1]} ${url}`;
  const shown = (tab) => tab.eval(() => [document.querySelector('h1').textContent, document.title]);
  for (const [name, caching] of Object.entries(CACHING)) {
    check(`the next release reaches an installed copy within two reloads, ${name}; offline too, the old cache gone`, async (tab) => {
      const next = ctx.hostedNext;
      assert.ok(next, 'the next release is built (--next, VALTHORNIQUEMAR_NEXT_RELEASE=ON)');
      const [release, nextRelease] = [releaseOf(hosted), releaseOf(next)];
      assert.notEqual(release, nextRelease);
      const heading = (version) => [`VALTHORNIQUEMAR ${version}`,
        `VALTHORNIQUEMAR ${version}: bias table for output tubes`];
      const host = await serveFolder(hosted, SUB_PATH, caching);
      const nextCache = cacheOf(next, host.url);
      const reloads = [];
      try {
        await load(tab, host.url);
        await tab.eval(async () => { await navigator.serviceWorker.ready; });
        await load(tab, host.url);
        assert.ok(await tab.eval(() => navigator.serviceWorker.controller !== null),
          'a service worker controls the page');
        assert.deepEqual(await shown(tab), heading(release));
        // The host's files replaced by the next release's, changed now.
        host.folders[SUB_PATH] = next;
        host.changed = new Date();
        while (reloads.length < 2 && reloads.at(-1) !== nextRelease) {
          await load(tab, host.url);
          reloads.push((await shown(tab))[0].replace('VALTHORNIQUEMAR ', ''));
          if (reloads.at(-1) === nextRelease) break;
          // The visit had the browser look for a new worker: once the next
          // release's cache is the only one, that worker has taken over.
          // (Asked again and again from here: the caches answer later.)
          await untilOnlyCache(tab, nextCache);
        }
      } finally {
        await host.stop();
      }
      ctx.note(`${name}: ${reloads.map((r, i) => `reload ${i + 1} showed ${r}`).join(', ')}`);
      assert.equal(reloads.at(-1), nextRelease, `the next release within two reloads (${reloads})`);
      await assert.rejects(fetch(host.url), 'the server is gone');
      await load(tab, host.url);
      assert.deepEqual(await shown(tab), heading(nextRelease), 'the next release, offline');
      assert.deepEqual(await tab.eval(() => caches.keys()), [nextCache], 'no cache of the old release');
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await consoleText(tab), session('450 25\n'));
    });
  }

  // Another build put in place: its worker takes over the open page at once,
  // and the older build's cache goes.
  check(`served from ${SUB_PATH}: a new build takes over the open page, its older cache gone`, async (tab) => {
    const next = fs.mkdtempSync(path.join(ctx.outputDir, 'next-build-'));
    try {
      for (const name of fs.readdirSync(hosted)) fs.copyFileSync(path.join(hosted, name), path.join(next, name));
      const worker = path.join(next, 'service-worker.js');
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const BUILD = '([^']*)';/, "const BUILD = '$1-next';"));
      const host = await serveFolder(hosted, SUB_PATH);
      try {
        await load(tab, host.url);
        await tab.eval(() => navigator.serviceWorker.ready);
        await load(tab, host.url);
        assert.ok(await tab.eval(() => navigator.serviceWorker.controller !== null), 'controlled');
        host.folders[SUB_PATH] = next;
        await tab.eval(async () => {
          window.changed = false;
          navigator.serviceWorker.addEventListener('controllerchange', () => { window.changed = true; });
          await (await navigator.serviceWorker.getRegistration()).update();
        });
        await tab.waitFor('the new build\'s worker to control the page', () => window.changed);
        // Once its activation is done.
        const names = await tab.eval(async () => {
          const { active } = await navigator.serviceWorker.getRegistration();
          for (let waited = 0; active.state !== 'activated' && waited < 60000; waited += 50) {
            await new Promise((resolve) => { setTimeout(resolve, 50); });
          }
          return caches.keys();
        });
        assert.equal(names.length, 1, `one cache: ${names}`);
        assert.match(names[0], /-next /, 'the new build\'s');
      } finally {
        await host.stop();
      }
    } finally {
      fs.rmSync(next, { recursive: true, force: true });
    }
  });

  return checks;
}
