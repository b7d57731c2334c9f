// The hosted page as a static web server hands it out, from a sub-path
// (/tools/bias/) of a small server of the test's own on 127.0.0.1 (a secure
// context, as HTTPS is): Chromium finds it installable, its service worker
// controls it after one reload, and with the server gone a reload still
// shows the prompt and computes a table.
//
//   hosted-test.mjs chromium|firefox HOSTED_DIR SINGLE_FILE_PAGE BANNER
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

const [browserName, hostedDir, singlePage, bannerFile] = process.argv.slice(2);
const banner = fs.readFileSync(bannerFile, 'utf8');
const SUB_PATH = '/tools/bias/';
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// A static server of the folder under SUB_PATH; the folder's URL gives its
// index.html. Everything else is 404. It records what it served.
function serve(folder) {
  const served = [];
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    served.push(pathname);
    const name = pathname === SUB_PATH ? 'index.html' : pathname.slice(SUB_PATH.length);
    const file = path.join(folder, name);
    if (!pathname.startsWith(SUB_PATH) || name.includes('/') || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] ?? 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}${SUB_PATH}`;
      const stop = () => new Promise((done) => {
        server.closeAllConnections();
        server.close(done);
      });
      resolve({ url, served, stop });
    });
  });
}

// The program inside a page: its base64, the same in both pages.
const programOf = (html) => html.match(/<script type="application\/gzip;base64" id="program">\s*(\S+)\s*<\/script>/)[1];

async function main() {
  const html = fs.readFileSync(path.join(hostedDir, 'index.html'), 'utf8');
  const size = Buffer.byteLength(html);
  // Served as it is, so also what the page transfers.
  assert.ok(size <= 120000, `the page is at most 120,000 bytes (${size} bytes)`);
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
  } finally {
    if (!stopped) await stop();
    await browser.close();
  }
  results.push(`   (served: ${[...new Set(served)].join(' ')})`);
  report(results);
}

await main();
