// The page in a real browser (Debian's chromium or firefox-esr, driven by
// puppeteer-core), opened from a copy alone in an empty folder: the console
// as a terminal, the keys at the pause and at the end, a phone's keyboard,
// pastes, what the program reads, and the page's safety.
//
//   browser-test.mjs chromium|firefox PAGE E2E_DIR BANNER OUTPUT_DIR PROGRAM.wasm
//       input=table...              the transcripts typed at the keyboard
//   browser-test.mjs --timing chromium|firefox PAGE HOSTED_DIR OUTPUT_DIR
//                                   the page's figures
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  WAIT, VOLTAGE_PROMPT, DISSIPATION_PROMPT, PAUSE_PROMPT, launch, copyPage, checker, report,
  consoleText, waitForState, waitForText, load, typeKeys, typeNumbers, finish, frames,
  expectedPolicy, policyOf, state,
} from './harness.mjs';
import { selectConsole, typedSession } from './typed-session.mjs';

const [mode, ...rest] = process.argv.slice(2);
const runner = fileURLToPath(new URL('../../cmake/run-wasi.mjs', import.meta.url));

// What the program writes to standard output given these bytes on standard
// input, run by the WASI runner under node (no terminal, so its pause does
// not wait).
function programOutput(program, input) {
  const run = spawnSync(process.execPath, [runner, program], { input, maxBuffer: 64 << 20 });
  assert.equal(run.status, 0, `the runner: ${run.stderr}`);
  return run.stdout.toString();
}

// The console once the program has read input typed ahead at its first
// prompt (every line of it echoed at once) and its pause has taken a key:
// the program's own output with the echo after the first prompt.
const echoedSession = (output, echo) => output.replace(VOLTAGE_PROMPT, VOLTAGE_PROMPT + echo);

// Pastes text into the keyboard field as a user does: the text put on the
// clipboard, then Ctrl+V.
async function paste(tab, text) {
  await tab.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
  await tab.keyboard.down('Control');
  await tab.keyboard.press('KeyV', { commands: ['Paste'] });
  await tab.keyboard.up('Control');
}

// What a phone's keyboard sends for a key: keydown with key code 229, then
// beforeinput (insertText with the key's text, or insertLineBreak for
// Enter); when the page does not take it, the text goes into the field and
// input follows.
const phoneKey = (tab, text) => tab.evaluate((sent) => {
  const field = document.getElementById('keyboard');
  const keydown = new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true, cancelable: true });
  Object.defineProperty(keydown, 'keyCode', { value: 229 });
  field.dispatchEvent(keydown);
  const lineBreak = sent === '\n';
  const init = { inputType: lineBreak ? 'insertLineBreak' : 'insertText', data: lineBreak ? null : sent,
    bubbles: true, cancelable: true };
  if (field.dispatchEvent(new InputEvent('beforeinput', init))) {
    field.setRangeText(sent, field.selectionStart, field.selectionEnd, 'end');
    field.dispatchEvent(new InputEvent('input', { ...init, cancelable: false }));
  }
  field.dispatchEvent(new KeyboardEvent('keyup', { key: 'Unidentified', bubbles: true }));
}, text);

// The elements in the console: the echo of the line being typed and the
// cursor, nothing else.
const consoleElements = (tab) => tab.$eval('#console',
  (log) => [...log.querySelectorAll('*')].map((e) => e.id || e.tagName));

async function browserTests(browserName, [page, e2eDir, bannerFile, outputDir, program, ...transcripts]) {
  const read = (name) => fs.readFileSync(path.join(e2eDir, name), 'utf8');
  const banner = fs.readFileSync(bannerFile, 'utf8');
  const pause = read('pause_posix.txt');
  const url = copyPage(page);
  const requests = [];
  const browser = await launch(browserName);
  const { check, results } = checker(browser, requests);
  const fresh = banner + VOLTAGE_PROMPT;

  const html = fs.readFileSync(page, 'utf8');
  const size = Buffer.byteLength(html);
  assert.ok(size <= 120000, `the page is at most 120,000 bytes (${size} bytes)`);
  assert.equal(policyOf(html), expectedPolicy(html, false), 'the Content-Security-Policy, exactly');
  assert.doesNotMatch(html, /manifest|serviceWorker/, 'the single file has no manifest or service worker');
  try {
    await check('the banner and the voltage prompt, the keyboard in the console', async (tab) => {
      await load(tab, url);
      assert.equal(await consoleText(tab), fresh);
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
      const erased = `${fresh}450`;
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
      // Put into the field at once: the numbers, then an empty line and a
      // letter typed ahead.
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

    // Each ends the pause and leaves nothing behind: the program ends, no
    // new run starts, and the next run starts with nothing typed.
    const pauseEnders = [
      ['Enter', (tab) => tab.keyboard.press('Enter')],
      ['Escape', (tab) => tab.keyboard.press('Escape')],
      ['an arrow', (tab) => tab.keyboard.press('ArrowDown')],
      ['a click on the console', (tab) => tab.click('#console')],
      ['a phone key', (tab) => phoneKey(tab, 'k')],
      ['a phone Enter', (tab) => phoneKey(tab, '\n')],
    ];
    for (const [name, press] of pauseEnders) {
      await check(`${name} at the pause ends it, with nothing left over`, async (tab) => {
        await load(tab, url);
        await typeNumbers(tab, '450', '25');
        const waiting = await consoleText(tab);
        await press(tab);
        await waitForState(tab, 'ended');
        await frames(tab);
        assert.equal(await state(tab), 'ended', 'no new run');
        assert.equal(await consoleText(tab), `${waiting}\n`);
        assert.equal(await tab.$eval('#keyboard', (e) => e.value), '');
        assert.equal(await tab.$eval('#ending', (e) => e.hidden), false);
        await tab.click('#again');
        await waitForState(tab, 'reading');
        await frames(tab);
        assert.equal(await consoleText(tab), fresh);
      });
    }

    await check('a tap at the pause ends it, also with the keyboard put away; a tap on the button runs it again', async (tab) => {
      await tab.setViewport({ width: 360, height: 640, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
      await load(tab, url);
      await typeNumbers(tab, '450', '25');
      const waiting = await consoleText(tab);
      await tab.evaluate(() => document.activeElement.blur());
      const box = await tab.$eval('#cursor', (e) => e.getBoundingClientRect().toJSON());
      await tab.touchscreen.tap(box.x - 20, box.y + box.height / 2);
      await waitForState(tab, 'ended');
      assert.equal(await consoleText(tab), `${waiting}\n`);
      // A tap on the button runs it again.
      await tab.waitForFunction(() => {
        const button = document.getElementById('again').getBoundingClientRect();
        return button.top >= 0 && button.bottom <= innerHeight;
      }, WAIT);
      const again = await tab.$eval('#again', (e) => e.getBoundingClientRect().toJSON());
      await tab.touchscreen.tap(again.x + again.width / 2, again.y + again.height / 2);
      await waitForState(tab, 'reading');
      assert.equal(await consoleText(tab), fresh);
    });

    await check('running again, by Enter and by the button', async (tab) => {
      await load(tab, url);
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await tab.$eval('#ending', (e) => e.hidden), false);
      const session = await consoleText(tab);
      await tab.keyboard.press('Enter');
      await waitForState(tab, 'reading');
      assert.equal(await consoleText(tab), fresh, 'a fresh run');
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

    await check('Enter held at the end starts one run, its repeats type nothing', async (tab) => {
      await load(tab, url);
      await typeNumbers(tab, '450', '25');
      await tab.keyboard.press('KeyQ');
      await waitForState(tab, 'ended');
      await tab.keyboard.down('Enter');
      await waitForState(tab, 'reading');
      for (let i = 0; i < 5; ++i) await tab.keyboard.down('Enter'); // repeats
      await tab.keyboard.up('Enter');
      await frames(tab);
      assert.equal(await consoleText(tab), fresh);
      assert.equal(await state(tab), 'reading');
      await typeNumbers(tab, '450', '25');
      assert.ok((await consoleText(tab)).startsWith(`${fresh}450\n${DISSIPATION_PROMPT}25\n`));
    });

    await check("a phone's keyboard: keys, Enter as keydown 229 and insertLineBreak, running again", async (tab) => {
      await load(tab, url);
      for (const key of [...'450', '\n']) await phoneKey(tab, key);
      await waitForText(tab, DISSIPATION_PROMPT);
      for (const key of [...'25', '\n']) await phoneKey(tab, key);
      await waitForState(tab, 'key');
      await phoneKey(tab, 'x');
      await waitForState(tab, 'ended');
      assert.equal(await consoleText(tab),
        typedSession('450\n25\n', banner, read('table_450_25.out'), pause).session);
      await phoneKey(tab, '\n');
      await waitForState(tab, 'reading');
      await frames(tab);
      assert.equal(await consoleText(tab), fresh);
      assert.equal(await tab.$eval('#keyboard', (e) => e.value), '');
    });

    // Pasted, as a paste event brings it: what the program reads is what
    // the same bytes give it on standard input, in time linear in the size.
    // Headless Firefox's clipboard gives up on a paste of 100 kB (after some
    // seconds, pasting nothing), so there the pastes are smaller.
    const [zeros, emptyLines] = browserName === 'chromium' ? [1e6, 1e5] : [5000, 5000];
    const pastes = [
      { name: `"1" and ${zeros} zeros, then Enter`, typed: '1', pasted: '0'.repeat(zeros), enter: true },
      { name: `${emptyLines} empty lines, then 450 and 25`, typed: '', pasted: `${'\n'.repeat(emptyLines)}450\n25\n` },
      {
        name: 'lines with CR LF and a line left open', typed: '4', pasted: '50\r\n2', enter: '5',
        // The first line goes at once; the second is typed on at the second prompt.
        session: (output) => output.replace(VOLTAGE_PROMPT, `${VOLTAGE_PROMPT}450\n`)
          .replace(DISSIPATION_PROMPT, `${DISSIPATION_PROMPT}25\n`),
      },
    ];
    for (const { name, typed, pasted, enter, session } of pastes) {
      await check(`pasted: ${name}`, async (tab) => {
        await load(tab, url);
        await tab.keyboard.type(typed);
        const started = Date.now();
        await paste(tab, pasted);
        if (typeof enter === 'string') await tab.keyboard.type(enter);
        if (enter) await tab.keyboard.press('Enter');
        await waitForState(tab, 'key');
        const seconds = (Date.now() - started) / 1000;
        assert.ok(seconds < 30, `the table and the pause after ${seconds} s`);
        await tab.keyboard.press('KeyQ');
        await waitForState(tab, 'ended');
        const bytes = typed + pasted.replace(/\r\n/g, '\n') + (typeof enter === 'string' ? enter : '')
          + (enter ? '\n' : '');
        const output = programOutput(program, bytes);
        assert.ok(await consoleText(tab) === (session ?? ((o) => echoedSession(o, bytes)))(output),
          'the session is the program\'s output for the same bytes, with their echo');
        results.push(`   (${name}: the pause after ${seconds.toFixed(2)} s)`);
      });
    }

    await check('a line longer than the program\'s read buffer', async (tab) => {
      // 1,500 spaces for the first read to skip, then a number of 351
      // characters: the first 349 of them are the voltage, the last two the
      // dissipation.
      const line = `${' '.repeat(1500)}${'0'.repeat(345)}450025`;
      await load(tab, url);
      // Chromium inserts it as one piece of text, as a phone's keyboard
      // commits a word; Firefox's driver does not, so there it is pasted.
      if (browserName === 'chromium') await tab.keyboard.sendCharacter(line);
      else await paste(tab, line);
      await tab.keyboard.press('Enter');
      await waitForState(tab, 'key');
      await tab.keyboard.press('KeyQ');
      await waitForState(tab, 'ended');
      const output = programOutput(program, `${line}\n`);
      assert.ok(output.includes('Max. Plate Current (mA): 5.55556\n'), '4500 V and 25 W');
      assert.ok(await consoleText(tab) === echoedSession(output, `${line}\n`));
    });

    await check('typed HTML stays text: no element, nothing runs, the echo shows it', async (tab) => {
      const markup = '<b>&amp;</b><img src=x onerror=alert(1)>';
      const before = requests.length;
      await load(tab, url);
      await tab.keyboard.type(markup);
      assert.equal(await consoleText(tab), fresh + markup, 'the echo while typing');
      assert.deepEqual(await consoleElements(tab), ['SPAN', 'cursor']);
      await tab.keyboard.press('Enter');
      await waitForState(tab, 'key');
      await tab.keyboard.press('KeyQ');
      await waitForState(tab, 'ended');
      await frames(tab);
      assert.ok((await consoleText(tab)).startsWith(`${fresh + markup}\n${DISSIPATION_PROMPT}`));
      assert.deepEqual(await consoleElements(tab), ['SPAN', 'cursor']);
      assert.equal(await tab.evaluate(() => document.images.length), 0);
      assert.deepEqual(requests.slice(before).filter((r) => r !== url), [], 'nothing requested');
    });

    await check('copying the console gives its text with the tabs', async (tab) => {
      await load(tab, url);
      await typeKeys(tab, [{ text: '640', end: 'enter' }, { text: '81', end: 'enter' }]);
      await finish(tab);
      const selected = await tab.evaluate(selectConsole);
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
  report(results);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The page's figures, in headless Chromium on this machine and with its CPU
// slowed four times (CDP Emulation.setCPUThrottlingRate), medians of several
// runs: navigation start to the voltage prompt on screen (the first frame
// after it is in the console); the Enter after the second number to the
// table in the console and to the frame that shows it; and the two pastes,
// from the Ctrl+V that pastes to the frame that shows the pause ("1" and a million
// zeros, then Enter) or the table (100,000 empty lines, then 450 and 25).
async function timing([browserName, page, hostedDir, outputDir]) {
  const url = copyPage(page);
  const browser = await launch(browserName);
  // Chromium alone can throttle its CPU (through CDP), and headless
  // Firefox's clipboard takes no paste of a megabyte: Firefox's figures are
  // the load and the table on this machine.
  const chromium = browserName === 'chromium';
  const lines = [];
  const sizes = [['single-file page', page], ['hosted page (index.html)', path.join(hostedDir, 'index.html')]];
  for (const [name, file] of sizes) {
    const size = fs.statSync(file).size;
    lines.push(`${name}: ${size} bytes (${(size / 1024).toFixed(0)} KiB)`);
  }
  const hostedTotal = fs.readdirSync(hostedDir)
    .reduce((sum, name) => sum + fs.statSync(path.join(hostedDir, name)).size, 0);
  lines.push(`hosted folder, all ${fs.readdirSync(hostedDir).length} files: ${hostedTotal} bytes`);
  try {
    const tab = await browser.newPage();
    const cdp = chromium ? await tab.createCDPSession() : null;
    await tab.evaluateOnNewDocument((prompt, pausePrompt) => {
      // Records the frames after the console first ends with the prompt,
      // after the table's last line arrives and after the pause prompt.
      window.timing = {};
      const frameAfter = (name) => {
        window.timing[name] = performance.now();
        requestAnimationFrame(() => { window.timing[`${name}Frame`] = performance.now(); });
      };
      new MutationObserver(() => {
        const log = document.getElementById('console');
        if (!log) return;
        const text = log.textContent;
        if (!window.timing.prompt && text.endsWith(prompt)) {
          window.timing.prompt = true;
          requestAnimationFrame(() => { window.timing.promptFrame = performance.now(); });
        }
        if (window.timing.armed && !window.timing.table && text.includes('90% (mA): ')) frameAfter('table');
        if (window.timing.armed && !window.timing.pause && text.endsWith(pausePrompt)) frameAfter('pause');
      }).observe(document, { subtree: true, childList: true, characterData: true });
      addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && window.timing.armed && !window.timing.enter
          && window.timing.pasted === undefined) {
          window.timing.enter = event.timeStamp;
          window.timing.handled = performance.now();
        }
      }, true);
    }, VOLTAGE_PROMPT, PAUSE_PROMPT);
    // A paste as in the tests: the text on the clipboard, then Ctrl+V; the
    // time runs from the V's keydown.
    const pasteNow = async (text) => {
      await tab.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
      await tab.evaluate(() => {
        window.timing.armed = true;
        addEventListener('keydown', (event) => {
          if (event.key === 'v' && window.timing.pasted === undefined) window.timing.pasted = event.timeStamp;
        }, true);
      });
      await tab.keyboard.down('Control');
      await tab.keyboard.press('KeyV', { commands: ['Paste'] });
      await tab.keyboard.up('Control');
    };
    const zeros = '0'.repeat(1e6);
    const emptyLines = `${'\n'.repeat(1e5)}450\n25\n`;
    for (const [rate, loads, pastes] of chromium ? [[1, 15, 3], [4, 7, 3]] : [[1, 15, 0]]) {
      await cdp?.send('Emulation.setCPUThrottlingRate', { rate });
      const figures = { prompt: [], inConsole: [], afterHandler: [], frame: [], zeros: [], lines: [] };
      for (let i = 0; i < loads; ++i) {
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
        figures.inConsole.push(t.table - t.enter);
        figures.afterHandler.push(t.table - t.handled);
        figures.frame.push(t.tableFrame - t.enter);
      }
      for (let i = 0; i < pastes; ++i) {
        await tab.goto(url);
        await waitForState(tab, 'reading');
        await tab.keyboard.type('1');
        await pasteNow(zeros);
        await tab.keyboard.press('Enter');
        await tab.waitForFunction(() => window.timing.pauseFrame !== undefined, WAIT);
        figures.zeros.push(await tab.evaluate(() => window.timing.pauseFrame - window.timing.pasted));
        await tab.goto(url);
        await waitForState(tab, 'reading');
        await pasteNow(emptyLines);
        await tab.waitForFunction(() => window.timing.tableFrame !== undefined, WAIT);
        figures.lines.push(await tab.evaluate(() => window.timing.tableFrame - window.timing.pasted));
      }
      const cpu = rate === 1 ? 'this machine' : `CPU throttled ${rate}x`;
      const ms = (values, digits = 1) => `${median(values).toFixed(digits)} ms`;
      lines.push(
        `${cpu}: navigation start to voltage prompt shown, median of ${loads}: ${ms(figures.prompt)}`,
        `${cpu}: Enter to table in the console, median of ${loads}: ${ms(figures.inConsole, 2)}`
          + ` (${ms(figures.afterHandler, 2)} of it after the page's key handler began)`,
        `${cpu}: Enter to the frame showing the table, median of ${loads}: ${ms(figures.frame)}`,
      );
      if (pastes === 0) continue;
      lines.push(
        `${cpu}: "1" and a million zeros pasted, Enter, to the pause shown, median of ${pastes}: ${ms(figures.zeros, 0)}`,
        `${cpu}: 100,000 empty lines and 450, 25 pasted, to the table shown, median of ${pastes}: ${ms(figures.lines, 0)}`,
      );
    }
  } finally {
    await browser.close();
  }
  const text = `${lines.join('\n')}\n`;
  fs.mkdirSync(outputDir, { recursive: true });
  fs.writeFileSync(path.join(outputDir, chromium ? 'timing.txt' : `timing-${browserName}.txt`), text);
  process.stdout.write(text);
}

if (mode === '--timing') await timing(rest);
else await browserTests(mode, rest);
