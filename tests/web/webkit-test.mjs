// The page in WebKit, the engine of every browser on an iPhone or iPad:
// Debian's WebKitGTK MiniBrowser, driven over WebDriver (webdriver.mjs) on
// a display of its own: the single page opened from a copy alone in an empty
// folder, and the hosted page served from a sub-path by a server of the
// test's own:
//
//   webkit-test.mjs PAGE HOSTED_DIR E2E_DIR BANNER OUTPUT_DIR input=table...
//       input=table...              the transcripts typed at the keyboard
//   webkit-test.mjs --timing PAGE OUTPUT_DIR   load and table times
//
// Keys are WebDriver key actions: real key events to whatever has the focus,
// as a user's keyboard sends them, and clicks are real clicks of the mouse.
// What WebDriver cannot do in WebKitGTK is left to the Chromium test: phone
// widths and the console's fit to them (MiniBrowser's window does not go
// narrower than about 450 CSS px; the cursor kept on screen is tested in a
// short window instead), an on-screen keyboard shrinking the visual
// viewport, touch and taps (the desktop WebKit has no touch events; a click
// stands in), and a held Enter (its driver sends no repeated key-downs).
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { PAUSE_PROMPT, VOLTAGE_PROMPT, selectConsole, typedSession } from './typed-session.mjs';
import { KEY, startWebKit } from './webdriver.mjs';

const [mode, ...rest] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'valthorniquemar-webkit-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
// Stopped from outside, it still takes the browser and its display along.
for (const [signal, number] of [['SIGHUP', 1], ['SIGINT', 2], ['SIGTERM', 15]]) {
  process.on(signal, () => process.exit(128 + number));
}
// A run that hangs past every wait's limit still ends, and takes the
// browser and its display with it.
setTimeout(() => {
  console.error('webkit-test: still running after 14 minutes; giving up');
  process.exit(2);
}, 14 * 60000).unref();

// The page copied alone into an empty folder: it needs nothing beside it.
function copyPage(page) {
  const folder = fs.mkdtempSync(path.join(scratch, 'alone-'));
  const copy = path.join(folder, 'valthorniquemar.html');
  fs.copyFileSync(page, copy);
  return copy;
}

const state = (browser) => browser.execute(() => document.getElementById('console').dataset.state);
const consoleText = (browser) => browser.execute(() => document.getElementById('console').textContent);
const waitForState = (browser, wanted) => browser.waitFor(`the console's state ${wanted}`,
  (s) => document.getElementById('console').dataset.state === s, wanted);

// Until the console shows text; on the limit, the difference.
async function expectText(browser, text, message) {
  await browser.waitFor('the console to show the text',
    (t) => document.getElementById('console').textContent === t, text).catch(() => {});
  assert.equal(await consoleText(browser), text, message);
}

// The files of a folder from a server of the test's own, under a path
// prefix; what was asked for in requests. stop() takes the server away:
// the network is off for pages of its origin.
async function serveFolder(folder, prefix) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const { pathname } = new URL(request.url, 'http://host');
    const name = pathname === prefix ? 'index.html' : pathname.slice(prefix.length);
    const file = path.join(folder, name);
    if (!pathname.startsWith(prefix) || name.includes('/') || !fs.existsSync(file)) {
      response.statusCode = 404;
      response.end();
      return;
    }
    response.setHeader('content-type', types[path.extname(file)] ?? 'application/octet-stream');
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => { server.listen(0, '127.0.0.1', resolve); });
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    requests,
    stop: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

let pageStarted = false;

// The page at the voltage prompt. WebDriver has no log of the page's errors,
// so the page records them from here on: script errors, rejected promises
// and whatever the Content-Security-Policy refuses.
async function load(browser, url) {
  await browser.navigate(url);
  await browser.execute(() => {
    window.problems = [];
    addEventListener('error', (event) => window.problems.push(`page error: ${event.message}`));
    addEventListener('unhandledrejection',
      (event) => window.problems.push(`unhandled rejection: ${event.reason}`));
    // Over HTTP WebKit asks for /favicon.ico of its own accord, for a page
    // that names no icon, and the page's policy refuses it, now or later.
    document.addEventListener('securitypolicyviolation', (event) => {
      if (new URL(event.blockedURI, location.href).pathname === '/favicon.ico') return;
      window.problems.push(`refused by the policy: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  // Until the prompt, or the page says the program could not start.
  await browser.waitFor('the voltage prompt', () => document.getElementById('console')
    ?.dataset.state === 'reading' || document.getElementById('ending')?.hidden === false)
    .catch(() => {});
  const [reading, shown] = await browser.execute(() => [
    document.getElementById('console')?.dataset.state === 'reading',
    document.getElementById('ending')?.hidden === false
      ? document.getElementById('ending').textContent
      : `${document.title}: ${document.body?.innerText.slice(0, 200)}`]);
  assert.ok(reading, `the page reads the voltage; it shows "${shown}"`);
  pageStarted = true;
}

// A paste as a user makes one: the text copied with Ctrl+C from a field
// the test puts in the page for the moment (WebDriver has no clipboard of
// its own), then Ctrl+V into the console's keyboard. When Ctrl+V went.
async function paste(browser, text) {
  await browser.execute((pasted) => {
    const holder = document.createElement('textarea');
    holder.id = 'clipboard';
    holder.wrap = 'off';
    holder.value = pasted;
    document.body.append(holder);
    holder.focus();
    holder.select();
  }, text);
  await browser.press([KEY.CONTROL, 'c']);
  await browser.execute(() => {
    document.getElementById('clipboard').remove();
    document.getElementById('keyboard').focus();
  });
  const started = Date.now();
  await browser.press([KEY.CONTROL, 'v']);
  return started;
}

// Equal texts, too long to show whole: where they part.
function sameText(actual, expected, message) {
  if (actual === expected) return;
  let at = 0;
  while (actual[at] === expected[at]) at += 1;
  const near = (text) => JSON.stringify(text.slice(Math.max(0, at - 40), at + 40));
  assert.fail(`${message}: at character ${at} of ${expected.length}, ${near(actual)}`
    + ` where ${near(expected)} was expected (${actual.length} characters)`);
}

// Whether the cursor's line (its box and the text on its line) or, once the
// program has ended, the line that offers to run it again is wholly on
// screen.
function inView() {
  const log = document.getElementById('console');
  const viewport = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
  const within = (r) => r.top >= viewport.offsetTop - 0.5
    && r.bottom <= viewport.offsetTop + viewport.height + 0.5;
  if (log.dataset.state === 'ended') return within(document.getElementById('again').getBoundingClientRect());
  const cursor = document.getElementById('cursor').getBoundingClientRect();
  const range = document.createRange();
  range.selectNodeContents(log);
  return [cursor, ...[...range.getClientRects()]
    .filter((r) => r.bottom > cursor.top && r.top < cursor.bottom)].every(within);
}

// axe-core's violations of the page, every rule (the best practices and the
// experimental ones included), as its browser tests have them.
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const axeViolations = (browser) => browser.execute(`async () => {
  ${axeSource}
  const rules = Object.fromEntries(window.axe.getRules().map((r) => [r.ruleId, { enabled: true }]));
  const result = await window.axe.run(document, { rules, resultTypes: ['violations'] });
  return result.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
}`);

// What a phone's keyboard sends for a key (WebDriver's keys all have key
// codes, so these are sent as script): keydown with key code 229, then
// beforeinput (insertText with the key's text, insertLineBreak for Enter,
// deleteContentBackward for Backspace); when the page does not take it, the
// field changes as the browser would change it, and input follows.
const phoneKey = (browser, key) => browser.execute((sent) => {
  const field = document.getElementById('keyboard');
  const code = { key: 'Unidentified', keyCode: 229, bubbles: true, cancelable: true };
  field.dispatchEvent(new KeyboardEvent('keydown', code));
  const inputType = { '\n': 'insertLineBreak', Backspace: 'deleteContentBackward' }[sent]
    ?? 'insertText';
  const init = { inputType, data: inputType === 'insertText' ? sent : null, bubbles: true, cancelable: true };
  if (field.dispatchEvent(new InputEvent('beforeinput', init))) {
    if (inputType === 'deleteContentBackward') {
      const end = field.selectionEnd;
      const start = field.selectionStart === end ? Math.max(0, end - 1) : field.selectionStart;
      field.setRangeText('', start, end, 'end');
    } else {
      field.setRangeText(sent, field.selectionStart, field.selectionEnd, 'end');
    }
    field.dispatchEvent(new InputEvent('input', { ...init, cancelable: false }));
  }
  field.dispatchEvent(new KeyboardEvent('keyup', code));
}, key);

// Two frames later: whatever a key set going has been done.
const settled = (browser) => browser.execute(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));

async function typeKeys(browser, keys) {
  for (const { text, end } of keys) {
    await waitForState(browser, 'reading');
    await browser.press(text, end === 'enter' ? KEY.ENTER : [KEY.CONTROL, 'd']);
  }
}

async function finish(browser) {
  await waitForState(browser, 'key');
  await browser.press('q');
  await waitForState(browser, 'ended');
}

async function browserTests([page, hosted, e2eDir, bannerFile, outputDir, ...transcripts]) {
  const read = (name) => fs.readFileSync(path.join(e2eDir, name), 'utf8');
  const banner = fs.readFileSync(bannerFile, 'utf8');
  const pause = read('pause_posix.txt');
  const session = (typed) => typedSession(typed, banner, read('table_450_25.out'), pause).session;
  const url = pathToFileURL(copyPage(page)).href;
  let browser = await startWebKit(scratch);
  const results = [];
  // A case, and what the page may ask for besides itself (URL prefixes).
  const check = async (name, body, own = []) => {
    if (!pageStarted && results.length > 0) {
      results.push(`FAILED ${name}: not run, the page never showed its prompt`);
      return;
    }
    try {
      await body();
      assert.deepEqual(await browser.execute(() => window.problems), [],
        'no script errors and nothing refused');
      // Nothing but the page itself was fetched (and WebKit's /favicon.ico).
      assert.deepEqual(await browser.execute((prefixes) => performance
        .getEntriesByType('resource').map((entry) => entry.name)
        .filter((url) => !url.endsWith('/favicon.ico')
          && !prefixes.some((prefix) => url.startsWith(prefix))), own), [],
      'no request');
      results.push(`ok ${name}`);
    } catch (error) {
      results.push(`FAILED ${name}: ${error.stack}`);
      // A page that stopped answering takes the browser with it: the next
      // case gets a fresh one.
      if (error.name === 'TimeoutError') {
        await browser.quit();
        browser = await startWebKit(scratch);
      }
    }
  };

  const server = http.createServer();
  const served = [];
  try {
    await check('the banner and the voltage prompt, the keyboard in the console', async () => {
      await load(browser, url);
      assert.equal(await consoleText(browser), banner + VOLTAGE_PROMPT);
      assert.equal(await browser.execute(() => document.activeElement.id), 'keyboard');
      const log = await browser.execute(() => {
        const e = document.getElementById('console');
        return [e.tagName, e.getAttribute('role'), e.getAttribute('aria-live'),
          getComputedStyle(e).tabSize];
      });
      assert.deepEqual(log, ['PRE', 'log', 'polite', '8']);
      // A click on the console, not on a selection, gives it the keys back.
      const box = await browser.execute(() => {
        document.activeElement.blur();
        const { x, y, width } = document.getElementById('console').getBoundingClientRect();
        return { x, y, width };
      });
      assert.equal(await browser.execute(() => document.activeElement.id), '');
      await browser.clickAt(box.x + box.width / 2, box.y + 20);
      await browser.waitFor('the keyboard to have the focus',
        () => document.activeElement.id === 'keyboard');
      // The page's policy holds in WebKit: a script put into the page does
      // not run, and the refusal is reported (within a generous limit).
      const refused = await browser.execute(() => new Promise((resolve) => {
        document.addEventListener('securitypolicyviolation',
          (event) => resolve([window.injected ?? null, event.violatedDirective]), { once: true });
        setTimeout(() => resolve([window.injected ?? null, 'no refusal reported']), 30000);
        const script = document.createElement('script');
        script.textContent = 'window.injected = true;';
        document.body.append(script);
      }));
      assert.equal(refused[0], null, 'the script did not run');
      assert.match(refused[1], /^script-src/);
      await browser.execute(() => { window.problems = []; });
    });

    for (const transcript of transcripts) {
      const [input, output] = transcript.split('=');
      await check(`transcript ${input}`, async () => {
        const typed = typedSession(read(`${input}.in`), banner, read(`${output}.out`), pause);
        await load(browser, url);
        await typeKeys(browser, typed.keys);
        await finish(browser);
        assert.equal(await consoleText(browser), typed.session);
      });
    }

    await check('Backspace erases what it echoed', async () => {
      await load(browser, url);
      await browser.press('4509', KEY.BACKSPACE);
      await expectText(browser, `${banner}${VOLTAGE_PROMPT}450`);
      await browser.press(KEY.ENTER);
      await waitForState(browser, 'reading');
      await browser.press('2x', KEY.BACKSPACE, '5', KEY.ENTER);
      await finish(browser);
      assert.equal(await consoleText(browser), session('450\n25\n'));
    });

    await check('the pause waits for a key pressed after its prompt', async () => {
      await load(browser, url);
      // Pasted: the numbers, then an empty line and a letter typed ahead.
      await browser.execute(() => {
        const keyboard = document.getElementById('keyboard');
        keyboard.value = '450\n25\n\nq';
        keyboard.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
      });
      await waitForState(browser, 'key');
      const waiting = await consoleText(browser);
      assert.ok(waiting.endsWith(`\n\n${PAUSE_PROMPT}`), 'the pause prompt is out');
      assert.ok(!waiting.includes('q'), 'what was typed ahead is dropped');
      await settled(browser);
      assert.equal(await state(browser), 'key', 'the pause still waits');
      await browser.press('k');
      await waitForState(browser, 'ended');
      assert.equal(await consoleText(browser), `${waiting}\n`, 'the key is not echoed');
    });

    for (const [name, key] of [['Enter', KEY.ENTER], ['Escape', KEY.ESCAPE],
      ['an arrow', KEY.ARROW_DOWN]]) {
      await check(`${name} at the pause ends it, and nothing more`, async () => {
        await load(browser, url);
        await typeKeys(browser, [{ text: '450 25', end: 'enter' }]);
        await waitForState(browser, 'key');
        await browser.press(key);
        await waitForState(browser, 'ended');
        await settled(browser);
        assert.equal(await state(browser), 'ended', 'no second run');
        assert.equal(await consoleText(browser), session('450 25\n'));
        assert.equal(await browser.execute(() => document.getElementById('ending').hidden), false);
      });
    }

    await check('a click on the console is the key the pause waits for', async () => {
      await load(browser, url);
      await typeKeys(browser, [{ text: '450 25', end: 'enter' }]);
      await waitForState(browser, 'key');
      await settled(browser);
      // A point of the console on screen: the page has scrolled to the pause.
      const point = await browser.execute(() => {
        const box = document.getElementById('console').getBoundingClientRect();
        return { x: box.x + box.width / 2, y: Math.max(box.top, Math.min(box.bottom, innerHeight) - 10) };
      });
      await browser.clickAt(point.x, point.y);
      await waitForState(browser, 'ended');
      assert.equal(await consoleText(browser), session('450 25\n'));
      assert.equal(await browser.execute(() => document.activeElement.id), 'keyboard');
    });

    await check('a phone\'s keyboard: keys, Backspace and Enter as key code 229 and their input, '
      + 'the pause, running again', async () => {
      await load(browser, url);
      for (const key of [...'4509', 'Backspace', '\n']) await phoneKey(browser, key);
      await waitForState(browser, 'reading');
      for (const key of [...'25', '\n']) await phoneKey(browser, key);
      await waitForState(browser, 'key');
      await phoneKey(browser, 'Backspace');
      await waitForState(browser, 'ended');
      assert.equal(await consoleText(browser), session('450\n25\n'));
      await phoneKey(browser, '\n');
      await waitForState(browser, 'reading');
      await settled(browser);
      assert.equal(await state(browser), 'reading', 'one fresh run');
      assert.equal(await consoleText(browser), banner + VOLTAGE_PROMPT);
      assert.equal(await browser.execute(() => document.getElementById('keyboard').value), '');
    });

    await check('a line longer than a number: 349 characters are the voltage', async () => {
      // 450 after 346 zeros, then 25: a read that took one character more
      // or less would compute another table.
      const line = `${'0'.repeat(346)}450${'25'}`;
      await load(browser, url);
      await typeKeys(browser, [{ text: line, end: 'enter' }]);
      await finish(browser);
      assert.equal(await consoleText(browser), banner + VOLTAGE_PROMPT + `${line}\n`
        + read('table_450_25.out').slice(VOLTAGE_PROMPT.length) + pause);
    });

    // Pasted: what the program reads is what the same bytes give it on
    // standard input, every line echoed at once, in time linear in the size
    // (the time to the pause is printed, not judged).
    const zeros = '0'.repeat(1e6);
    const emptyLines = `${'\n'.repeat(1e5)}450\n25\n`;
    // 1,500 spaces for the first read to skip (more than the program reads
    // at once), then 346 zeros and 450: the 349 characters of the voltage;
    // then 25.
    const longLine = `${' '.repeat(1500)}${'0'.repeat(346)}45025`;
    const afterVoltage = (output) => read(output).slice(VOLTAGE_PROMPT.length) + pause;
    const pastes = [
      ['"1" and a million zeros, then Enter', '1', zeros, true,
        `${banner}${VOLTAGE_PROMPT}1${zeros}\n${afterVoltage('table_zero.out')}`],
      ['100,000 empty lines, then 450 and 25', '', emptyLines, false,
        `${banner}${VOLTAGE_PROMPT}${emptyLines}${afterVoltage('table_450_25.out')}`],
      ['a line longer than the program\'s read buffer', '', longLine, true,
        `${banner}${VOLTAGE_PROMPT}${longLine}\n${afterVoltage('table_450_25.out')}`],
    ];
    for (const [name, typed, pasted, enter, expected] of pastes) {
      await check(`pasted: ${name}`, async () => {
        await load(browser, url);
        await browser.press(typed);
        const started = await paste(browser, pasted);
        if (enter) await browser.press(KEY.ENTER);
        await waitForState(browser, 'key');
        const seconds = (Date.now() - started) / 1000;
        await browser.press('q');
        await waitForState(browser, 'ended');
        sameText(await consoleText(browser), expected, 'the session');
        results.push(`   (${name}: the pause ${seconds.toFixed(2)} s after Ctrl+V)`);
      });
    }

    await check('typed markup stays text', async () => {
      const markup = '<b>&amp;</b><img src=x onerror=alert(1)>';
      await load(browser, url);
      await browser.execute(() => {
        window.alerts = [];
        window.alert = (text) => window.alerts.push(text);
      });
      await browser.press(markup);
      await expectText(browser, banner + VOLTAGE_PROMPT + markup, 'the echo shows the characters');
      const made = () => browser.execute(() => [
        document.querySelectorAll('#console *:not(span), body img').length, window.alerts]);
      assert.deepEqual(await made(), [0, []], 'no element made, nothing run');
      await browser.press(KEY.ENTER);
      await finish(browser);
      assert.equal(await consoleText(browser),
        typedSession(`${markup}\n`, banner, read('table_nothing_read.out'), pause).session);
      assert.deepEqual(await made(), [0, []], 'no element made, nothing run');
    });

    await check('in a short window the cursor\'s line stays on screen, and then the offer to run again',
      async () => {
        const window = await browser.call('GET', '/window/rect');
        const onScreen = (when) => browser.waitFor(`the cursor's line on screen ${when}`, inView);
        try {
          await browser.call('POST', '/window/rect', { width: 600, height: 420 });
          await load(browser, url);
          await onScreen('at the voltage prompt');
          await browser.press('450', KEY.ENTER);
          await waitForState(browser, 'reading');
          await onScreen('at the dissipation prompt');
          await browser.press('25', KEY.ENTER);
          await waitForState(browser, 'key');
          await onScreen('at the pause, after the table');
          assert.ok(await browser.execute(() => scrollY > 0), 'the page has scrolled');
          await browser.press('q');
          await waitForState(browser, 'ended');
          await onScreen('once the program has ended');
          const before = await browser.execute(() => innerHeight);
          await browser.call('POST', '/window/rect', { width: 600, height: 320 });
          await browser.waitFor('the window to shrink', (height) => innerHeight < height, before);
          await onScreen('once the window has shrunk');
        } finally {
          await browser.call('POST', '/window/rect', { width: window.width, height: window.height });
        }
      });

    // axe-core in light and in dark (a browser of its own, in dark mode), at
    // the prompt and once the program has ended.
    const papers = {};
    for (const scheme of ['light', 'dark']) {
      const light = browser;
      if (scheme === 'dark') browser = await startWebKit(scratch, ['--dark-mode']);
      try {
        await check(`axe-core, ${scheme}: no violations`, async () => {
          await load(browser, url);
          const [dark, paper] = await browser.execute(() => [
            matchMedia('(prefers-color-scheme: dark)').matches,
            getComputedStyle(document.body).backgroundColor]);
          assert.equal(dark, scheme === 'dark', 'the colour scheme');
          papers[scheme] = paper;
          assert.deepEqual(await axeViolations(browser), [], 'at the prompt');
          await typeKeys(browser, [{ text: '450 25', end: 'enter' }]);
          await finish(browser);
          await settled(browser);
          assert.deepEqual(await axeViolations(browser), [], 'once the program has ended');
        });
      } finally {
        if (scheme === 'dark') {
          await browser.quit();
          browser = light;
        }
      }
    }
    results.push(papers.light && papers.dark && papers.light !== papers.dark
      ? `ok the paper is ${papers.light} in light, ${papers.dark} in dark`
      : `FAILED the paper in light and dark: ${JSON.stringify(papers)}`);

    await check('running again, by Enter and by the button', async () => {
      await load(browser, url);
      await typeKeys(browser, [{ text: '450 25', end: 'enter' }]);
      await finish(browser);
      assert.equal(await browser.execute(() => document.getElementById('ending').hidden), false);
      await browser.press(KEY.ENTER);
      await waitForState(browser, 'reading');
      assert.equal(await consoleText(browser), banner + VOLTAGE_PROMPT, 'a fresh run');
      assert.equal(await browser.execute(() => document.getElementById('ending').hidden), true);
      await typeKeys(browser, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
      await finish(browser);
      await browser.click('#again');
      await waitForState(browser, 'reading');
      assert.equal(await browser.execute(() => document.activeElement.id), 'keyboard');
      await typeKeys(browser, [{ text: '450 25', end: 'enter' }]);
      await finish(browser);
      assert.equal(await consoleText(browser), session('450 25\n'));
    });

    await check('copying the console gives its text with the tabs', async () => {
      await load(browser, url);
      await typeKeys(browser, [{ text: '640', end: 'enter' }, { text: '81', end: 'enter' }]);
      await finish(browser);
      const selected = await browser.execute(selectConsole);
      const text = await consoleText(browser);
      assert.ok(selected === text || `${selected}\n` === text, 'the selection is the text');
      assert.ok(selected.includes('\n\t Current at 30% (mA): 37.9688\n'));
      await browser.execute(() => document.getSelection().removeAllRanges());
      fs.mkdirSync(outputDir, { recursive: true });
      await browser.screenshot(path.join(outputDir, 'session-webkit.png'));
    });

    // A server of the test's own sees what the page asks of its own origin;
    // MiniBrowser asks for /favicon.ico itself, for its window.
    server.on('request', (request, response) => {
      served.push(request.url);
      if (request.url === '/alone/valthorniquemar.html') {
        response.setHeader('content-type', 'text/html; charset=utf-8');
        response.end(fs.readFileSync(page));
      } else if (request.url === '/control.html') {
        response.setHeader('content-type', 'text/html; charset=utf-8');
        response.end('<!DOCTYPE html><title>control</title><img src="/seen.svg" alt="">');
      } else {
        response.statusCode = 404;
        response.end();
      }
    });
    await new Promise((resolve) => { server.listen(0, '127.0.0.1', resolve); });
    const origin = `http://127.0.0.1:${server.address().port}`;

    await check('served over HTTP, the page asks for nothing but itself', async () => {
      await load(browser, `${origin}/alone/valthorniquemar.html`);
      await typeKeys(browser, [{ text: '450 25', end: 'enter' }]);
      await finish(browser);
      assert.equal(await consoleText(browser), session('450 25\n'));
      assert.deepEqual(served.filter((url) => url !== '/favicon.ico'),
        ['/alone/valthorniquemar.html']);
    });

    // The hosted page from a sub-path: its service worker takes it over
    // after a reload, and with the server gone a reload still runs it.
    const host = await serveFolder(hosted, '/tools/bias/');
    const own = `${host.origin}/tools/bias/`;
    await check('the hosted page, kept by its service worker, offline too', async () => {
      try {
        await load(browser, own);
        const scope = await browser.execute(
          () => navigator.serviceWorker.ready.then((registration) => registration.scope));
        assert.equal(scope, own);
        await load(browser, own);
        assert.equal(await browser.execute(
          () => navigator.serviceWorker.controller?.scriptURL), `${own}service-worker.js`,
        'a service worker controls the page after a reload');
        await typeKeys(browser, [{ text: '450 25', end: 'enter' }]);
        await finish(browser);
        assert.equal(await consoleText(browser), session('450 25\n'));
        assert.deepEqual(host.requests.filter((url) => !url.startsWith('/tools/bias/')), [],
          'asks for nothing outside its folder');
      } finally {
        await host.stop();
      }
      await assert.rejects(fetch(own), 'the server is gone');
      await load(browser, own);
      assert.ok(await browser.execute(() => navigator.serviceWorker.controller !== null));
      await typeKeys(browser, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
      await finish(browser);
      assert.equal(await consoleText(browser), session('450\n25\n'));
      // What a phone keeps on its home screen is in the worker's cache as
      // well: the manifest and the icons it and the page name.
      const kept = await browser.execute(async () => {
        const [name, ...others] = await caches.keys();
        const cache = await caches.open(name);
        const manifest = await (await cache.match(
          document.querySelector('link[rel=manifest]').href)).json();
        const icons = [...manifest.icons.map((icon) => new URL(icon.src, location.href).href),
          document.querySelector('link[rel=apple-touch-icon]').href];
        const answers = await Promise.all(icons.map((icon) => cache.match(icon)));
        return [others.length, manifest.start_url, manifest.scope,
          ...answers.map((answer) => `${answer?.status} ${answer?.headers.get('content-type')}`)];
      });
      assert.deepEqual(kept, [0, './', './', ...Array(4).fill('200 image/png')]);
    }, [own]);

    // The two ways of seeing a request do see one.
    const control = await (async () => {
      await browser.navigate(`${origin}/control.html`);
      await browser.waitFor('the control page\'s image to be asked for',
        () => performance.getEntriesByType('resource').length > 0);
      return browser.execute(() => performance.getEntriesByType('resource')
        .map((entry) => new URL(entry.name).pathname));
    })().catch((error) => error.message);
    results.push(JSON.stringify(control).includes('"/seen.svg"') && served.includes('/seen.svg')
      ? 'ok a request is seen by the server and in the resource timing'
      : `FAILED a request is seen: ${JSON.stringify(control)}, ${served}`);
  } finally {
    server.close();
    server.closeAllConnections?.();
    await browser.quit();
  }
  console.log(results.join('\n'));
  if (results.some((r) => r.startsWith('FAILED'))) process.exitCode = 1;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Navigation start to the voltage prompt on screen (the first frame after it
// is in the console), and the Enter after the second number to the table in
// the console and to the frame that shows it, medians of 20, taken as the
// Chromium figures are; and Enter to table once more when the program is run
// again in the same page (JavaScriptCore starts WebAssembly in its slower
// tiers). WebDriver runs no script before the page's own, and
// the page has its prompt out by the time its load has been reported; so the
// page loads in a frame over the whole window of a page beside it, which
// looks at the frame's console at every frame of the display (both run in one
// event loop and show in the same frames). For that the session lets file
// pages see each other.
async function timing([page, outputDir]) {
  const copy = copyPage(page);
  const url = pathToFileURL(copy).href;
  const harness = path.join(path.dirname(copy), 'harness.html');
  fs.writeFileSync(harness, '<!DOCTYPE html><title>harness</title><style>html, body, iframe '
    + '{ margin: 0; border: 0; width: 100%; height: 100%; display: block; }</style>');
  const browser = await startWebKit(scratch, ['--allow-file-access-from-file-urls=true']);
  const figures = {
    prompt: [], tableInConsole: [], tableAfterHandler: [], tableFrame: [], tableAgain: [],
  };
  try {
    await browser.navigate(pathToFileURL(harness).href);
    for (let i = 0; i < 20; ++i) {
      figures.prompt.push(await browser.execute((src, prompt) => new Promise((resolve, reject) => {
        document.querySelector('iframe')?.remove();
        const frame = document.createElement('iframe');
        frame.title = 'the page';
        const start = performance.now();
        const look = () => {
          const log = frame.contentDocument?.getElementById('console');
          if (frame.contentWindow.location.href === src && log?.textContent.endsWith(prompt)) {
            resolve(performance.now() + performance.timeOrigin
              - frame.contentWindow.performance.timeOrigin);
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
    const table = async (cold) => {
      await waitForState(browser, 'reading');
      await browser.press('450', KEY.ENTER);
      await waitForState(browser, 'reading');
      await browser.press('25');
      await browser.execute(() => {
        const log = document.getElementById('console');
        window.timing = {};
        if (window.watching) return;
        window.watching = true;
        new MutationObserver(() => {
          if (!window.timing.table && log.textContent.includes('90% (mA): ')) {
            window.timing.table = performance.now();
            requestAnimationFrame(() => { window.timing.tableFrame = performance.now(); });
          }
        }).observe(log, { subtree: true, childList: true, characterData: true });
        addEventListener('keydown', (event) => {
          if (event.key === 'Enter') {
            window.timing.enter = event.timeStamp;
            window.timing.handled = performance.now();
          }
        }, true);
      });
      await browser.press(KEY.ENTER);
      await browser.waitFor('the frame showing the table', () => window.timing.tableFrame !== undefined);
      const t = await browser.execute(() => window.timing);
      if (cold) {
        figures.tableInConsole.push(t.table - t.enter);
        figures.tableAfterHandler.push(t.table - t.handled);
        figures.tableFrame.push(t.tableFrame - t.enter);
      } else {
        figures.tableAgain.push(t.table - t.enter);
      }
    };
    for (let i = 0; i < 20; ++i) {
      await load(browser, url);
      await table(true);
      // Run again in the same page: the program's code is warm by now.
      await finish(browser);
      await browser.press(KEY.ENTER);
      await table(false);
    }
  } finally {
    await browser.quit();
  }
  const report = [
    `WebKitGTK ${browser.capabilities.browserVersion} (MiniBrowser)`,
    `navigation start to voltage prompt shown, median of 20: ${median(figures.prompt).toFixed(1)} ms`,
    `Enter to table in the console, median of 20: ${median(figures.tableInConsole).toFixed(2)} ms`
      + ` (${median(figures.tableAfterHandler).toFixed(2)} ms of it after the page's key handler began)`,
    `Enter to the frame showing the table, median of 20: ${median(figures.tableFrame).toFixed(1)} ms`,
    `the same, run again in the same page: Enter to table in the console, median of 20: `
      + `${median(figures.tableAgain).toFixed(2)} ms`,
  ].join('\n');
  fs.mkdirSync(outputDir, { recursive: true });
  fs.writeFileSync(path.join(outputDir, 'timing-webkit.txt'), `${report}\n`);
  console.log(report);
}

if (mode === '--timing') await timing(rest);
else await browserTests([mode, ...rest]);
