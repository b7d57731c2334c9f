// The page in a real browser (Debian's chromium or firefox-esr, driven by
// puppeteer-core), opened from a copy alone in an empty folder:
//
//   browser-test.mjs chromium|firefox PAGE E2E_DIR BANNER OUTPUT_DIR
//       input=table...              the transcripts typed at the keyboard
//   browser-test.mjs --timing PAGE OUTPUT_DIR   load and table times (chromium)
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { PAUSE_PROMPT, VOLTAGE_PROMPT, typedSession } from './typed-session.mjs';

const WAIT = { timeout: 60000 };

const [mode, ...rest] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'valthorniquemar-web-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

async function launch(browserName) {
  const profile = path.join(scratch, 'profile');
  fs.mkdirSync(profile);
  if (browserName === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      userDataDir: profile,
    });
  }
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args,
  });
}

// The page copied alone into an empty folder: it needs nothing beside it.
function copyPage(page) {
  const folder = path.join(scratch, 'alone');
  fs.mkdirSync(folder);
  const copy = path.join(folder, 'valthorniquemar.html');
  fs.copyFileSync(page, copy);
  return pathToFileURL(copy).href;
}

// A tab that fails the test on any script error or console error (a
// Content-Security-Policy refusal shows there) and records every request.
async function openTab(browser, requests) {
  const tab = await browser.newPage();
  const problems = [];
  tab.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  tab.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  tab.on('request', (request) => requests.push(request.url()));
  tab.problems = problems;
  return tab;
}

const state = (tab) => tab.$eval('#console', (log) => log.dataset.state);
const consoleText = (tab) => tab.$eval('#console', (log) => log.textContent);
const waitForState = (tab, wanted) => tab.waitForFunction(
  (s) => document.getElementById('console').dataset.state === s, WAIT, wanted);

async function load(tab, url) {
  await tab.goto(url);
  await waitForState(tab, 'reading');
}

async function ctrlD(tab) {
  await tab.keyboard.down('Control');
  await tab.keyboard.press('KeyD');
  await tab.keyboard.up('Control');
}

async function typeKeys(tab, keys) {
  for (const { text, end } of keys) {
    await waitForState(tab, 'reading');
    await tab.keyboard.type(text);
    if (end === 'enter') await tab.keyboard.press('Enter');
    else await ctrlD(tab);
  }
}

async function finish(tab) {
  await waitForState(tab, 'key');
  await tab.keyboard.press('KeyQ');
  await waitForState(tab, 'ended');
}

async function browserTests(browserName, [page, e2eDir, bannerFile, outputDir, ...transcripts]) {
  const read = (name) => fs.readFileSync(path.join(e2eDir, name), 'utf8');
  const banner = fs.readFileSync(bannerFile, 'utf8');
  const pause = read('pause_posix.txt');
  const url = copyPage(page);
  const requests = [];
  const browser = await launch(browserName);
  const results = [];
  const check = async (name, body) => {
    const tab = await openTab(browser, requests);
    try {
      await body(tab);
      assert.deepEqual(tab.problems, [], 'no script or console errors');
      results.push(`ok ${name}`);
    } catch (error) {
      results.push(`FAILED ${name}: ${error.stack}`);
    } finally {
      await tab.close();
    }
  };

  const html = fs.readFileSync(page, 'utf8');
  assert.ok(html.length <= 512 * 1024, `the page is at most 512 KiB (${html.length} bytes)`);
  assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'none'; /);
  try {
    await check('the banner and the voltage prompt, the keyboard in the console', async (tab) => {
      await load(tab, url);
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT);
      assert.equal(await tab.evaluate(() => document.activeElement.id), 'keyboard');
      const log = await tab.$eval('#console', (e) => [e.tagName, e.getAttribute('role'),
        e.getAttribute('aria-live'), getComputedStyle(e).tabSize]);
      assert.deepEqual(log, ['PRE', 'log', 'polite', '8']);
      // A click on the console, not on a selection, gives it the keys back.
      await tab.evaluate(() => document.activeElement.blur());
      await tab.click('#console');
      assert.equal(await tab.evaluate(() => document.activeElement.id), 'keyboard');
    });

    await check('a tap on the console gives it the keys, as on a phone', async (tab) => {
      await tab.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
      await load(tab, url);
      await tab.evaluate(() => document.activeElement.blur());
      const box = await (await tab.$('#console')).boundingBox();
      await tab.touchscreen.tap(box.x + box.width / 2, box.y + 20);
      await tab.waitForFunction(() => document.activeElement.id === 'keyboard', WAIT);
    });

    for (const transcript of transcripts) {
      const [input, table] = transcript.split('=');
      await check(`transcript ${input}`, async (tab) => {
        const typed = typedSession(read(`${input}.in`), banner, read(`${table}.out`), pause);
        await load(tab, url);
        await typeKeys(tab, typed.keys);
        await finish(tab);
        assert.equal(await consoleText(tab), typed.session);
      });
    }

    await check('Backspace erases what it echoed', async (tab) => {
      await load(tab, url);
      await tab.keyboard.type('4509');
      await tab.keyboard.press('Backspace');
      const erased = `${banner}${VOLTAGE_PROMPT}450`;
      await tab.waitForFunction(
        (text) => document.getElementById('console').textContent === text, WAIT, erased)
        .catch(() => {});
      assert.equal(await consoleText(tab), erased);
      await tab.keyboard.press('Enter');
      await waitForState(tab, 'reading');
      await tab.keyboard.type('2x');
      await tab.keyboard.press('Backspace');
      await tab.keyboard.type('5');
      await tab.keyboard.press('Enter');
      await finish(tab);
      assert.equal(await consoleText(tab),
        typedSession('450\n25\n', banner, read('table_450_25.out'), pause).session);
    });

    await check('the pause waits for a key pressed after its prompt', async (tab) => {
      await load(tab, url);
      // Pasted: the numbers, then an empty line and a letter typed ahead.
      await tab.evaluate(() => {
        const keyboard = document.getElementById('keyboard');
        keyboard.value = '450\n25\n\nq';
        keyboard.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
      });
      await waitForState(tab, 'key');
      const waiting = await consoleText(tab);
      assert.ok(waiting.endsWith(`\n\n${PAUSE_PROMPT}`), 'the pause prompt is out');
      assert.ok(!waiting.includes('q'), 'what was typed ahead is dropped');
      await tab.keyboard.press('KeyK');
      await waitForState(tab, 'ended');
      assert.equal(await consoleText(tab), `${waiting}\n`, 'the key is not echoed');
    });

    await check('running again, by Enter and by the button', async (tab) => {
      await load(tab, url);
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await tab.$eval('#ending', (e) => e.hidden), false);
      const session = await consoleText(tab);
      await tab.keyboard.press('Enter');
      await waitForState(tab, 'reading');
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'a fresh run');
      assert.equal(await tab.$eval('#ending', (e) => e.hidden), true);
      await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
      await finish(tab);
      await tab.click('#again');
      await waitForState(tab, 'reading');
      assert.equal(await tab.evaluate(() => document.activeElement.id), 'keyboard');
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await consoleText(tab), session);
    });

    await check('copying the console gives its text with the tabs', async (tab) => {
      await load(tab, url);
      await typeKeys(tab, [{ text: '640', end: 'enter' }, { text: '81', end: 'enter' }]);
      await finish(tab);
      const selected = await tab.evaluate(() => {
        const range = document.createRange();
        range.selectNodeContents(document.getElementById('console'));
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(range);
        return document.getSelection().toString();
      });
      // Chromium leaves a selection's last line break out of its text.
      const text = await consoleText(tab);
      assert.ok(selected === text || `${selected}\n` === text, 'the selection is the text');
      assert.ok(selected.includes('\n\t Current at 30% (mA): 37.9688\n'));
      fs.mkdirSync(outputDir, { recursive: true });
      await tab.evaluate(() => document.getSelection().removeAllRanges());
      await tab.setViewport({ width: 600, height: 560 });
      await tab.screenshot({ path: path.join(outputDir, `session-${browserName}.png`) });
    });

    // The listener does see requests: a page from a server of the test's own.
    const server = http.createServer((request, response) => response.end('<p>seen</p>'));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const served = `http://127.0.0.1:${server.address().port}/`;
    await check('a request is seen', async (tab) => {
      await tab.goto(served);
      assert.ok(requests.includes(served));
    });
    server.close();
    const own = requests.filter((r) => r === url).length;
    const others = requests.filter((r) => r !== url && !r.startsWith(served) && !r.startsWith('data:'));
    results.push(others.length === 0
      ? `ok nothing requested but the page itself (${own} of its loads reported)`
      : `FAILED the page requested ${others.join(', ')}`);
  } finally {
    await browser.close();
  }
  console.log(results.join('\n'));
  if (results.some((r) => r.startsWith('FAILED'))) process.exitCode = 1;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Over 20 loads: navigation start to the voltage prompt on screen (the
// first frame after it is in the console), and the Enter after the second
// number to the table in the console and to the frame that shows it.
async function timing([page, outputDir]) {
  const url = copyPage(page);
  const browser = await launch('chromium');
  const figures = { prompt: [], tableInConsole: [], tableAfterHandler: [], tableFrame: [] };
  try {
    const tab = await browser.newPage();
    await tab.evaluateOnNewDocument((prompt) => {
      // Records the frames after the console first ends with the prompt and
      // after the table's last line arrives.
      window.timing = {};
      new MutationObserver(() => {
        const log = document.getElementById('console');
        if (!log) return;
        const text = log.textContent;
        if (!window.timing.prompt && text.endsWith(prompt)) {
          window.timing.prompt = true;
          requestAnimationFrame(() => { window.timing.promptFrame = performance.now(); });
        }
        if (window.timing.enter && !window.timing.table && text.includes('90% (mA): ')) {
          window.timing.table = performance.now();
          requestAnimationFrame(() => { window.timing.tableFrame = performance.now(); });
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
      addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && window.timing.armed) {
          window.timing.enter = event.timeStamp;
          window.timing.handled = performance.now();
        }
      }, true);
    }, VOLTAGE_PROMPT);
    for (let i = 0; i < 20; ++i) {
      await tab.goto(url);
      await tab.waitForFunction(() => window.timing.promptFrame !== undefined, WAIT);
      await waitForState(tab, 'reading');
      await tab.keyboard.type('450');
      await tab.keyboard.press('Enter');
      await waitForState(tab, 'reading');
      await tab.keyboard.type('25');
      await tab.evaluate(() => { window.timing.armed = true; });
      await tab.keyboard.press('Enter');
      await tab.waitForFunction(() => window.timing.tableFrame !== undefined, WAIT);
      const t = await tab.evaluate(() => window.timing);
      figures.prompt.push(t.promptFrame);
      figures.tableInConsole.push(t.table - t.enter);
      figures.tableAfterHandler.push(t.table - t.handled);
      figures.tableFrame.push(t.tableFrame - t.enter);
    }
  } finally {
    await browser.close();
  }
  const report = [
    `page size: ${fs.statSync(page).size} bytes`,
    `navigation start to voltage prompt shown, median of 20: ${median(figures.prompt).toFixed(1)} ms`,
    `Enter to table in the console, median of 20: ${median(figures.tableInConsole).toFixed(2)} ms`
      + ` (${median(figures.tableAfterHandler).toFixed(2)} ms of it after the page's key handler began)`,
    `Enter to the frame showing the table, median of 20: ${median(figures.tableFrame).toFixed(1)} ms`,
  ].join('\n');
  fs.mkdirSync(outputDir, { recursive: true });
  fs.writeFileSync(path.join(outputDir, 'timing.txt'), `${report}\n`);
  console.log(report);
}

if (mode === '--timing') await timing(rest);
else await browserTests(mode, rest);
