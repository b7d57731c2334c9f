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
// performance score and the first contentful paint (at most 1.0 s) are
// those of the best of up to five runs; they still move with the machine's
// load: on a busy machine, run this test alone before judging a failure.
// Nothing is asked of any host but the test's own server: chromium resolves
// no name, and every request Lighthouse saw went there.
//
//   lighthouse-test.mjs HOSTED_DIR OUT_DIR
//
// Writes Lighthouse's report of the median run to OUT_DIR/lighthouse.json
// and the figures of every run to OUT_DIR/lighthouse.txt.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import lighthouse from 'lighthouse';
import { computeMedianRun } from 'lighthouse/core/lib/median-run.js';
import { launch } from './harness.mjs';
import { SUB_PATH, serveFolder } from './static-host.mjs';

const [hostedDir, outDir] = process.argv.slice(2);

// Everything the page transfers when it loads, compressed as served.
const PAGE_BYTES = 160000;

// Lighthouse's figures of one load move with whatever else the machine
// does, most on a machine of few cores. As Lighthouse's own guide to
// variability advises, the page may be loaded several times, each in a
// browser of its own with a fresh profile: until a run's performance and
// first contentful paint are within their bounds, at most RUNS times. What
// moves with time is so judged by the best run, as Lighthouse CI judges a
// minimum score by default: whatever else the machine does can only slow a
// load, never speed it, so the fastest run is the nearest to the page's own
// cost, and a page that has grown slower fails in every run. What does not
// move with time (layout shift, accessibility, best practices, search
// engines, bytes, hosts) is judged in every run. The report kept is the
// median run's (Lighthouse's own choice of it: the run nearest the median
// first contentful paint and time to interactive), and the figures of
// every run are printed.
const RUNS = 5;
const PERFORMANCE = 100;
const FIRST_PAINT_MS = 1000;

const scoreOf = (report, category) => Math.round(report.categories[category].score * 100);
const firstPaint = (report) => report.audits['first-contentful-paint'].numericValue;
const fastEnough = (report) => scoreOf(report, 'performance') >= PERFORMANCE
  && firstPaint(report) <= FIRST_PAINT_MS;
const firstPaintBound = `${(FIRST_PAINT_MS / 1000).toFixed(1)} s`;

const { url, requests: served, stop } = await serveFolder(hostedDir, SUB_PATH);
const runs = [];
try {
  for (let run = 0; run < RUNS; ++run) {
    // No name resolves: whatever the browser might ask of the Internet
    // fails at once, on this machine.
    const browser = await launch('chromium', ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1']);
    try {
      const port = Number(new URL(browser.wsEndpoint()).port);
      // Lighthouse 12's own settings: its four categories, mobile.
      const result = await lighthouse(url, { port, output: 'json', logLevel: 'error' });
      if (result.lhr.runtimeError) {
        assert.fail(`Lighthouse: ${result.lhr.runtimeError.code} ${result.lhr.runtimeError.message}`);
      }
      runs.push(result);
    } finally {
      await browser.disconnect();
      await browser.close();
    }
    if (fastEnough(runs.at(-1).lhr)) break;
  }
} finally {
  await stop();
}
const median = computeMedianRun(runs.map((r) => r.lhr));
const result = runs.find((r) => r.lhr === median);
const { lhr } = result;
fs.writeFileSync(path.join(outDir, 'lighthouse.json'), result.report);

const performances = runs.map((r) => scoreOf(r.lhr, 'performance'));
const paints = runs.map((r) => firstPaint(r.lhr));
const middle = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const half = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
};
const seconds = (report, id) => (report.audits[id].numericValue / 1000).toFixed(2);
const score = (category) => scoreOf(lhr, category);
const audit = (id) => lhr.audits[id];
const bytes = audit('total-byte-weight').numericValue;
const requests = audit('network-requests').details.items;
const runFigures = (run, index) => [
  `run ${index + 1}${run === lhr ? ' (the median run)' : ''}: performance ${scoreOf(run, 'performance')}`,
  `first contentful paint ${seconds(run, 'first-contentful-paint')} s`,
  `time to interactive ${seconds(run, 'interactive')} s`,
  `total blocking time ${Math.round(run.audits['total-blocking-time'].numericValue)} ms`,
  `the machine's benchmark index ${Math.round(run.environment.benchmarkIndex)}`,
  ...run.runWarnings,
].join(', ');
const figures = [
  `Lighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}, ${url}`,
  ...runs.map(({ lhr: run }, index) => runFigures(run, index)),
  `performance: best ${Math.max(...performances)}, median ${middle(performances)}`,
  `first contentful paint: fastest ${(Math.min(...paints) / 1000).toFixed(2)} s (at most ${firstPaintBound}), `
    + `median ${(middle(paints) / 1000).toFixed(2)} s`,
  'the median run\'s figures:',
  `cumulative layout shift ${audit('cumulative-layout-shift').numericValue}`,
  `accessibility ${score('accessibility')}`,
  `best practices ${score('best-practices')}`,
  `SEO ${score('seo')}`,
  `bytes transferred ${bytes} (at most ${PAGE_BYTES}), in ${requests.length} requests: ${
    requests.map((r) => `${new URL(r.url).pathname} ${r.transferSize}`).join(', ')}`,
];
fs.writeFileSync(path.join(outDir, 'lighthouse.txt'), `${figures.join('\n')}\n`);
console.log(figures.join('\n'));

// Each failed audit of a category in a run, with what Lighthouse says of it.
const failed = (report, category) => report.categories[category].auditRefs
  .map((ref) => report.audits[ref.id])
  .filter((a) => a.scoreDisplayMode === 'binary' || a.scoreDisplayMode === 'numeric')
  .filter((a) => a.score !== 1)
  .map((a) => `${a.id}: ${a.title} (${a.score})`);
// What a check finds in each run, by run: [] when it finds nothing.
const inEveryRun = (find) => runs.map(({ lhr: run }, index) => [index + 1, find(run)])
  .filter(([, found]) => found.length > 0).map(([index, found]) => `run ${index}: ${found.join(', ')}`);

const outcomes = [];
const expect = (name, body) => {
  try {
    body();
    outcomes.push(`ok ${name}`);
  } catch (error) {
    outcomes.push(`FAILED ${name}: ${error.message}`);
  }
};
expect(`performance ${PERFORMANCE} and first contentful paint at most ${firstPaintBound} in one of at most ${RUNS} runs`,
  () => assert.ok(runs.some((r) => fastEnough(r.lhr)), `${inEveryRun((run) => failed(run, 'performance')).join('; ')}`
    + ' (a busy machine slows the page: run this test alone)'));
expect('no layout shift in any run (cumulative layout shift 0)', () => assert.deepEqual(inEveryRun(
  (run) => (run.audits['cumulative-layout-shift'].numericValue === 0 ? []
    : [`${run.audits['cumulative-layout-shift'].numericValue}`])), []));
expect('accessibility 100 in every run', () => assert.deepEqual(inEveryRun((run) => failed(run, 'accessibility')), []));
expect('best practices 100 in every run', () => assert.deepEqual(inEveryRun((run) => failed(run, 'best-practices')), []));
expect('every search-engine audit in every run', () => assert.deepEqual(inEveryRun((run) => failed(run, 'seo')), []));
expect('robots.txt: asked of the server, which has none, so the audit does not apply', () => {
  assert.ok(served.includes('/robots.txt'), 'the server was asked for /robots.txt');
  assert.deepEqual(inEveryRun((run) => (run.audits['robots-txt'].scoreDisplayMode === 'notApplicable' ? []
    : [run.audits['robots-txt'].scoreDisplayMode])), []);
});
expect(`at most ${PAGE_BYTES} bytes transferred in every run`, () => assert.deepEqual(inEveryRun((run) => {
  const weight = run.audits['total-byte-weight'].numericValue;
  return weight <= PAGE_BYTES ? [] : [`${weight} bytes`];
}), []));
expect('nothing asked of any host but the test\'s server', () => {
  const origin = new URL(url).origin;
  assert.deepEqual(inEveryRun((run) => run.audits['network-requests'].details.items.map((r) => r.url)
    .filter((u) => !u.startsWith(`${origin}/`))), []);
  assert.ok(served.includes(SUB_PATH), 'the page came from the server');
});
console.log(outcomes.join('\n'));
if (outcomes.some((o) => o.startsWith('FAILED'))) process.exitCode = 1;
