// The hosted page: its folder, its worker's cache, installable, kept by its
// service worker and working offline, two copies on one host. Checks of the
// hosted suite (see checks.mjs).

import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { toBase93 } from '../../web/base93.js';
import { expectedPolicy, policyOf, scratch } from './harness.mjs';
import { consoleText, finish, hostedContext, load, typeKeys } from './page-actions.mjs';
import { SUB_PATH, serveFolder, serveFolders } from './static-host.mjs';
import { VOLTAGE_PROMPT } from './typed-session.mjs';

export function hostedPageChecks(ctx) {
  const { hosted, banner, session, programOf, checks, check } = hostedContext(ctx);

  check('the hosted folder: its files, its exact policy, the same program', () => {
    const html = fs.readFileSync(path.join(hosted, 'index.html'), 'utf8');
    const size = Buffer.byteLength(html);
    // As it is, so that a host that does not compress it transfers no more.
    assert.ok(size <= 160000, `the page is at most 160,000 bytes (${size} bytes)`);
    assert.equal(policyOf(html), expectedPolicy(html, true), 'the Content-Security-Policy, exactly');
    // Its program beside it, fetched: the single page's, as that holds it.
    assert.doesNotMatch(html, /id="program"/, 'the hosted page holds no program of its own');
    assert.equal(toBase93(fs.readFileSync(path.join(hosted, 'valthorniquemar-wasm.bin'))),
      programOf(fs.readFileSync(ctx.page, 'utf8')), 'the same program');
    // (And for each other language its manifest and its texts: languages-checks.mjs.)
    assert.deepEqual(fs.readdirSync(hosted)
      .filter((name) => !/^(manifest-.+\.webmanifest|messages-.+\.json)$/.test(name)).sort(),
      ['apple-touch-icon.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'icon.svg',
        'index.html', 'manifest.webmanifest', 'service-worker.js', 'valthorniquemar-wasm.bin']);
  }, { browserless: true });

  // The cache's name changes with every file the worker keeps: so a
  // changed page, manifest or icon reaches an installed copy.
  check('the worker\'s cache is named after the build and every file it keeps', () => {
    const worker = fs.readFileSync(path.join(hosted, 'service-worker.js'), 'utf8');
    // The list as the worker makes it, an array of this realm.
    const files = Array.from(vm.runInNewContext(worker.match(/const FILES = (\[.*\]);/)[1]))
      .filter((name) => name !== './');
    const hash = (data) => crypto.createHash('sha256').update(data).digest('hex');
    const digest = hash(files.map((name) => `${hash(fs.readFileSync(path.join(hosted, name)))}\n`).join(''));
    assert.deepEqual(files.sort(), fs.readdirSync(hosted).filter((name) => name !== 'service-worker.js').sort(),
      'the worker keeps every file of the folder');
    assert.match(worker, new RegExp(`const BUILD = 'valthorniquemar-[^']*-${digest.slice(0, 16)}';`));
  }, { browserless: true });

  check(`served from ${SUB_PATH}: installable, its manifest parsed`, async (tab) => {
    const host = await serveFolder(hosted, SUB_PATH);
    try {
      await load(tab, host.url);
      const { installabilityErrors, errors, url } = await tab.installability();
      assert.deepEqual(installabilityErrors, [], 'installable');
      assert.deepEqual(errors, [], 'the manifest parses');
      assert.equal(url, `${host.url}manifest.webmanifest`);
    } finally {
      await host.stop();
    }
  }, { needs: ['app manifest'] });

  check(`served from ${SUB_PATH}: kept by its service worker, working with the server gone`, async (tab) => {
    const host = await serveFolder(hosted, SUB_PATH);
    const own = host.url;
    try {
      await load(tab, own);
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT);
      assert.equal(await tab.eval(async () => (await navigator.serviceWorker.ready).scope), own,
        'the worker\'s scope is the page\'s folder');
      await load(tab, own);
      assert.equal(await tab.eval(() => navigator.serviceWorker.controller?.scriptURL),
        `${own}service-worker.js`, 'a service worker controls the page after a reload');
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await consoleText(tab), session('450 25\n'));
    } finally {
      await host.stop();
    }
    assert.deepEqual(host.requests.filter((p) => !p.startsWith(SUB_PATH) && p !== '/favicon.ico'), [],
      'nothing asked for outside the page\'s folder');
    await assert.rejects(fetch(own), 'the server is gone');
    await load(tab, own);
    assert.ok(await tab.eval(() => navigator.serviceWorker.controller !== null), 'the worker, offline');
    assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
    await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), session('450\n25\n'));
    // What a phone keeps on its home screen is in the worker's cache as
    // well: the manifest and the icons it and the page name.
    const kept = await tab.eval(async () => {
      const [name, ...others] = await caches.keys();
      const cache = await caches.open(name);
      const manifest = await (await cache.match(document.querySelector('link[rel=manifest]').href)).json();
      const icons = [...manifest.icons.map((icon) => new URL(icon.src, location.href).href),
        document.querySelector('link[rel=apple-touch-icon]').href];
      const answers = await Promise.all(icons.map((icon) => cache.match(icon)));
      return [others.length, manifest.start_url, manifest.scope,
        ...answers.map((answer) => `${answer?.status} ${answer?.headers.get('content-type')}`)];
    });
    assert.deepEqual(kept, [0, './', './', ...Array(4).fill('200 image/png')]);
    const missing = await tab.eval(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      const manifest = document.querySelector('link[rel=manifest]').href;
      const icons = (await (await cache.match(manifest)).json()).icons
        .map((icon) => new URL(icon.src, manifest).href);
      const linked = [...document.querySelectorAll('link[href]')].map((link) => link.href);
      const kept = await Promise.all([...linked, ...icons].map(async (file) => [file, await cache.match(file)]));
      return kept.filter(([, answer]) => answer?.status !== 200).map(([file]) => file);
    });
    assert.deepEqual(missing, [], 'the worker keeps every file the page and its manifest link');
  });

  // A host that lacks the page's texts (a folder copied in part): the page
  // says why it cannot start, in the words of the browser's error, rather
  // than nothing.
  check('the hosted page without its texts says why it did not start', async (tab) => {
    const folder = fs.mkdtempSync(path.join(scratch, 'hosted-no-texts-'));
    try {
      for (const name of fs.readdirSync(hosted)) {
        if (!name.startsWith('messages-') && name !== 'service-worker.js') {
          fs.copyFileSync(path.join(hosted, name), path.join(folder, name));
        }
      }
      const host = await serveFolder(folder, SUB_PATH);
      try {
        await tab.goto(host.url);
        await tab.waitFor('the page to say it did not start', () =>
          document.getElementById('ending')?.hidden === false);
        const said = await tab.eval(() => document.getElementById('ending').textContent);
        assert.match(said, /messages-en\.json: 404/, `what the page says: ${said}`);
        // (The browser reports the answers 404 it was given.)
        await tab.clearProblems();
      } finally {
        await host.stop();
      }
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  // Two copies of the page on one host: each keeps its own offline copy.
  check('two folders on one host keep a cache each', async (tab) => {
    const host = await serveFolders({ '/tools/bias/': hosted, '/other/bias/': hosted });
    try {
      for (const folder of ['/tools/bias/', '/other/bias/']) {
        await load(tab, host.origin + folder);
        await tab.eval(async () => {
          const registration = await navigator.serviceWorker.ready;
          const worker = registration.active;
          if (worker.state !== 'activated') {
            await new Promise((resolve) => worker.addEventListener('statechange', () => {
              if (worker.state === 'activated') resolve();
            }));
          }
        });
      }
      const names = (await tab.eval(() => caches.keys())).map((name) => name.split(' ')[1]).sort();
      assert.deepEqual(names, [`${host.origin}/other/bias/`, `${host.origin}/tools/bias/`]);
    } finally {
      await host.stop();
    }
  });

  return checks;
}
