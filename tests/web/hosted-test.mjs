// The hosted page as a static web server hands it out, from a sub-path
// (/tools/bias/) of a small server of the test's own (static-host.mjs):
// Chromium finds it installable, its icons are what the manifest and the
// page say they are, its service worker controls it after one reload and
// keeps all the page links, and with the server gone a reload still shows
// the prompt and computes a table.
//
//   hosted-test.mjs chromium|firefox HOSTED_DIR SINGLE_FILE_PAGE BANNER
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  WAIT, VOLTAGE_PROMPT, launch, checker, report, consoleText, waitForState, waitForText, load,
  expectedPolicy, policyOf,
} from './harness.mjs';
import { SUB_PATH, serve } from './static-host.mjs';

const [browserName, hostedDir, singlePage, bannerFile] = process.argv.slice(2);
const banner = fs.readFileSync(bannerFile, 'utf8');
// The program inside a page: its base64, the same in both pages.
const programOf = (html) => html.match(/<script type="application\/gzip;encoding=base64" id="program">\s*(\S+)\s*<\/script>/)[1];

// In the page: what each icon of the manifest and of the page's links is.
// An icon to use as it is has transparent corners; a tile (the maskable
// icon, the iPhone's) is opaque, and outside the circle of 40 % of its size
// that every mask keeps, it is the manifest's background colour only.
// (The page's policy lets it fetch nothing, so the test hands it the
// manifest.)
async function iconsSeen(manifest) {
  const manifestUrl = document.querySelector('link[rel=manifest]').href;
  const background = manifest.background_color.match(/[0-9a-f]{2}/g).map((hex) => parseInt(hex, 16));
  const describe = async (href, purpose, sizes) => {
    const name = new URL(href).pathname.split('/').pop();
    if (name.endsWith('.svg')) return `${name} ${purpose} ${sizes}`;
    const image = new Image();
    image.src = href;
    await image.decode();
    const size = image.naturalWidth;
    const canvas = new OffscreenCanvas(size, image.naturalHeight);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, size, image.naturalHeight).data;
    let said = `${name} ${purpose} ${size}x${image.naturalHeight}`;
    if (sizes !== undefined && sizes !== `${size}x${image.naturalHeight}`) said += ` (said ${sizes})`;
    if (purpose === 'icon') return said;
    const alpha = (x, y) => data[(y * size + x) * 4 + 3];
    if (purpose === 'any') {
      const last = size - 1;
      const clear = [alpha(0, 0), alpha(last, 0), alpha(0, last), alpha(last, last)].every((a) => a === 0);
      return `${said} corners ${clear ? 'transparent' : 'not transparent'}`;
    }
    let opaque = true;
    let outside = 0;
    let inside = 0;
    for (let y = 0; y < size; ++y) {
      for (let x = 0; x < size; ++x) {
        const at = (y * size + x) * 4;
        opaque &&= data[at + 3] === 255;
        const paper = background.every((value, channel) => data[at + channel] === value);
        if (Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > 0.4 * size) outside += !paper;
        else inside += !paper;
      }
    }
    return `${said} ${opaque ? 'opaque' : 'not opaque'}, drawn ${
      outside === 0 && inside > 0 ? 'only within 40 %' : `${outside} px outside 40 %, ${inside} px inside`}`;
  };
  const seen = [];
  for (const icon of manifest.icons) {
    seen.push(await describe(new URL(icon.src, manifestUrl).href, icon.purpose, icon.sizes));
  }
  const touch = document.querySelector('link[rel=apple-touch-icon]');
  seen.push(await describe(touch.href, 'apple-touch-icon', '180x180'));
  for (const link of document.querySelectorAll('link[rel=icon]')) {
    seen.push(await describe(link.href, 'icon', link.sizes.value || 'any'));
  }
  return seen;
}

async function main() {
  const html = fs.readFileSync(path.join(hostedDir, 'index.html'), 'utf8');
  const size = Buffer.byteLength(html);
  // As it is, so that a host that does not compress it transfers no more.
  assert.ok(size <= 120000, `the page is at most 120,000 bytes (${size} bytes)`);
  assert.equal(policyOf(html), expectedPolicy(html, true), 'the Content-Security-Policy, exactly');
  assert.equal(programOf(html), programOf(fs.readFileSync(singlePage, 'utf8')), 'the same program');
  assert.deepEqual(fs.readdirSync(hostedDir).sort(),
    ['apple-touch-icon.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'icon.svg',
      'index.html', 'manifest.webmanifest', 'service-worker.js']);

  const { url, served, stop } = await serve(hostedDir);
  const browser = await launch(browserName);
  const { check, results } = checker(browser);
  let stopped = false;
  try {
    await check('its icons: of the sizes given, the tiles opaque, the maskable drawing inside the safe zone', async (tab) => {
      await load(tab, url);
      const manifest = JSON.parse(fs.readFileSync(path.join(hostedDir, 'manifest.webmanifest'), 'utf8'));
      assert.deepEqual(await tab.evaluate(iconsSeen, manifest), [
        'icon-192.png any 192x192 corners transparent',
        'icon-512.png any 512x512 corners transparent',
        'icon-maskable-512.png maskable 512x512 opaque, drawn only within 40 %',
        'apple-touch-icon.png apple-touch-icon 180x180 opaque, drawn only within 40 %',
        'icon.svg icon any',
        'icon-192.png icon 192x192',
      ]);
    });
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
      const missing = await tab.evaluate(async () => {
        const cache = await caches.open((await caches.keys())[0]);
        const manifest = document.querySelector('link[rel=manifest]').href;
        const icons = (await (await cache.match(manifest)).json()).icons
          .map((icon) => new URL(icon.src, manifest).href);
        const linked = [...document.querySelectorAll('link[href]')].map((link) => link.href);
        const kept = await Promise.all([...linked, ...icons].map(async (file) => [file, await cache.match(file)]));
        return kept.filter(([, answer]) => answer?.status !== 200).map(([file]) => file);
      });
      assert.deepEqual(missing, [], 'the worker keeps every file the page and its manifest link');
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
