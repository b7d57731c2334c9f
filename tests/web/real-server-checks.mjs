// The hosted page from servers as they are set up in the field: Debian's
// own nginx (nginx-host.mjs) and the tests' server (static-host.mjs) with
// the one Last-Modified it gives every file. Checks in the shape of
// checks.mjs' ({ name, run(tab), needs, allow }).
//
// Two releases of one commit (./make-release stamps every file with the
// commit's time) have the same time stamps, and the same sizes where only
// same-length texts differ: a host's validators (nginx's ETag of time stamp
// and size, Last-Modified) cannot tell the two apart, and answer 304 to a
// request for the next release that carries the first one's.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { consoleText, finish, load, typeKeys, untilOnlyCache } from './page-actions.mjs';
import { scratch } from './harness.mjs';
import { serveWithNginx } from './nginx-host.mjs';
import { SUB_PATH, serveFolder } from './static-host.mjs';
import { VOLTAGE_PROMPT, typedSession } from './typed-session.mjs';

// The release a hosted folder is, as its page's heading says it.
const releaseOf = (folder) => fs.readFileSync(path.join(folder, 'index.html'), 'utf8')
  .match(/<h1>VALTHORNIQUEMAR ([^<]+)<\/h1>/)[1];
// The name of a hosted folder's cache when it is served at url.
const cacheOf = (folder, url) => `${fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8')
  .match(/const BUILD = '([^']+)'/)[1]} ${url}`;
const shown = (tab) => tab.eval(() => document.querySelector('h1').textContent.replace('VALTHORNIQUEMAR ', ''));

// Copies of the folders, every file stamped with one time, as ./make-release
// stamps a release's with its commit's.
function stampedCopies(folders) {
  const stamp = new Date(Math.floor(Date.now() / 86400000 - 30) * 86400000);
  return folders.map((folder) => {
    const copy = fs.mkdtempSync(path.join(scratch, `${path.basename(folder)}-`));
    for (const name of fs.readdirSync(folder)) {
      fs.copyFileSync(path.join(folder, name), path.join(copy, name));
      fs.utimesSync(path.join(copy, name), stamp, stamp);
    }
    return copy;
  });
}

// The page at url once its worker controls it.
async function installed(tab, url) {
  await load(tab, url);
  await tab.eval(async () => { await navigator.serviceWorker.ready; });
  await load(tab, url);
  assert.ok(await tab.eval(() => navigator.serviceWorker.controller !== null), 'a service worker controls the page');
}

export function realServerChecks(ctx) {
  const { hosted, banner, read } = ctx;
  const session = (typed) => typedSession(typed, banner, read('table_450_25.out'), read('pause_posix.txt')).session;
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, allow: ['http://127.0.0.1:'], ...options });

  // Each host: start(folder) serves it from SUB_PATH, serve(other) puts
  // another folder in its place (its files as they are stamped).
  const hosts = {
    "Debian's nginx": async (folder) => serveWithNginx(folder),
    "the tests' server": async (folder) => {
      const host = await serveFolder(folder, SUB_PATH, {});
      return Object.assign(host, { serve: (other) => { host.folders[SUB_PATH] = other; } });
    },
  };

  for (const [hostName, start] of Object.entries(hosts)) {
    check(`the next release reaches an installed copy from ${hostName} within two reloads, its files of the same time stamps and sizes as the first's; offline too`, async (tab) => {
      assert.ok(ctx.hostedNext, 'the next release is built (--next, VALTHORNIQUEMAR_NEXT_RELEASE=ON)');
      const [first, next] = stampedCopies([hosted, ctx.hostedNext]);
      const [release, nextRelease] = [releaseOf(first), releaseOf(next)];
      assert.notEqual(release, nextRelease);
      // Else the validators would differ and this would show nothing.
      const sizes = (folder) => fs.readdirSync(folder).sort().map((name) => `${name} ${fs.statSync(path.join(folder, name)).size}`);
      assert.deepEqual(sizes(next), sizes(first), 'each file of the next release the size of the first\'s');
      const host = await start(first);
      const nextCache = cacheOf(next, host.url);
      const reloads = [];
      try {
        await installed(tab, host.url);
        assert.equal(await shown(tab), release);
        host.serve(next);
        while (reloads.length < 2) {
          await load(tab, host.url);
          reloads.push(await shown(tab));
          if (reloads.at(-1) === nextRelease) break;
          // Once the next release's cache is the only one, its worker has
          // taken over.
          await untilOnlyCache(tab, nextCache);
        }
        // What the server answered for the worker's script.
        if (host.answered) {
          ctx.note(`${hostName} answered ${host.answered().filter((r) => r.includes('service-worker.js')).join(', ')}`);
        }
      } finally {
        await host.stop();
      }
      ctx.note(`${hostName}: ${reloads.map((r, i) => `reload ${i + 1} showed ${r}`).join(', ')}`);
      assert.equal(reloads.at(-1), nextRelease, `the next release within two reloads (${reloads})`);
      await assert.rejects(fetch(host.url), 'the server is gone');
      await load(tab, host.url);
      assert.equal(await shown(tab), nextRelease, 'the next release, offline');
      assert.deepEqual(await tab.eval(() => caches.keys()), [nextCache], 'no cache of the old release');
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await consoleText(tab), session('450 25\n'));
    });
  }

  // A home screen's link may carry a query (?source=homescreen): offline,
  // the worker answers it with the page all the same.
  check(`offline, ${SUB_PATH}?source=homescreen is the page from the worker's cache`, async (tab) => {
    const host = await serveFolder(hosted, SUB_PATH);
    try {
      await installed(tab, host.url);
    } finally {
      await host.stop();
    }
    await assert.rejects(fetch(host.url), 'the server is gone');
    await load(tab, `${host.url}?source=homescreen`);
    assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
    await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), session('450 25\n'));
  });

  return checks;
}
