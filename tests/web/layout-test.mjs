// The page on phones and on the desk, in a real browser, opened from a file:
// the console's lines measured as the browser lays them out (a Range per
// text line; its client rects are its line boxes), the cursor's line on
// screen after every write and key, and axe-core's rules, light and dark.
//
//   layout-test.mjs chromium|firefox PAGE BANNER OUTPUT_DIR
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import {
  VOLTAGE_PROMPT, launch, copyPage, checker, report, consoleText, waitForState, load, frames,
} from './harness.mjs';

const [browserName, page, bannerFile, outputDir] = process.argv.slice(2);
const banner = fs.readFileSync(bannerFile, 'utf8');
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const IN_VIEW = { timeout: 10000 };

const phones = [
  { width: 320, height: 568, deviceScaleFactor: 2 },
  { width: 360, height: 640, deviceScaleFactor: 3 },
  { width: 390, height: 844, deviceScaleFactor: 3 },
  { width: 412, height: 915, deviceScaleFactor: 2.625 },
].map((v) => ({ ...v, isMobile: true, hasTouch: true, name: `phone ${v.width}x${v.height}` }));
// 1280x800 at 200 % zoom is 640x400 CSS px, two device pixels to each.
const desks = [
  { width: 1280, height: 800, deviceScaleFactor: 1, name: 'desk 1280x800' },
  { width: 640, height: 400, deviceScaleFactor: 2, name: 'desk 1280x800 at 200 %' },
];

// Each text line of the console and of the earlier runs above it, with the
// number of line boxes it takes on screen, and its width in columns (tabs to
// the next multiple of eight).
const measureLines = (tab) => tab.$$eval('#console, #earlier .run > pre', (logs) => {
  const lines = [];
  for (const log of logs) {
    const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      let start = 0;
      for (const line of node.data.split('\n')) {
        if (line !== '') {
          const range = document.createRange();
          range.setStart(node, start);
          range.setEnd(node, start + line.length);
          const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0)
            .map((r) => Math.round(r.top)));
          let columns = 0;
          for (const c of line) columns = c === '\t' ? (columns + 8) - (columns % 8) : columns + 1;
          lines.push({ line, columns, boxes: tops.size });
        }
        start += line.length + 1;
      }
    }
  }
  return lines;
});

// Whether the cursor's line (its box and the text on its line) or, once the
// program has ended, the line that offers to run it again lies wholly within
// the visual viewport.
function inView() {
  const log = document.getElementById('console');
  const viewport = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
  const top = viewport.offsetTop;
  const bottom = top + viewport.height;
  let rects;
  if (log.dataset.state === 'ended') {
    rects = [document.getElementById('again').getBoundingClientRect()];
  } else {
    const cursor = document.getElementById('cursor').getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(log);
    rects = [cursor, ...[...range.getClientRects()]
      .filter((r) => r.bottom > cursor.top && r.top < cursor.bottom)];
  }
  return rects.every((r) => r.top >= top - 0.5 && r.bottom <= bottom + 0.5);
}
const waitInView = (tab, when) => tab.waitForFunction(inView, IN_VIEW)
  .catch(() => assert.fail(`the cursor's line is not wholly on screen ${when}`));

async function typeInView(tab, text, when) {
  for (const key of text) {
    await tab.keyboard.type(key);
    await waitInView(tab, `${when}, after typing "${key}"`);
  }
}

const axeViolations = async (tab) => {
  await tab.evaluate(axeSource);
  return tab.evaluate(async () => {
    // Every rule, the best practices and the experimental ones included.
    const rules = Object.fromEntries(window.axe.getRules().map((r) => [r.ruleId, { enabled: true }]));
    const result = await window.axe.run(document, { rules, resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
};

async function main() {
  const url = copyPage(page);
  const browser = await launch(browserName);
  const { check, results } = checker(browser);
  fs.mkdirSync(outputDir, { recursive: true });
  try {
    for (const viewport of [...phones, ...desks]) {
      await check(`${viewport.name}: no line wraps, the cursor's line always on screen`, async (tab) => {
        await tab.setViewport(viewport);
        await load(tab, url);
        const fontSize = await tab.$eval('#console', (e) => parseFloat(getComputedStyle(e).fontSize));
        assert.ok(fontSize >= 11 && fontSize <= 16, `the console's text is ${fontSize}px`);
        await waitInView(tab, 'at the voltage prompt');
        if (viewport.width >= 360 && viewport.isMobile) {
          // The page says what it is, and the prompt is on the first screen.
          assert.equal(await tab.evaluate(() => scrollY), 0, 'the page is not scrolled');
          assert.ok(await tab.evaluate(() => document.querySelector('h1').getBoundingClientRect().top >= 0));
        }
        // The widest table lines there are: 40 columns.
        await typeInView(tab, '7', 'at the voltage prompt');
        await tab.keyboard.press('Enter');
        await waitForState(tab, 'reading');
        await waitInView(tab, 'at the dissipation prompt');
        await typeInView(tab, '0.0001', 'at the dissipation prompt');
        await tab.keyboard.press('Enter');
        await waitForState(tab, 'key');
        await waitInView(tab, 'at the pause');
        if (viewport.width === 360) {
          await tab.screenshot({ path: path.join(outputDir, `${browserName}-phone-pause.png`) });
        }
        await tab.keyboard.press('KeyQ');
        await waitForState(tab, 'ended');
        await waitInView(tab, 'once the program has ended');
        await tab.screenshot({ path: path.join(outputDir, `${browserName}-${viewport.width}-ended.png`) });
        // Run again: the earlier run stays above, laid out as it was.
        await tab.keyboard.press('Enter');
        await waitForState(tab, 'reading');
        await waitInView(tab, 'at the voltage prompt of the second run');
        await tab.keyboard.type('7');
        await tab.keyboard.press('Enter');
        await waitForState(tab, 'reading');
        await tab.keyboard.type('0.0001');
        await tab.keyboard.press('Enter');
        await waitForState(tab, 'key');
        await waitInView(tab, 'at the pause of the second run');
        await tab.keyboard.press('KeyQ');
        await waitForState(tab, 'ended');
        await waitInView(tab, 'once the second run has ended');
        const lines = await measureLines(tab);
        assert.equal(lines.filter((l) => l.line.includes('90% (mA): 0.0128571')).length, 2, 'both tables are out');
        assert.ok(lines.some((l) => l.columns === 40), 'a line of 40 columns');
        const wrapped = lines.filter((l) => l.boxes !== 1 && (viewport.width >= 360 || l.columns <= 40));
        assert.deepEqual(wrapped, [], `lines that wrap at ${viewport.width} CSS px`);
        const sideways = await tab.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
        assert.ok(sideways[0] <= sideways[1], `no sideways scrolling (${sideways.join(' > ')})`);
        results.push(`   (${viewport.name}: console text ${fontSize.toFixed(2)}px,`
          + ` ${lines.filter((l) => l.boxes > 1).length} lines wrapped)`);
      });
    }

    if (browserName === 'chromium') {
      // An on-screen keyboard: the window's height shrinks (the page laid out
      // anew), or only the visual viewport does (the page scaled up, as a
      // phone does when it keeps the layout).
      await check('phone 360x640: the cursor stays on screen as the visible part shrinks', async (tab) => {
        const phone = phones[1];
        await tab.setViewport(phone);
        await load(tab, url);
        await tab.keyboard.type('450');
        await tab.keyboard.press('Enter');
        await waitForState(tab, 'reading');
        await tab.setViewport({ ...phone, height: 300 });
        await waitInView(tab, 'in a window shrunk to 300 px');
        await tab.setViewport(phone);
        const cdp = await tab.createCDPSession();
        const shrink = async (when) => {
          await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2.5 });
          await tab.waitForFunction(() => visualViewport.height < 300, IN_VIEW);
          await waitInView(tab, `with the visual viewport shrunk, ${when}`);
          await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 1 });
          await tab.waitForFunction(() => visualViewport.height > 600, IN_VIEW);
        };
        await shrink('at the dissipation prompt');
        await tab.keyboard.type('25');
        await tab.keyboard.press('Enter');
        await waitForState(tab, 'key');
        await shrink('at the pause');
        await tab.keyboard.press('KeyQ');
        await waitForState(tab, 'ended');
        await waitInView(tab, 'once the program has ended');
        await shrink('once the program has ended');
      });
    }

  } finally {
    await browser.close();
  }

  // axe-core, every rule: on the desk and on a phone, light and dark, at
  // the prompt, once the program has ended, with a note, and with two runs
  // above the third (and on a phone the hint where to tap).
  for (const scheme of ['light', 'dark']) {
    const schemeBrowser = await launch(browserName, [], { colorScheme: scheme });
    const { check: checkScheme, results: schemeResults } = checker(schemeBrowser);
    try {
      for (const viewport of [desks[0], phones[1]]) {
        await checkScheme(`axe-core, ${viewport.name}, ${scheme}: no violations`, async (tab) => {
          if (browserName === 'chromium') {
            await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
          }
          await tab.setViewport(viewport);
          await load(tab, url);
          const paper = await tab.evaluate(() => getComputedStyle(document.body).backgroundColor);
          assert.notEqual(paper === 'rgb(251, 251, 248)', scheme === 'dark', `${scheme} paper: ${paper}`);
          assert.deepEqual(await axeViolations(tab), [], 'at the prompt');
          await tab.keyboard.type('450 25');
          await tab.keyboard.press('Enter');
          await waitForState(tab, 'key');
          await tab.keyboard.press('KeyQ');
          await waitForState(tab, 'ended');
          await frames(tab);
          assert.deepEqual(await axeViolations(tab), [], 'once the program has ended');
          assert.ok((await consoleText(tab)).startsWith(banner + VOLTAGE_PROMPT));
          // Earlier runs on the page, a note, and on a phone the hint.
          await tab.keyboard.press('Enter');
          await waitForState(tab, 'reading');
          await tab.keyboard.type('640V');
          await tab.keyboard.press('Enter');
          await waitForState(tab, 'key');
          await frames(tab);
          assert.notEqual(await tab.$eval('#note', (e) => e.textContent), '', 'a note');
          assert.deepEqual(await axeViolations(tab), [], 'with a note');
          await tab.keyboard.press('KeyQ');
          await waitForState(tab, 'ended');
          await tab.keyboard.press('Enter');
          await waitForState(tab, 'reading');
          await tab.evaluate(() => document.activeElement.blur());
          await frames(tab);
          assert.equal(await tab.$$eval('#earlier .run', (runs) => runs.length), 2, 'two earlier runs');
          if (browserName === 'chromium' && viewport.hasTouch) {
            assert.equal(await tab.$eval('#hint', (e) => e.hidden), false, 'the hint');
          }
          assert.deepEqual(await axeViolations(tab), [], 'with two earlier runs and the hint');
        });
      }
    } finally {
      await schemeBrowser.close();
    }
    results.push(...schemeResults);
  }
  report(results);
}

await main();
