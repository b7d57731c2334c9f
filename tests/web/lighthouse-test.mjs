// The hosted page by Lighthouse (mobile: a phone's screen, slow 4G and a
// 4x slower processor, simulated), served with gzip from a sub-path of the
// test's own server (static-host.mjs), in Debian's chromium: performance,
// accessibility and best practices 100, no layout shift at all (cumulative
// layout shift 0), every search-engine audit passed, and the page's bytes
// on the wire within PAGE_BYTES. Lighthouse asks for robots.txt from within
// the page; the hosted page's policy lets it (connect-src 'self', for the
// page's texts), and the test's server has none, so that audit does not
// apply: the test asserts that the server was asked. (A host's robots.txt
// is the host's, not the page's; a crawler fetches it outside any page.) The
// performance score and the first contentful paint move with the machine's
// load: on a busy machine, run this test alone before judging a failure.
// Nothing is asked of any host but the test's own server: chromium resolves
// no name, and every request Lighthouse saw went there.
//
//   lighthouse-test.mjs HOSTED_DIR OUT_DIR
//
// Writes Lighthouse's report to OUT_DIR/lighthouse.json and the figures to
// OUT_DIR/lighthouse.txt.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import lighthouse from 'lighthouse';
import { launch } from './harness.mjs';
import { SUB_PATH, serveFolder } from './static-host.mjs';

const [hostedDir, outDir] = process.argv.slice(2);

// Everything the page transfers when it loads, compressed as served.
const PAGE_BYTES = 150000;

const { url, requests: served, stop } = await serveFolder(hostedDir, SUB_PATH);
// No name resolves: whatever the browser might ask of the Internet fails
// at once, on this machine.
const browser = await launch('chromium', ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1']);
let result;
try {
  const port = Number(new URL(browser.wsEndpoint()).port);
  // Lighthouse 12's own settings: its four categories, mobile.
  result = await lighthouse(url, { port, output: 'json', logLevel: 'error' });
} finally {
  await browser.disconnect();
  await browser.close();
  await stop();
}
const { lhr } = result;
fs.writeFileSync(path.join(outDir, 'lighthouse.json'), result.report);
if (lhr.runtimeError) assert.fail(`Lighthouse: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);

const score = (category) => Math.round(lhr.categories[category].score * 100);
const audit = (id) => lhr.audits[id];
const bytes = audit('total-byte-weight').numericValue;
const requests = audit('network-requests').details.items;
const figures = [
  `Lighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}, ${url}`,
  `performance ${score('performance')}`,
  `first contentful paint ${(audit('first-contentful-paint').numericValue / 1000).toFixed(2)} s (goal at most 1.0 s)`,
  `cumulative layout shift ${audit('cumulative-layout-shift').numericValue}`,
  `accessibility ${score('accessibility')}`,
  `best practices ${score('best-practices')}`,
  `SEO ${score('seo')}`,
  `bytes transferred ${bytes} (at most ${PAGE_BYTES}), in ${requests.length} requests: ${
    requests.map((r) => `${new URL(r.url).pathname} ${r.transferSize}`).join(', ')}`,
];
fs.writeFileSync(path.join(outDir, 'lighthouse.txt'), `${figures.join('\n')}\n`);
console.log(figures.join('\n'));

// Each failed audit of a category, with what Lighthouse says of it.
const failed = (category, skip = new Set()) => lhr.categories[category].auditRefs
  .filter((ref) => !skip.has(ref.id))
  .map((ref) => audit(ref.id))
  .filter((a) => a.scoreDisplayMode === 'binary' || a.scoreDisplayMode === 'numeric')
  .filter((a) => a.score !== 1)
  .map((a) => `${a.id}: ${a.title} (${a.score})`);

const outcomes = [];
const expect = (name, body) => {
  try {
    body();
    outcomes.push(`ok ${name}`);
  } catch (error) {
    outcomes.push(`FAILED ${name}: ${error.message}`);
  }
};
expect('performance 100', () => assert.equal(score('performance'), 100,
  `${failed('performance').join(', ')} (a busy machine slows the page: run this test alone)`));
expect('no layout shift (cumulative layout shift 0)',
  () => assert.equal(audit('cumulative-layout-shift').numericValue, 0));
expect('accessibility 100', () => assert.deepEqual(failed('accessibility'), []));
expect('best practices 100', () => assert.deepEqual(failed('best-practices'), []));
expect('every search-engine audit', () => assert.deepEqual(failed('seo'), []));
expect('robots.txt: asked of the server, which has none, so the audit does not apply', () => {
  assert.ok(served.includes('/robots.txt'), 'the server was asked for /robots.txt');
  assert.equal(audit('robots-txt').scoreDisplayMode, 'notApplicable');
});
expect(`at most ${PAGE_BYTES} bytes transferred`, () => assert.ok(bytes <= PAGE_BYTES, `${bytes} bytes`));
expect('nothing asked of any host but the test\'s server', () => {
  const origin = new URL(url).origin;
  assert.deepEqual(requests.map((r) => r.url).filter((u) => !u.startsWith(`${origin}/`)), []);
  assert.ok(served.includes(SUB_PATH), 'the page came from the server');
});
console.log(outcomes.join('\n'));
if (outcomes.some((o) => o.startsWith('FAILED'))) process.exitCode = 1;
