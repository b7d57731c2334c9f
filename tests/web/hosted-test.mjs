// The hosted page as a static web server hands it out, from a sub-path
// (/tools/bias/) of a small server of the test's own on 127.0.0.1 (a secure
// context, as HTTPS is): Chromium finds it installable, its service worker
// controls it after one reload, and with the server gone a reload still
// shows the prompt and computes a table.
//
// Then the next release: the same folder built as the next version
// (NEXT_DIR), served in its place once the first one's worker controls the
// page, by a server that sends the caching headers of common hosts. The
// page shows the next release within two reloads, and offline after that,
// with no cache of the first one left.
//
//   hosted-test.mjs chromium|firefox HOSTED_DIR SINGLE_FILE_PAGE BANNER NEXT_DIR
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {
  WAIT, VOLTAGE_PROMPT, launch, checker, report, consoleText, waitForState, waitForText, load,
  expectedPolicy, policyOf,
} from './harness.mjs';

const [browserName, hostedDir, singlePage, bannerFile, nextDir] = process.argv.slice(2);
const banner = fs.readFileSync(bannerFile, 'utf8');
const SUB_PATH = '/tools/bias/';
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// What hosts send with a file: the day it was last changed, alone or with
// a Cache-Control; a request that has it already (If-Modified-Since) gets
// 304, as from any static server.
const CACHING = {
  'Last-Modified only': {},
  'Cache-Control: max-age=600': { 'Cache-Control': 'max-age=600' },
  'Cache-Control: no-cache': { 'Cache-Control': 'no-cache' },
};

// A static server under SUB_PATH of the folder that server.folder names
// (switched as a host's files are replaced), every file of it as changed at
// server.changed; the folder's URL gives its index.html. Everything else is
// 404. It records what it served.
function serve(folder, caching = {}) {
  const served = [];
  const host = { folder, changed: new Date(Date.now() - 30 * 86400000) };
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    served.push(pathname);
    const name = pathname === SUB_PATH ? 'index.html' : pathname.slice(SUB_PATH.length);
    const file = path.join(host.folder, name);
    if (!pathname.startsWith(SUB_PATH) || name.includes('/') || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const changed = new Date(Math.floor(host.changed.getTime() / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] ?? '');
    const headers = { 'Last-Modified': changed.toUTCString(), ...caching };
    if (since >= changed.getTime()) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, {
      ...headers, 'Content-Type': TYPES[path.extname(name)] ?? 'application/octet-stream',
    });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}${SUB_PATH}`;
      const stop = () => new Promise((done) => {
        server.closeAllConnections();
        server.close(done);
      });
      resolve(Object.assign(host, { url, served, stop }));
    });
  });
}

// The program inside a page: its base64, the same in both pages.
const programOf = (html) => html.match(/<script type="application\/gzip;base64" id="program">\s*(\S+)\s*<\/script>/)[1];

// A hosted folder's release, as its page's heading says it, and the name of
// its worker's cache in the folder at url.
const releaseOf = (folder) => fs.readFileSync(path.join(folder, 'index.html'), 'utf8')
  .match(/<h1>VALTHORNIQUEMAR ([^<]+)<\/h1>/)[1];
const cacheOf = (folder, url) => `${fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8')
  .match(/const BUILD = '([^']+)'/)[1]} ${url}`;
const shownRelease = (tab) => tab.$eval('h1', (h1) => h1.textContent.replace('VALTHORNIQUEMAR ', ''));
const cacheNames = (tab) => tab.evaluate(() => caches.keys());

// Reloads until the console waits for the voltage again.
async function reload(tab) {
  await tab.reload();
  await waitForState(tab, 'reading');
}

async function main() {
  const html = fs.readFileSync(path.join(hostedDir, 'index.html'), 'utf8');
  const size = Buffer.byteLength(html);
  assert.ok(size <= 512 * 1024, `the page is at most 512 KiB (${size} bytes)`);
  assert.equal(policyOf(html), expectedPolicy(html, true), 'the Content-Security-Policy, exactly');
  assert.equal(programOf(html), programOf(fs.readFileSync(singlePage, 'utf8')), 'the same program');
  assert.deepEqual(fs.readdirSync(hostedDir).sort(),
    ['icon-192.png', 'icon-512.png', 'index.html', 'manifest.webmanifest', 'service-worker.js']);
  const manifest = JSON.parse(fs.readFileSync(path.join(hostedDir, 'manifest.webmanifest'), 'utf8'));
  for (const size of [192, 512]) {
    const png = fs.readFileSync(path.join(hostedDir, `icon-${size}.png`));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], `icon-${size}.png`);
    assert.ok(manifest.icons.some((i) => i.src === `icon-${size}.png` && i.sizes === `${size}x${size}`));
  }

  const { url, served, stop } = await serve(hostedDir);
  const browser = await launch(browserName);
  const { check, results } = checker(browser);
  let stopped = false;
  try {
    await check(`served from ${SUB_PATH}: kept by its service worker, working with the server gone`, async (tab) => {
      await load(tab, url);
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT);
      if (browserName === 'chromium') {
        const cdp = await tab.createCDPSession();
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'installable');
        const { errors, url: manifestUrl } = await cdp.send('Page.getAppManifest');
        assert.deepEqual(errors, [], 'the manifest parses');
        assert.equal(manifestUrl, `${url}manifest.webmanifest`);
      }
      const scope = await tab.evaluate(async () => (await navigator.serviceWorker.ready).scope);
      assert.equal(scope, url, 'the worker\'s scope is the page\'s folder');
      await tab.reload();
      await waitForState(tab, 'reading');
      assert.equal(await tab.evaluate(() => navigator.serviceWorker.controller?.state), 'activated',
        'a service worker controls the page after one reload');
      await stop();
      stopped = true;
      // The server is really gone: the page has nothing but its worker now.
      await assert.rejects(fetch(url), 'the server no longer answers');
      await tab.reload();
      await waitForState(tab, 'reading');
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
      await tab.keyboard.type('450 25');
      await tab.keyboard.press('Enter');
      await waitForText(tab, 'Max. Plate Current (mA): 55.5556\n');
      await waitForState(tab, 'key');
      const outside = served.filter((p) => !p.startsWith(SUB_PATH));
      assert.deepEqual(outside, [], 'nothing asked for outside the page\'s folder');
    });

    // Each host on a port of its own: an origin of its own, with a worker
    // and caches of its own; the browser's HTTP cache holds what it sent.
    for (const [name, caching] of Object.entries(CACHING)) {
      await check(`the next release reaches an installed copy, ${name}`, async (tab) => {
        assert.ok(nextDir, 'the next release is built (VALTHORNIQUEMAR_NEXT_RELEASE=ON)');
        const [release, next] = [releaseOf(hostedDir), releaseOf(nextDir)];
        assert.notEqual(release, next);
        const host = await serve(hostedDir, caching);
        try {
          await load(tab, host.url);
          await tab.evaluate(() => navigator.serviceWorker.ready);
          await reload(tab);
          assert.ok(await tab.evaluate(() => navigator.serviceWorker.controller !== null),
            'a service worker controls the page');
          assert.equal(await shownRelease(tab), release);
          // The host's files replaced by the next release's, changed now.
          Object.assign(host, { folder: nextDir, changed: new Date() });
          const shown = [];
          for (let reloads = 1; reloads <= 2; ++reloads) {
            await reload(tab);
            shown.push(await shownRelease(tab));
            if (shown.at(-1) === next) break;
            // The reload had the browser look for a new worker: it has
            // installed it and taken over once the next release's cache is
            // the only one.
            await tab.waitForFunction(async (wanted) => {
              const names = await caches.keys();
              return names.length === 1 && names[0] === wanted;
            }, WAIT, cacheOf(nextDir, host.url)).catch(() => {});
          }
          results.push(`   (${name}: after reload ${shown.map((r, i) => `${i + 1} ${r}`).join(', reload ')})`);
          assert.equal(shown.at(-1), next, `the next release within two reloads (${shown})`);
        } finally {
          await host.stop();
        }
        await assert.rejects(fetch(host.url), 'the server no longer answers');
        await reload(tab);
        assert.equal(await shownRelease(tab), next, 'the next release, offline');
        assert.equal(await tab.title(), `VALTHORNIQUEMAR ${next}: bias table for output tubes`);
        assert.deepEqual(await cacheNames(tab), [cacheOf(nextDir, host.url)],
          'the next release\'s cache alone');
        assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
        await tab.keyboard.type('640 81');
        await tab.keyboard.press('Enter');
        await waitForText(tab, 'Max. Plate Current (mA): 126.562\n');
      });
    }
  } finally {
    if (!stopped) await stop();
    await browser.close();
  }
  results.push(`   (served: ${[...new Set(served)].join(' ')})`);
  report(results);
}

await main();
