// The page's figures, the same in every engine, medians of several runs:
// navigation start to the voltage prompt on screen (the first frame after
// it is in the console); the Enter after the second number to the table in
// the console and to the frame that shows it, and the same once more when
// the program is run again in the same page; and the two pastes, from the
// paste event to the frame that shows the pause ("1" and a million zeros,
// then Enter) or the table (100,000 empty lines, then 450 and 25). Where
// the engine can (Chromium), all again with the CPU slowed four times.
// Then the start against a reference page that only decodes and compiles
// the program (start-bench.mjs), cold and cached, at each rate.
//
// The figures are printed, not judged (the start's fail only when they
// cannot be measured), but for one property: a paste takes
// time in proportion to its size. Each paste's median must stay within ten
// times the median doc/figures.md gives for this machine, so that a paste
// in the square of its size fails in every engine.
//
// The first figure, the same way in every engine: WebDriver runs no script
// before the page's own, and the page has its prompt out by the time its
// load has been reported: so the page loads in
// a frame over the whole of a page beside it, both served by a server of
// the test's own, and that page looks at the frame's console at every frame
// of the display (both run in one event loop and show in the same frames).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { cannot } from './drivers.mjs';
import { finish, load, paste, waitForState } from './checks.mjs';
import { LEGEND, describe, startBench } from './start-bench.mjs';
import { serveFolder } from './static-host.mjs';
import { PAUSE_PROMPT, VOLTAGE_PROMPT } from './typed-session.mjs';

// The pastes' medians on the development machine, ms (doc/figures.md's
// measured figures): "1" and a million zeros, and 100,000 empty lines.
const PASTE_MEDIANS = {
  chromium: { zeros: 713, lines: 480 },
  firefox: { zeros: 710, lines: 547 },
  webkit: { zeros: 3950, lines: 410 },
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Watches the console from now on: the table's last line and the pause
// prompt arriving, the frames after them, and the Enter and the paste that
// set them going.
const watch = (tab) => tab.eval((pausePrompt) => {
  const log = document.getElementById('console');
  window.timing = {};
  const frameAfter = (name) => {
    window.timing[name] = performance.now();
    requestAnimationFrame(() => { window.timing[`${name}Frame`] = performance.now(); });
  };
  new MutationObserver(() => {
    const text = log.textContent;
    if (!window.timing.table && text.includes('90% (mA): ')) frameAfter('table');
    if (!window.timing.pause && text.endsWith(pausePrompt)) frameAfter('pause');
  }).observe(log, { subtree: true, childList: true, characterData: true });
  addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && window.timing.enter === undefined) {
      window.timing.enter = event.timeStamp;
      window.timing.handled = performance.now();
    }
  }, true);
  addEventListener('paste', (event) => { window.timing.pasted ??= event.timeStamp; }, true);
}, PAUSE_PROMPT);
const timingOf = (tab) => tab.eval(() => window.timing);

export async function timing(browser, { engine, page, hosted, program, outputDir }) {
  const lines = [browser.version];
  for (const [name, file] of [['single-file page', page], ['hosted page (index.html)', path.join(hosted, 'index.html')]]) {
    const size = fs.statSync(file).size;
    lines.push(`${name}: ${size} bytes (${(size / 1024).toFixed(0)} KiB)`);
  }
  const total = fs.readdirSync(hosted).reduce((sum, name) => sum + fs.statSync(path.join(hosted, name)).size, 0);
  lines.push(`hosted folder, all ${fs.readdirSync(hosted).length} files: ${total} bytes`);

  const folder = fs.mkdtempSync(path.join(outputDir, 'timing-'));
  fs.copyFileSync(page, path.join(folder, 'index.html'));
  fs.writeFileSync(path.join(folder, 'harness.html'), '<!DOCTYPE html><title>harness</title><style>html, body, iframe '
    + '{ margin: 0; border: 0; width: 100%; height: 100%; display: block; }</style>');
  const server = await serveFolder(folder, '/');
  const url = `${server.url}index.html`;
  const slow = [];
  const tab = await browser.newTab();
  try {
    const rates = cannot(engine, ['throttling']) ? [1] : [1, 4];
    for (const rate of rates) {
      const loads = rate === 1 ? 15 : 7;
      const pastes = 3;
      const figures = { prompt: [], inConsole: [], afterHandler: [], frame: [], again: [], zeros: [], lines: [] };
      await tab.goto(`${server.url}harness.html`);
      if (rate !== 1) await tab.throttle(rate);
      for (let i = 0; i < loads; ++i) {
        figures.prompt.push(await tab.eval((src, prompt) => new Promise((resolve, reject) => {
          document.querySelector('iframe')?.remove();
          const frame = document.createElement('iframe');
          frame.title = 'the page';
          const start = performance.now();
          const look = () => {
            const log = frame.contentDocument?.getElementById('console');
            if (frame.contentWindow.location.href === src && log?.textContent.endsWith(prompt)) {
              resolve(performance.now() + performance.timeOrigin - frame.contentWindow.performance.timeOrigin);
            } else if (performance.now() - start > 60000) {
              reject(new Error('no prompt in the frame in 60 s'));
            } else {
              requestAnimationFrame(look);
            }
          };
          frame.src = src;
          document.body.append(frame);
          requestAnimationFrame(look);
        }), url, VOLTAGE_PROMPT));
      }
      // One table: the numbers typed, then the Enter after the second one.
      const table = async () => {
        await waitForState(tab, 'reading');
        await tab.type('450');
        await tab.press('Enter');
        await waitForState(tab, 'reading');
        await tab.type('25');
        await watch(tab);
        await tab.press('Enter');
        await tab.waitFor('the frame showing the table', () => window.timing.tableFrame !== undefined);
        return timingOf(tab);
      };
      for (let i = 0; i < loads; ++i) {
        await load(tab, url);
        const t = await table();
        figures.inConsole.push(t.table - t.enter);
        figures.afterHandler.push(t.table - t.handled);
        figures.frame.push(t.tableFrame - t.enter);
        // Run again in the same page: the program's code is warm by now.
        await finish(tab);
        await tab.press('Enter');
        const warm = await table();
        figures.again.push(warm.table - warm.enter);
      }
      for (let i = 0; i < pastes; ++i) {
        await load(tab, url);
        await tab.type('1');
        await watch(tab);
        await paste(tab, '0'.repeat(1e6));
        await tab.press('Enter');
        await tab.waitFor('the frame showing the pause', () => window.timing.pauseFrame !== undefined);
        const zeros = await timingOf(tab);
        figures.zeros.push(zeros.pauseFrame - zeros.pasted);
        await load(tab, url);
        await watch(tab);
        await paste(tab, `${'\n'.repeat(1e5)}450\n25\n`);
        await tab.waitFor('the frame showing the table', () => window.timing.tableFrame !== undefined);
        const empty = await timingOf(tab);
        figures.lines.push(empty.tableFrame - empty.pasted);
      }
      const cpu = rate === 1 ? 'this machine' : `CPU throttled ${rate}x`;
      const ms = (values, digits = 1) => `${median(values).toFixed(digits)} ms`;
      lines.push(
        `${cpu}: navigation start to voltage prompt shown, median of ${loads}: ${ms(figures.prompt)}`,
        `${cpu}: Enter to table in the console, median of ${loads}: ${ms(figures.inConsole, 2)}`
          + ` (${ms(figures.afterHandler, 2)} of it after the page's key handler began)`,
        `${cpu}: Enter to the frame showing the table, median of ${loads}: ${ms(figures.frame)}`,
        `${cpu}: the same, run again in the same page: Enter to table in the console, median of ${loads}: ${ms(figures.again, 2)}`,
        `${cpu}: "1" and a million zeros pasted, Enter, to the pause shown, median of ${pastes}: ${ms(figures.zeros, 0)}`,
        `${cpu}: 100,000 empty lines and 450, 25 pasted, to the table shown, median of ${pastes}: ${ms(figures.lines, 0)}`,
      );
      for (const name of ['zeros', 'lines']) {
        const limit = 10 * rate * PASTE_MEDIANS[engine][name];
        if (median(figures[name]) > limit) slow.push(`${cpu}: the paste of ${name} took ${ms(figures[name], 0)}, over ${limit} ms`);
      }
    }
  } finally {
    await tab.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  // The start, page against reference: a benchmark, it fails only when it
  // cannot measure.
  lines.push(...LEGEND);
  let unmeasured = null;
  try {
    const rates = cannot(engine, ['throttling']) ? [1] : [1, 4];
    const starts = await startBench({ page, program, engines: [engine], rates, modes: ['cached', 'cold'], runs: 15 });
    lines.push(...starts.figures.map(describe), `  the reference's program: ${starts.reference}`);
  } catch (error) {
    unmeasured = error;
    lines.push(`start: not measured: ${error.message}`);
  }
  const text = `${lines.join('\n')}\n`;
  fs.writeFileSync(path.join(outputDir, engine === 'chromium' ? 'timing.txt' : `timing-${engine}.txt`), text);
  process.stdout.write(text);
  if (unmeasured) slow.push(`the start not measured: ${unmeasured.stack}`);
  assert.deepEqual(slow, [], 'each paste within ten times its documented median: in time linear in its size;'
    + ' the start measured');
}
