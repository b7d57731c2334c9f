// The page's browser checks, each written once for every engine against
// the tab of drivers.mjs. A check is { name, run(tab), needs, scheme, allow }:
// needs names what it takes that some engines cannot do (drivers.mjs's
// CANNOT says which and why); scheme 'dark' runs it in a browser of its own
// in dark mode; allow lists URL prefixes it may ask for besides the page.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { WAIT, expectedPolicy, policyOf } from './harness.mjs';
import { SUB_PATH, serveFolder, serveFolders } from './static-host.mjs';
import {
  DISSIPATION_PROMPT, PAUSE_PROMPT, VOLTAGE_PROMPT, selectConsole, typedSession,
} from './typed-session.mjs';

const runner = fileURLToPath(new URL('../../cmake/run-wasi.mjs', import.meta.url));

// What the program writes to standard output given these bytes on standard
// input, run by the WASI runner under node (no terminal, so its pause does
// not wait).
export function programOutput(program, input) {
  const run = spawnSync(process.execPath, [runner, program], { input, maxBuffer: 64 << 20 });
  assert.equal(run.status, 0, `the runner: ${run.stderr}`);
  return run.stdout.toString();
}

// Equal texts, too long to show whole: where they part.
export function sameText(actual, expected, message) {
  if (actual === expected) return;
  let at = 0;
  while (actual[at] === expected[at]) at += 1;
  const near = (text) => JSON.stringify(text.slice(Math.max(0, at - 40), at + 40));
  assert.fail(`${message}: at character ${at} of ${expected.length}, ${near(actual)}`
    + ` where ${near(expected)} was expected (${actual.length} characters)`);
}

// The page's state and text, and waits for them.
export const state = (tab) => tab.eval(() => document.getElementById('console').dataset.state);
export const consoleText = (tab) => tab.eval(() => document.getElementById('console').textContent);
export const waitForState = (tab, wanted) => tab.waitFor(`the console's state ${wanted}`,
  (s) => document.getElementById('console').dataset.state === s, wanted);
export const waitForText = (tab, wanted) => tab.waitFor(`the console to show ${JSON.stringify(wanted)}`,
  (s) => document.getElementById('console').textContent.includes(s), wanted);
const focused = (tab) => tab.eval(() => document.activeElement.id);
const field = (tab) => tab.eval(() => document.getElementById('keyboard').value);
const endingHidden = (tab) => tab.eval(() => document.getElementById('ending').hidden);

// Until the console shows text; on the limit, the difference.
async function expectText(tab, text, message) {
  await tab.waitFor('the console to show the text',
    (t) => document.getElementById('console').textContent === t, text).catch(() => {});
  assert.equal(await consoleText(tab), text, message);
}

// The page at the voltage prompt, or the test fails with what it shows.
export async function load(tab, url) {
  await tab.goto(url);
  await tab.waitFor('the voltage prompt', () => document.getElementById('console')
    ?.dataset.state === 'reading' || document.getElementById('ending')?.hidden === false)
    .catch(() => {});
  const [reading, shown] = await tab.eval(() => [
    document.getElementById('console')?.dataset.state === 'reading',
    document.getElementById('ending')?.hidden === false
      ? document.getElementById('ending').textContent
      : `${document.title}: ${document.body?.innerText.slice(0, 200)}`]);
  assert.ok(reading, `the page reads the voltage; it shows "${shown}"`);
}

export async function typeKeys(tab, keys) {
  for (const { text, end } of keys) {
    await waitForState(tab, 'reading');
    await tab.type(text);
    await tab.press(end === 'enter' ? 'Enter' : 'Control+d');
  }
}

// Types the two numbers, each with Enter, and waits for the pause.
export async function typeNumbers(tab, voltage, dissipation) {
  await typeKeys(tab, [{ text: voltage, end: 'enter' }, { text: dissipation, end: 'enter' }]);
  await waitForState(tab, 'key');
}

export async function finish(tab) {
  await waitForState(tab, 'key');
  await tab.press('q');
  await waitForState(tab, 'ended');
}

// Two frames: whatever the page does once per frame has been done.
export const frames = (tab) => tab.eval(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));

// What a phone's keyboard sends for a key (sent as script: a driver's keys
// all have key codes): keydown with key code 229, then beforeinput
// (insertText with the key's text, insertLineBreak for Enter,
// deleteContentBackward for Backspace); when the page does not take it, the
// field changes as the browser would change it, and input follows. Some
// phones' keyboards send a beforeinput that cannot be cancelled
// ({ cancelable: false }): the field always changes.
export const phoneKey = (tab, key, { cancelable = true } = {}) => tab.eval((sent, cancelable) => {
  const keyboard = document.getElementById('keyboard');
  const code = { key: 'Unidentified', keyCode: 229, bubbles: true, cancelable: true };
  keyboard.dispatchEvent(new KeyboardEvent('keydown', code));
  const inputType = { '\n': 'insertLineBreak', Backspace: 'deleteContentBackward' }[sent]
    ?? 'insertText';
  const init = { inputType, data: inputType === 'insertText' ? sent : null, bubbles: true, cancelable };
  if (keyboard.dispatchEvent(new InputEvent('beforeinput', init)) || !cancelable) {
    if (inputType === 'deleteContentBackward') {
      const end = keyboard.selectionEnd;
      const start = keyboard.selectionStart === end ? Math.max(0, end - 1) : keyboard.selectionStart;
      keyboard.setRangeText('', start, end, 'end');
    } else {
      keyboard.setRangeText(sent, keyboard.selectionStart, keyboard.selectionEnd, 'end');
    }
    keyboard.dispatchEvent(new InputEvent('input', { ...init, cancelable: false }));
  }
  keyboard.dispatchEvent(new KeyboardEvent('keyup', code));
}, key, cancelable);

// Run in the page: whether the cursor's line (its box and the text on its
// line) or, once the program has ended, the line that offers to run it
// again lies wholly within the visual viewport.
export function inView() {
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
export const waitInView = (tab, when) => tab.waitFor(`the cursor's line wholly on screen ${when}`, inView);

// A paste as a user makes one: the text copied with Ctrl+C from a field
// put in the page for the moment (no driver has a clipboard that takes a
// megabyte), then Ctrl+V into the console's keyboard. When Ctrl+V went. The
// field's copy event puts the text on the clipboard as it is: a field's own
// value has its CRs made line feeds.
export async function paste(tab, text) {
  await tab.eval((pasted) => {
    const holder = document.createElement('textarea');
    holder.id = 'clipboard';
    holder.wrap = 'off';
    holder.value = pasted;
    holder.addEventListener('copy', (event) => {
      event.clipboardData.setData('text/plain', pasted);
      event.preventDefault();
    });
    document.body.append(holder);
    holder.focus();
    holder.select();
  }, text);
  await tab.press('Control+c');
  await tab.eval(() => {
    document.getElementById('clipboard').remove();
    document.getElementById('keyboard').focus();
  });
  const started = Date.now();
  await tab.press('Control+v');
  return started;
}

// A point of the console on screen (the page scrolls to the cursor).
const consolePoint = (tab) => tab.eval(() => {
  const box = document.getElementById('console').getBoundingClientRect();
  return { x: box.x + box.width / 2, y: Math.max(box.top + 20, Math.min(box.bottom, innerHeight) - 10) };
});

// axe-core's violations of the page, every rule (the best practices and the
// experimental ones included).
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
export const axeViolations = (tab) => tab.eval(`async () => {
  ${axeSource}
  const rules = Object.fromEntries(window.axe.getRules().map((r) => [r.ruleId, { enabled: true }]));
  const result = await window.axe.run(document, { rules, resultTypes: ['violations'] });
  return result.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
}`);

// A phone, as puppeteer emulates one.
export const PHONE = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// The console's checks: the terminal, its keys, phones, pastes, safety.
// ctx: { engine, url (the page alone in a folder), page, program, banner,
// read(name of a file of tests/e2e), transcripts, outputDir, note(line) }.
export function consoleChecks(ctx) {
  const { engine, url, banner, read, program } = ctx;
  const pause = read('pause_posix.txt');
  const fresh = banner + VOLTAGE_PROMPT;
  const session = (typed) => typedSession(typed, banner, read('table_450_25.out'), pause).session;
  // The console once the program has read input typed ahead at its first
  // prompt (all of it echoed at once) and its pause has taken a key.
  const echoed = (bytes) => programOutput(program, bytes).replace(VOLTAGE_PROMPT, VOLTAGE_PROMPT + bytes);
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  check('the page file: at most 150,000 bytes, its exact Content-Security-Policy, no manifest', () => {
    const html = fs.readFileSync(ctx.page, 'utf8');
    const size = Buffer.byteLength(html);
    assert.ok(size <= 150000, `the page is at most 150,000 bytes (${size} bytes)`);
    assert.equal(policyOf(html), expectedPolicy(html, false), 'the Content-Security-Policy, exactly');
    assert.doesNotMatch(html, /manifest|serviceWorker/, 'the single file has no manifest or service worker');
  }, { browserless: true });

  check('the banner and the voltage prompt, the keyboard in the console', async (tab) => {
    await load(tab, url);
    assert.equal(await consoleText(tab), fresh);
    assert.equal(await focused(tab), 'keyboard');
    assert.deepEqual(await tab.eval(() => {
      const e = document.getElementById('console');
      return [e.tagName, e.getAttribute('role'), e.getAttribute('aria-live'), getComputedStyle(e).tabSize];
    }), ['PRE', 'log', 'polite', '8']);
    // A click on the console, not on a selection, gives it the keys back.
    await tab.eval(() => document.activeElement.blur());
    assert.equal(await focused(tab), '');
    const point = await consolePoint(tab);
    await tab.clickAt(point.x, point.y);
    await tab.waitFor('the keyboard to have the focus', () => document.activeElement.id === 'keyboard');
  });

  // The page's policy at work: script put into the page does not run, and
  // the refusal is reported.
  const injections = [
    ['an inline script', () => {
      const script = document.createElement('script');
      script.textContent = 'window.injected = true;';
      document.body.append(script);
    }],
    ['an event handler attribute', () => {
      const button = document.createElement('button');
      button.setAttribute('onclick', 'window.injected = true;');
      document.body.append(button);
      button.click();
      button.remove();
    }],
    ['a string for setTimeout', () => { setTimeout('window.injected = true;'); }],
  ];
  for (const [name, inject] of injections) {
    check(`the Content-Security-Policy: ${name} put into the page does not run`, async (tab) => {
      await load(tab, url);
      const [ran, refused] = await tab.eval(`() => new Promise((resolve) => {
        let refused = null;
        document.addEventListener('securitypolicyviolation', (event) => {
          refused = event.violatedDirective;
        }, { once: true });
        (${inject})();
        const look = (frame) => {
          if (refused || frame > 600) resolve([window.injected ?? false, refused]);
          else requestAnimationFrame(() => look(frame + 1));
        };
        look(0);
      })`);
      assert.equal(ran, false, 'the script did not run');
      assert.match(refused ?? 'no refusal reported', /^script-src/);
      await tab.clearProblems();
    });
  }

  check('a tap on the console gives it the keys, as on a phone', async (tab) => {
    await tab.viewport({ ...PHONE, width: 390, height: 844 });
    await load(tab, url);
    await tab.eval(() => document.activeElement.blur());
    const point = await consolePoint(tab);
    await tab.tap(point.x, point.y);
    await tab.waitFor('the keyboard to have the focus', () => document.activeElement.id === 'keyboard');
  }, { needs: ['touch', 'phone'] });

  for (const transcript of ctx.transcripts) {
    const [input, table] = transcript.split('=');
    check(`transcript ${input}`, async (tab) => {
      const typed = typedSession(read(`${input}.in`), banner, read(`${table}.out`), pause);
      await load(tab, url);
      await typeKeys(tab, typed.keys);
      await finish(tab);
      assert.equal(await consoleText(tab), typed.session);
    });
  }

  check('Backspace erases what it echoed', async (tab) => {
    await load(tab, url);
    await tab.type('4509');
    await tab.press('Backspace');
    await expectText(tab, `${fresh}450`);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await tab.type('2x');
    await tab.press('Backspace');
    await tab.type('5');
    await tab.press('Enter');
    await finish(tab);
    assert.equal(await consoleText(tab), session('450\n25\n'));
  });

  check('the pause waits for a key pressed after its prompt', async (tab) => {
    await load(tab, url);
    // Put into the field at once: the numbers, then an empty line and a
    // letter typed ahead.
    await tab.eval(() => {
      const keyboard = document.getElementById('keyboard');
      keyboard.value = '450\n25\n\nq';
      keyboard.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
    });
    await waitForState(tab, 'key');
    const waiting = await consoleText(tab);
    assert.ok(waiting.endsWith(`\n\n${PAUSE_PROMPT}`), 'the pause prompt is out');
    assert.ok(!waiting.includes('q'), 'what was typed ahead is dropped');
    await frames(tab);
    assert.equal(await state(tab), 'key', 'the pause still waits');
    await tab.press('k');
    await waitForState(tab, 'ended');
    assert.equal(await consoleText(tab), `${waiting}\n`, 'the key is not echoed');
  });

  // Each ends the pause and leaves nothing behind: the program ends, no
  // new run starts, and the next run starts with nothing typed.
  const pauseEnders = [
    ['Enter', (tab) => tab.press('Enter')],
    ['Escape', (tab) => tab.press('Escape')],
    ['an arrow', (tab) => tab.press('ArrowDown')],
    ['a click on the console', async (tab) => {
      const point = await consolePoint(tab);
      await tab.clickAt(point.x, point.y);
    }],
    ['a phone key', (tab) => phoneKey(tab, 'k')],
    ['a phone Enter', (tab) => phoneKey(tab, '\n')],
    ['a phone Backspace', (tab) => phoneKey(tab, 'Backspace')],
    ['a phone key whose beforeinput cannot be cancelled', (tab) => phoneKey(tab, 'k', { cancelable: false })],
    ['a phone Enter whose beforeinput cannot be cancelled', (tab) => phoneKey(tab, '\n', { cancelable: false })],
    ['a paste of lines (Ctrl+V)', (tab) => paste(tab, '450\n25\n')],
  ];
  for (const [name, press] of pauseEnders) {
    check(`${name} at the pause ends it, with nothing left over`, async (tab) => {
      await load(tab, url);
      await typeNumbers(tab, '450', '25');
      const waiting = await consoleText(tab);
      await frames(tab);
      await press(tab);
      await waitForState(tab, 'ended');
      await frames(tab);
      assert.equal(await state(tab), 'ended', 'no new run');
      assert.equal(await consoleText(tab), `${waiting}\n`);
      assert.equal(await field(tab), '');
      assert.equal(await endingHidden(tab), false);
      assert.equal(await focused(tab), 'keyboard');
      await tab.click('#again');
      await waitForState(tab, 'reading');
      await frames(tab);
      assert.equal(await consoleText(tab), fresh);
    });
  }

  // Once the program has ended: what runs it again, and what does nothing.
  const atTheEnd = [
    ['Enter', (tab) => tab.press('Enter'), true],
    ['a phone Enter', (tab) => phoneKey(tab, '\n'), true],
    ['a phone Enter whose beforeinput cannot be cancelled', (tab) => phoneKey(tab, '\n', { cancelable: false }), true],
    ['a letter', (tab) => tab.press('k'), false],
    ['a phone key', (tab) => phoneKey(tab, 'k'), false],
    ['a phone key whose beforeinput cannot be cancelled', (tab) => phoneKey(tab, 'k', { cancelable: false }), false],
    ['a paste of lines (Ctrl+V)', (tab) => paste(tab, '450\n25\n'), false],
  ];
  for (const [name, act, runs] of atTheEnd) {
    check(`${name} once the program has ended ${runs ? 'runs it again' : 'does nothing'}`, async (tab) => {
      await load(tab, url);
      await typeNumbers(tab, '450', '25');
      await tab.press('q');
      await waitForState(tab, 'ended');
      const ended = await consoleText(tab);
      await act(tab);
      if (runs) await waitForState(tab, 'reading');
      await frames(tab);
      assert.equal(await state(tab), runs ? 'reading' : 'ended');
      assert.equal(await consoleText(tab), runs ? fresh : ended);
      assert.equal(await field(tab), '');
    });
  }

  check('text selected with the mouse at the pause leaves it waiting', async (tab) => {
    await load(tab, url);
    await typeNumbers(tab, '450', '25');
    const waiting = await consoleText(tab);
    await frames(tab);
    // Along the table's first line, from its start to its end, in the
    // middle of the window (a drag near its edge would scroll the page).
    const line = await tab.eval(() => {
      const text = document.getElementById('console').firstChild;
      const range = document.createRange();
      const start = text.data.indexOf('Max. Plate Current');
      range.setStart(text, start);
      range.setEnd(text, text.data.indexOf('\n', start));
      scrollBy(0, range.getBoundingClientRect().top - innerHeight / 2);
      const box = range.getBoundingClientRect();
      const y = box.top + box.height / 2;
      return { from: { x: box.left + 2, y }, to: { x: box.right - 2, y } };
    });
    await tab.drag(line.from, line.to);
    await frames(tab);
    assert.ok(await tab.eval(() => document.getSelection().toString().startsWith('Max. Plate')), 'the line is selected');
    assert.equal(await state(tab), 'key', 'the pause still waits');
    assert.equal(await consoleText(tab), waiting);
    // The selection gone and the keys back, a key ends the pause.
    await tab.eval(() => {
      document.getSelection().removeAllRanges();
      document.getElementById('keyboard').focus();
    });
    await tab.press('k');
    await waitForState(tab, 'ended');
    assert.equal(await consoleText(tab), `${waiting}\n`);
  });

  check('a tap at the pause ends it, also with the keyboard put away; a tap on the button runs it again', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    await typeNumbers(tab, '450', '25');
    const waiting = await consoleText(tab);
    await tab.eval(() => document.activeElement.blur());
    const box = await tab.eval(() => document.getElementById('cursor').getBoundingClientRect().toJSON());
    await tab.tap(box.x - 20, box.y + box.height / 2);
    await waitForState(tab, 'ended');
    assert.equal(await consoleText(tab), `${waiting}\n`);
    await tab.waitFor('the button on screen', () => {
      const button = document.getElementById('again').getBoundingClientRect();
      return button.top >= 0 && button.bottom <= innerHeight;
    });
    const again = await tab.eval(() => document.getElementById('again').getBoundingClientRect().toJSON());
    await tab.tap(again.x + again.width / 2, again.y + again.height / 2);
    await waitForState(tab, 'reading');
    assert.equal(await consoleText(tab), fresh);
  }, { needs: ['touch', 'phone'] });

  check('running again, by Enter and by the button', async (tab) => {
    await load(tab, url);
    await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
    await finish(tab);
    assert.equal(await endingHidden(tab), false);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    assert.equal(await consoleText(tab), fresh, 'a fresh run');
    assert.equal(await endingHidden(tab), true);
    await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
    await finish(tab);
    await tab.click('#again');
    await waitForState(tab, 'reading');
    assert.equal(await focused(tab), 'keyboard');
    await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), session('450 25\n'));
  });

  check('a run again that fails says why, and the page still runs the program', async (tab) => {
    await load(tab, url);
    await typeNumbers(tab, '450', '25');
    await tab.press('q');
    await waitForState(tab, 'ended');
    // The next instance cannot be made, as when the browser is out of memory.
    await tab.eval(() => {
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = () => {
        WebAssembly.instantiate = instantiate;
        return Promise.reject(new RangeError('Out of memory'));
      };
    });
    await tab.press('Enter');
    await waitForText(tab, 'Out of memory');
    await waitForState(tab, 'ended');
    assert.equal(await consoleText(tab), '\nThe program could not run: Out of memory\n');
    assert.equal(await endingHidden(tab), false);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    assert.equal(await consoleText(tab), fresh);
    await tab.type('450 25');
    await tab.press('Enter');
    await finish(tab);
    assert.equal(await consoleText(tab), session('450 25\n'));
  });

  // Enter held down: the key-down does what Enter does, its repeats nothing.
  check('Enter held at the end starts one run, its repeats type nothing', async (tab) => {
    await load(tab, url);
    await typeNumbers(tab, '450', '25');
    await tab.press('q');
    await waitForState(tab, 'ended');
    await tab.keyDown('Enter');
    await waitForState(tab, 'reading');
    for (let i = 0; i < 5; ++i) await tab.keyDown('Enter'); // repeats
    await tab.keyUp('Enter');
    await frames(tab);
    assert.equal(await consoleText(tab), fresh);
    assert.equal(await state(tab), 'reading');
    await typeNumbers(tab, '450', '25');
    assert.ok((await consoleText(tab)).startsWith(`${fresh}450\n${DISSIPATION_PROMPT}25\n`));
  }, { needs: ['key repeats'] });

  check('Enter held at the pause ends it, its repeats leave the table on screen', async (tab) => {
    await load(tab, url);
    await typeNumbers(tab, '450', '25');
    const waiting = await consoleText(tab);
    await tab.keyDown('Enter');
    await waitForState(tab, 'ended');
    for (let i = 0; i < 5; ++i) await tab.keyDown('Enter'); // repeats
    await tab.keyUp('Enter');
    await frames(tab);
    assert.equal(await state(tab), 'ended', 'no new run');
    assert.equal(await consoleText(tab), `${waiting}\n`);
  }, { needs: ['key repeats'] });

  check("a phone's keyboard: keys, Backspace and Enter as key code 229 and their input, the pause, running again", async (tab) => {
    await load(tab, url);
    for (const key of [...'4509', 'Backspace', '\n']) await phoneKey(tab, key);
    await waitForText(tab, DISSIPATION_PROMPT);
    for (const key of [...'25', '\n']) await phoneKey(tab, key);
    await waitForState(tab, 'key');
    await phoneKey(tab, 'x');
    await waitForState(tab, 'ended');
    assert.equal(await consoleText(tab), session('450\n25\n'));
    await phoneKey(tab, '\n');
    await waitForState(tab, 'reading');
    await frames(tab);
    assert.equal(await state(tab), 'reading', 'one fresh run');
    assert.equal(await consoleText(tab), fresh);
    assert.equal(await field(tab), '');
  });

  // Pasted, as a paste event brings it: what the program reads is what the
  // same bytes give it on standard input, every line echoed at once.
  const pastes = [
    { name: '"1" and a million zeros, then Enter', typed: '1', pasted: '0'.repeat(1e6), enter: true },
    { name: '100,000 empty lines, then 450 and 25', typed: '', pasted: `${'\n'.repeat(1e5)}450\n25\n` },
    {
      name: 'lines with CR LF and a line left open', typed: '4', pasted: '50\r\n2', enter: '5',
      // The first line goes at once; the second is typed on at the second prompt.
      session: () => `${fresh}450\n${DISSIPATION_PROMPT}25\n`
        + read('table_450_25.out').split(VOLTAGE_PROMPT + DISSIPATION_PROMPT)[1] + pause,
    },
    { name: 'lines ended by a lone CR', typed: '', pasted: '450\r25\r' },
    // 1,500 spaces for the first read to skip (more than the program reads
    // at once), then 346 zeros and 450: the 349 characters of the voltage;
    // then 25.
    { name: 'a line longer than the program\'s read buffer', typed: '',
      pasted: `${' '.repeat(1500)}${'0'.repeat(346)}45025`, enter: true },
  ];
  for (const { name, typed, pasted, enter, session: expected } of pastes) {
    check(`pasted: ${name}`, async (tab) => {
      await load(tab, url);
      await tab.type(typed);
      const started = await paste(tab, pasted);
      if (typeof enter === 'string') await tab.type(enter);
      if (enter) await tab.press('Enter');
      await waitForState(tab, 'key');
      const seconds = (Date.now() - started) / 1000;
      await tab.press('q');
      await waitForState(tab, 'ended');
      const bytes = typed + pasted.replace(/\r\n?/g, '\n') + (typeof enter === 'string' ? enter : '')
        + (enter ? '\n' : '');
      sameText(await consoleText(tab), expected ? expected() : echoed(bytes), 'the session');
      ctx.note(`${name}: the pause ${seconds.toFixed(2)} s after the paste`);
    });
  }

  // The same pastes with twenty runs on the page above them.
  check('pasted after twenty runs: "1" and a million zeros, then 100,000 empty lines', async (tab) => {
    await load(tab, url);
    for (let run = 0; run < 20; ++run) {
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    for (const { name, typed, pasted, enter } of pastes.slice(0, 2)) {
      await tab.type(typed);
      const started = await paste(tab, pasted);
      if (enter) await tab.press('Enter');
      await waitForState(tab, 'key');
      const seconds = (Date.now() - started) / 1000;
      await tab.press('q');
      await waitForState(tab, 'ended');
      sameText(await consoleText(tab), echoed(typed + pasted + (enter ? '\n' : '')), 'the session');
      ctx.note(`${name}, after twenty runs: the pause ${seconds.toFixed(2)} s after the paste`);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    assert.equal(await tab.eval(() => document.querySelectorAll('#earlier .run').length), 22);
  });

  check('a line longer than the read buffer, put in at once as a phone commits a word', async (tab) => {
    const line = `${' '.repeat(1500)}${'0'.repeat(345)}450025`;
    await load(tab, url);
    await tab.commit(line);
    await tab.press('Enter');
    await finish(tab);
    const output = programOutput(program, `${line}\n`);
    assert.ok(output.includes('Max. Plate Current (mA): 5.55556\n'), '4500 V and 25 W');
    sameText(await consoleText(tab), echoed(`${line}\n`), 'the session');
  }, { needs: ['commit'] });

  // A line across the end of the program's read buffer (1,024 bytes): the
  // spaces put 4500 and 25 at every place around it, so that a byte lost or
  // kept twice at the boundary, or a line of exactly 1,024 bytes (the
  // voltage's, with the dissipation on the next line), changes the table.
  // Each run after the first starts by Enter in the same page.
  check('a line across the read buffer\'s end, at every offset around 1,024 bytes', async (tab) => {
    const wrong = [];
    await load(tab, url);
    const lines = [];
    for (let spaces = 1010; spaces <= 1030; ++spaces) {
      lines.push(`${' '.repeat(spaces)}4500 25\n`, `${' '.repeat(spaces)}4500\n25\n`);
    }
    for (const [i, line] of lines.entries()) {
      const spaces = line.length - line.trimStart().length;
      if (i > 0) {
        await tab.press('Enter');
        await waitForState(tab, 'reading');
      }
      await paste(tab, line);
      // The pause, or the program asking for more: bytes went astray.
      await tab.waitFor('the pause or another read', () => ['key', 'reading']
        .includes(document.getElementById('console').dataset.state));
      if (await state(tab) === 'reading') await tab.press('Control+d', 'Control+d');
      await finish(tab);
      const shown = await consoleText(tab);
      const expected = echoed(line);
      if (shown !== expected || !expected.includes('Max. Plate Current (mA): 5.55556\n')) {
        wrong.push(`${spaces} spaces, then ${JSON.stringify(line.trimStart())}`);
      }
    }
    assert.deepEqual(wrong, [], 'the table for 4500 V and 25 W after so many spaces');
  });

  check('a line longer than a number, typed: 349 characters are the voltage', async (tab) => {
    // 450 after 346 zeros, then 25: a read that took one character more or
    // less would compute another table.
    const line = `${'0'.repeat(346)}45025`;
    await load(tab, url);
    await typeKeys(tab, [{ text: line, end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), `${fresh}${line}\n`
      + read('table_450_25.out').slice(VOLTAGE_PROMPT.length) + pause);
  });

  check('typed HTML stays text: no element, nothing runs, the echo shows it', async (tab) => {
    const markup = '<b>&amp;</b><img src=x onerror=alert(1)>';
    await load(tab, url);
    await tab.eval(() => {
      window.alerts = [];
      window.alert = (text) => window.alerts.push(text);
    });
    await tab.type(markup);
    await expectText(tab, fresh + markup, 'the echo while typing');
    const made = () => tab.eval(() => [[...document.querySelectorAll('#console *')].map((e) => e.id || e.tagName),
      document.images.length, window.alerts]);
    assert.deepEqual(await made(), [['SPAN', 'cursor'], 0, []], 'no element made, nothing run');
    await tab.press('Enter');
    await finish(tab);
    await frames(tab);
    assert.equal(await consoleText(tab),
      typedSession(`${markup}\n`, banner, read('table_nothing_read.out'), pause).session);
    assert.deepEqual(await made(), [['SPAN', 'cursor'], 0, []], 'no element made, nothing run');
  });

  check('copying the console gives its text with the tabs', async (tab) => {
    await load(tab, url);
    await typeKeys(tab, [{ text: '640', end: 'enter' }, { text: '81', end: 'enter' }]);
    await finish(tab);
    const selected = await tab.eval(selectConsole);
    // Chromium leaves a selection's last line break out of its text.
    const text = await consoleText(tab);
    assert.ok(selected === text || `${selected}\n` === text, 'the selection is the text');
    assert.ok(selected.includes('\n\t Current at 30% (mA): 37.9688\n'));
    await tab.eval(() => document.getSelection().removeAllRanges());
    fs.mkdirSync(ctx.outputDir, { recursive: true });
    await tab.viewport({ width: 600, height: 560 });
    await tab.screenshot(path.join(ctx.outputDir, `session-${engine}.png`));
  });

  check('in a short window the cursor\'s line stays on screen, and then the offer to run again', async (tab) => {
    await tab.viewport({ width: 600, height: 420 });
    await load(tab, url);
    await waitInView(tab, 'at the voltage prompt');
    await tab.type('450');
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await waitInView(tab, 'at the dissipation prompt');
    await tab.type('25');
    await tab.press('Enter');
    await waitForState(tab, 'key');
    await waitInView(tab, 'at the pause, after the table');
    assert.ok(await tab.eval(() => scrollY > 0), 'the page has scrolled');
    await tab.press('q');
    await waitForState(tab, 'ended');
    await waitInView(tab, 'once the program has ended');
    const before = await tab.eval(() => innerHeight);
    await tab.viewport({ width: 600, height: 320 });
    await tab.waitFor('the window to shrink', (height) => innerHeight < height, before);
    await waitInView(tab, 'once the window has shrunk');
  });

  // axe-core, light and dark (a browser of its own in dark mode), on the
  // desk and on a phone, at the prompt, once the program has ended, with a
  // note, and with two runs above the third (on a touch screen with the
  // hint where to tap).
  for (const scheme of ['light', 'dark']) {
    for (const [where, size, needs] of [['desk', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
      check(`axe-core, ${where}, ${scheme}: no violations`, async (tab) => {
        await tab.viewport(size);
        await load(tab, url);
        const [dark, paper] = await tab.eval(() => [matchMedia('(prefers-color-scheme: dark)').matches,
          getComputedStyle(document.body).backgroundColor]);
        assert.equal(dark, scheme === 'dark', 'the colour scheme');
        assert.equal(paper === 'rgb(251, 251, 248)', scheme === 'light', `${scheme} paper: ${paper}`);
        assert.deepEqual(await axeViolations(tab), [], 'at the prompt');
        await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
        await finish(tab);
        await frames(tab);
        assert.deepEqual(await axeViolations(tab), [], 'once the program has ended');
        assert.ok((await consoleText(tab)).startsWith(fresh));
        await tab.press('Enter');
        await typeKeys(tab, [{ text: '640V', end: 'enter' }]);
        await waitForState(tab, 'key');
        await frames(tab);
        assert.notEqual(await tab.eval(() => document.getElementById('note').textContent), '', 'a note');
        assert.deepEqual(await axeViolations(tab), [], 'with a note');
        await finish(tab);
        await tab.press('Enter');
        await waitForState(tab, 'reading');
        await tab.eval(() => document.activeElement.blur());
        await frames(tab);
        assert.deepEqual(await tab.eval(() => [document.querySelectorAll('#earlier .run').length,
          matchMedia('(pointer: coarse)').matches === !document.getElementById('hint').hidden]), [2, true],
        'two earlier runs; the hint on a touch screen');
        assert.deepEqual(await axeViolations(tab), [], 'with two earlier runs (and the hint)');
      }, { needs, scheme });
    }
  }

  // Each line typed at a prompt and ended with Enter.
  const typeLines = async (tab, lines) => {
    for (const line of lines) {
      await waitForState(tab, 'reading');
      if (line !== '') await tab.type(line);
      await tab.press('Enter');
    }
  };
  // Earlier runs stay on the page above the next one, each as it ended.
  const earlierRuns = (tab) => tab.eval(() => [...document.querySelectorAll('#earlier .run')]
    .map((run) => [run.querySelector('pre').textContent, run.querySelector('.note')?.textContent ?? '']));
  // Run in the page: selects the i-th earlier run's text, as a user's drag
  // would, and gives the selection's text.
  const selectRun = (tab, i) => tab.eval((index) => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelectorAll('#earlier .run > pre')[index]);
    document.getSelection().removeAllRanges();
    document.getSelection().addRange(range);
    return document.getSelection().toString();
  }, i);

  for (const [where, size, needs] of [['desk', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
    check(`${where}: running again keeps each earlier run above the new one, its text exact and selectable`, async (tab) => {
      await tab.viewport(size);
      await load(tab, url);
      const ended = [];
      for (const [i, lines] of [['450 25'], ['450', '25'], ['640V']].entries()) {
        await typeLines(tab, lines);
        await finish(tab);
        ended.push(await consoleText(tab));
        // Enter, then the button, then Enter.
        if (i === 1) await tab.click('#again');
        else await tab.press('Enter');
        await waitForState(tab, 'reading');
        await waitInView(tab, `at the prompt of run ${i + 2}`);
        assert.equal(await consoleText(tab), fresh, 'the new run\'s console');
        assert.deepEqual((await earlierRuns(tab)).map(([text]) => text), ended, 'the earlier runs, as they ended');
      }
      assert.equal(ended[0], session('450 25\n'));
      assert.equal(ended[1], session('450\n25\n'));
      assert.deepEqual(await tab.eval(() => {
        const cursors = document.querySelectorAll('#cursor');
        const earlier = document.getElementById('earlier');
        return [cursors.length, cursors[0].parentElement.id,
          earlier.compareDocumentPosition(document.getElementById('console')) & Node.DOCUMENT_POSITION_FOLLOWING,
          earlier.querySelectorAll('[role], [aria-live]').length];
      }), [1, 'console', 4, 0], 'one cursor, in the console below the earlier runs; the earlier runs are no live region');
      for (const [i, text] of ended.entries()) {
        const selected = await selectRun(tab, i);
        // Chromium leaves a selection's last line break out of its text.
        assert.ok(selected === text || `${selected}\n` === text, `run ${i + 1} selected is its text`);
      }
      // A click on the console gives it the keys back, as after any
      // selection (WebKit takes the focus from the field for one).
      await tab.eval(() => document.getSelection().removeAllRanges());
      const point = await consolePoint(tab);
      await tab.clickAt(point.x, point.y);
      await tab.waitFor('the keyboard to have the focus', () => document.activeElement.id === 'keyboard');
      await typeLines(tab, ['640', '81']);
      await waitForState(tab, 'key');
      await waitInView(tab, 'at the pause of run 4');
      assert.ok((await consoleText(tab)).includes('Max. Plate Current (mA): 126.562\n'));
    }, { needs });
  }

  // What the program could not read as it was meant: a note outside the
  // console, beside the table; none for what it reads whole.
  const NOTES = [
    ['text after the voltage', ['640V'],
      '“640V”: the program took 640 as the plate voltage and could not read “V” after it as the plate dissipation; the table is NaN. Type 640 without the unit “V”, then the dissipation.'],
    ['a decimal comma in the dissipation', ['450', '6,5'],
      '“6,5”: the program reads no decimal comma, so it took 6 as the plate dissipation; the table is for 6 W. Type 6.5, not 6,5.'],
    ['a decimal comma in the voltage', ['640,5'],
      '“640,5”: the program reads no decimal comma, so it took 640 as the plate voltage and could not read the plate dissipation; the table is NaN. Type 640.5, not 640,5 (two numbers on one line: a space between them).'],
    ['a sign and an exponent', ['-4.5e2', '+25'], ''],
    ['empty lines', ['', '  ', '450', '', '25'], ''],
    ['both numbers on one line', ['450 25'], ''],
    ['a unit after the dissipation', ['640', '81W'], ''],
  ];
  for (const [name, lines, note] of NOTES) {
    check(`${note ? 'a note' : 'no note'} for ${name}`, async (tab) => {
      await load(tab, url);
      await typeLines(tab, lines);
      await waitForState(tab, 'key');
      await frames(tab);
      assert.equal(await tab.eval(() => document.getElementById('note').textContent), note);
      assert.ok(!(await consoleText(tab)).includes('Type 6') || !note, 'the note is not in the console');
      await finish(tab);
      assert.equal(await tab.eval(() => document.getElementById('note').textContent), note, 'once the program has ended');
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      assert.deepEqual((await earlierRuns(tab)).map(([, kept]) => kept), [note], 'the earlier run keeps its note');
      assert.equal(await tab.eval(() => document.getElementById('note').textContent), '', 'the new run has none');
    });
  }

  // Run in the page: whether the note and the table's lines (the maximum to
  // the 90 % line) are all on screen together.
  const noteWithTable = () => {
    const log = document.getElementById('console');
    const text = log.firstChild;
    const start = text.data.indexOf('Max. Plate Current');
    const end = text.data.indexOf('\n', text.data.indexOf('90% (mA)'));
    const range = document.createRange();
    range.setStart(text, start);
    range.setEnd(text, end);
    const rects = [...range.getClientRects(), document.getElementById('note').getBoundingClientRect()];
    const viewport = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
    return start >= 0 && rects.every((r) => r.top >= viewport.offsetTop - 0.5
      && r.bottom <= viewport.offsetTop + viewport.height + 0.5);
  };
  for (const [where, size, needs] of [['desk 1280x800', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
    check(`${where}: the note on screen together with the table, at the pause and once ended, below an earlier run`, async (tab) => {
      await tab.viewport(size);
      await load(tab, url);
      // A run above: the page scrolls to the second run's table.
      await typeLines(tab, ['640', '81']);
      await finish(tab);
      await tab.press('Enter');
      await typeLines(tab, ['450', '6,5']);
      await waitForState(tab, 'key');
      await tab.waitFor('the note and the table on screen at the pause', noteWithTable);
      await finish(tab);
      await tab.waitFor('the note and the table on screen once ended', noteWithTable);
      await waitInView(tab, 'once ended');
    }, { needs });
  }

  // The table comes at once after "640V" and Enter; a user still typing the
  // dissipation ends the pause with its first key and runs the program
  // again with Enter. The run with its table and its note stays.
  check('"640V", Enter, then "81" and Enter: the NaN table and its note stay above the new run', async (tab) => {
    await load(tab, url);
    await tab.type('640V');
    await tab.press('Enter');
    await waitForState(tab, 'key');
    await tab.type('81');
    await waitForState(tab, 'ended');
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    const [[text, note], ...others] = await earlierRuns(tab);
    assert.deepEqual(others, []);
    assert.ok(text.startsWith(`${fresh}640V\n${DISSIPATION_PROMPT}Max. Plate Current (mA): NaN\n`), text);
    assert.ok(text.endsWith(`${PAUSE_PROMPT}\n`));
    assert.match(note, /^“640V”: .* Type 640 without the unit “V”, then the dissipation\.$/);
    assert.equal(await consoleText(tab), fresh);
  });

  // On a touch screen, where to tap: before the first tap, and whenever the
  // program waits while the keyboard is put away; never in the console.
  const hint = (tab) => tab.eval(() => {
    const element = document.getElementById('hint');
    const box = element.getBoundingClientRect();
    const shown = !element.hidden && box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;
    return shown ? element.textContent : null;
  });
  const waitHint = (tab, wanted) => tab.waitFor(`the hint ${wanted}`, (text) => {
    const element = document.getElementById('hint');
    const box = element.getBoundingClientRect();
    const shown = !element.hidden && box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;
    return (shown ? element.textContent : null) === text;
  }, wanted);
  check('phone 360x640 with touch: a hint where to tap, until tapped and whenever the keyboard is away', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    await waitHint(tab, 'Tap the console to type');
    assert.equal(await consoleText(tab), fresh, 'not in the console');
    let point = await consolePoint(tab);
    await tab.tap(point.x, point.y);
    await waitHint(tab, null);
    assert.equal(await focused(tab), 'keyboard');
    await tab.eval(() => document.activeElement.blur());
    await waitHint(tab, 'Tap the console to type');
    point = await consolePoint(tab);
    await tab.tap(point.x, point.y);
    await waitHint(tab, null);
    await typeLines(tab, ['450 25']);
    await waitForState(tab, 'key');
    assert.equal(await hint(tab), null, 'none at the pause with the keyboard there');
    await tab.eval(() => document.activeElement.blur());
    await waitHint(tab, 'Tap the console to go on');
    point = await consolePoint(tab);
    await tab.tap(point.x, point.y);
    await waitForState(tab, 'ended');
    await waitHint(tab, null);
    assert.equal(await consoleText(tab), session('450 25\n'));
  }, { needs: ['touch', 'phone', 'coarse pointer'] });

  check('desk: no hint, the keyboard in the console from the start', async (tab) => {
    await tab.viewport({ width: 1280, height: 800 });
    await load(tab, url);
    assert.equal(await focused(tab), 'keyboard');
    await tab.eval(() => document.activeElement.blur());
    await frames(tab);
    assert.equal(await hint(tab), null);
  });

  // The tests' server sees what the page asks of its own origin: the page
  // alone in its folder, and a control page that asks for an image.
  let server;
  const serve = async () => {
    if (server) return server;
    const control = fs.mkdtempSync(path.join(ctx.outputDir, 'control-'));
    fs.writeFileSync(path.join(control, 'seen.svg'),
      '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>');
    fs.writeFileSync(path.join(control, 'control.html'), '<!DOCTYPE html><title>control</title>'
      + '<link rel="icon" href="data:,"><img src="/seen.svg" alt="">');
    const host = await serveFolders({ '/alone/': path.dirname(fileURLToPath(url)), '/': control });
    ctx.cleanups.push(() => {
      host.stop();
      fs.rmSync(control, { recursive: true, force: true });
    });
    server = { origin: host.origin, served: host.requests };
    return server;
  };

  check('served over HTTP, the page asks for nothing but itself', async (tab) => {
    const { origin, served } = await serve();
    served.length = 0;
    await load(tab, `${origin}/alone/valthorniquemar.html`);
    await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), session('450 25\n'));
    assert.deepEqual(served.filter((u) => u !== '/favicon.ico'), ['/alone/valthorniquemar.html']);
  }, { allow: ['http://127.0.0.1:'] });

  // What shows that nothing was asked for does see a request.
  check('a request is seen, by the server and by the tab', async (tab) => {
    const { origin, served } = await serve();
    await tab.goto(`${origin}/control.html`);
    await tab.waitFor('the control page\'s image to be asked for',
      () => performance.getEntriesByType('resource').length > 0);
    assert.ok(served.includes('/seen.svg'), 'the server saw it');
    assert.ok((await tab.requests()).includes(`${origin}/seen.svg`), 'the tab saw it');
  }, { allow: ['http://127.0.0.1:'] });

  return checks;
}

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

// The hosted page's checks. ctx adds hosted (its folder).
export function hostedChecks(ctx) {
  const { hosted, banner, read } = ctx;
  const pause = read('pause_posix.txt');
  const session = (typed) => typedSession(typed, banner, read('table_450_25.out'), pause).session;
  // The program inside a page: its base64, the same in both pages.
  const programOf = (html) => html.match(/<script type="application\/gzip;encoding=base64" id="program">\s*(\S+)\s*<\/script>/)[1];
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, allow: ['http://127.0.0.1:'], ...options });

  check('the hosted folder: its files, its exact policy, the same program', () => {
    const html = fs.readFileSync(path.join(hosted, 'index.html'), 'utf8');
    const size = Buffer.byteLength(html);
    // As it is, so that a host that does not compress it transfers no more.
    assert.ok(size <= 150000, `the page is at most 150,000 bytes (${size} bytes)`);
    assert.equal(policyOf(html), expectedPolicy(html, true), 'the Content-Security-Policy, exactly');
    assert.equal(programOf(html), programOf(fs.readFileSync(ctx.page, 'utf8')), 'the same program');
    // (And for each other language its manifest and its texts: checks-languages.mjs.)
    assert.deepEqual(fs.readdirSync(hosted)
      .filter((name) => !/^(manifest-.+\.webmanifest|messages-.+\.json)$/.test(name)).sort(),
      ['apple-touch-icon.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'icon.svg',
        'index.html', 'manifest.webmanifest', 'service-worker.js']);
  }, { browserless: true });

  check(`served from ${SUB_PATH}: its icons of the sizes given, the tiles opaque, the maskable drawing inside the safe zone`, async (tab) => {
    const host = await serveFolder(hosted, SUB_PATH);
    try {
      await load(tab, host.url);
      const manifest = JSON.parse(fs.readFileSync(path.join(hosted, 'manifest.webmanifest'), 'utf8'));
      assert.deepEqual(await tab.eval(iconsSeen, manifest), [
        'icon-192.png any 192x192 corners transparent',
        'icon-512.png any 512x512 corners transparent',
        'icon-maskable-512.png maskable 512x512 opaque, drawn only within 40 %',
        'apple-touch-icon.png apple-touch-icon 180x180 opaque, drawn only within 40 %',
        'icon.svg icon any',
        'icon-192.png icon 192x192',
      ]);
    } finally {
      await host.stop();
    }
  });

  // The cache's name changes with every file the worker keeps: so a
  // changed page, manifest or icon reaches an installed copy.
  check('the worker\'s cache is named after the build and every file it keeps', () => {
    const worker = fs.readFileSync(path.join(hosted, 'service-worker.js'), 'utf8');
    // The list as the worker makes it, an array of this realm.
    const files = Array.from(vm.runInNewContext(worker.match(/const FILES = (\[.*\]);/)[1]))
      .filter((name) => name !== './');
    const hash = (data) => crypto.createHash('sha256').update(data).digest('hex');
    const digest = hash(files.map((name) => `${hash(fs.readFileSync(path.join(hosted, name)))}\n`).join(''));
    assert.deepEqual(files.sort(), fs.readdirSync(hosted).filter((name) => name !== 'service-worker.js').sort(),
      'the worker keeps every file of the folder');
    assert.match(worker, new RegExp(`const BUILD = 'valthorniquemar-[^']*-${digest.slice(0, 16)}';`));
  }, { browserless: true });

  check(`served from ${SUB_PATH}: installable, its manifest parsed`, async (tab) => {
    const host = await serveFolder(hosted, SUB_PATH);
    try {
      await load(tab, host.url);
      const { installabilityErrors, errors, url } = await tab.installability();
      assert.deepEqual(installabilityErrors, [], 'installable');
      assert.deepEqual(errors, [], 'the manifest parses');
      assert.equal(url, `${host.url}manifest.webmanifest`);
    } finally {
      await host.stop();
    }
  }, { needs: ['app manifest'] });

  check(`served from ${SUB_PATH}: kept by its service worker, working with the server gone`, async (tab) => {
    const host = await serveFolder(hosted, SUB_PATH);
    const own = host.url;
    try {
      await load(tab, own);
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT);
      assert.equal(await tab.eval(async () => (await navigator.serviceWorker.ready).scope), own,
        'the worker\'s scope is the page\'s folder');
      await load(tab, own);
      assert.equal(await tab.eval(() => navigator.serviceWorker.controller?.scriptURL),
        `${own}service-worker.js`, 'a service worker controls the page after a reload');
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await consoleText(tab), session('450 25\n'));
    } finally {
      await host.stop();
    }
    assert.deepEqual(host.requests.filter((p) => !p.startsWith(SUB_PATH) && p !== '/favicon.ico'), [],
      'nothing asked for outside the page\'s folder');
    await assert.rejects(fetch(own), 'the server is gone');
    await load(tab, own);
    assert.ok(await tab.eval(() => navigator.serviceWorker.controller !== null), 'the worker, offline');
    assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
    await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), session('450\n25\n'));
    // What a phone keeps on its home screen is in the worker's cache as
    // well: the manifest and the icons it and the page name.
    const kept = await tab.eval(async () => {
      const [name, ...others] = await caches.keys();
      const cache = await caches.open(name);
      const manifest = await (await cache.match(document.querySelector('link[rel=manifest]').href)).json();
      const icons = [...manifest.icons.map((icon) => new URL(icon.src, location.href).href),
        document.querySelector('link[rel=apple-touch-icon]').href];
      const answers = await Promise.all(icons.map((icon) => cache.match(icon)));
      return [others.length, manifest.start_url, manifest.scope,
        ...answers.map((answer) => `${answer?.status} ${answer?.headers.get('content-type')}`)];
    });
    assert.deepEqual(kept, [0, './', './', ...Array(4).fill('200 image/png')]);
    const missing = await tab.eval(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      const manifest = document.querySelector('link[rel=manifest]').href;
      const icons = (await (await cache.match(manifest)).json()).icons
        .map((icon) => new URL(icon.src, manifest).href);
      const linked = [...document.querySelectorAll('link[href]')].map((link) => link.href);
      const kept = await Promise.all([...linked, ...icons].map(async (file) => [file, await cache.match(file)]));
      return kept.filter(([, answer]) => answer?.status !== 200).map(([file]) => file);
    });
    assert.deepEqual(missing, [], 'the worker keeps every file the page and its manifest link');
  });


  // The next release: the same folder built as the next version, served in
  // the first one's place once that one's worker controls the page, by a
  // host that sends the caching headers common hosts send. Each host is on
  // a port of its own: an origin of its own, with a worker and caches of
  // its own; the browser's HTTP cache holds what it sent.
  const CACHING = {
    'Last-Modified only': {},
    'Cache-Control: max-age=600': { 'cache-control': 'max-age=600' },
    'Cache-Control: no-cache': { 'cache-control': 'no-cache' },
  };
  // A hosted folder's release, as its page's heading says it, and the name
  // of its worker's cache in the folder at url.
  const releaseOf = (folder) => fs.readFileSync(path.join(folder, 'index.html'), 'utf8')
    .match(/<h1>VALTHORNIQUEMAR ([^<]+)<\/h1>/)[1];
  const cacheOf = (folder, url) => `${fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8')
    .match(/const BUILD = '([^']+)'/)[1]} ${url}`;
  const shown = (tab) => tab.eval(() => [document.querySelector('h1').textContent, document.title]);
  for (const [name, caching] of Object.entries(CACHING)) {
    check(`the next release reaches an installed copy within two reloads, ${name}; offline too, the old cache gone`, async (tab) => {
      const next = ctx.hostedNext;
      assert.ok(next, 'the next release is built (--next, VALTHORNIQUEMAR_NEXT_RELEASE=ON)');
      const [release, nextRelease] = [releaseOf(hosted), releaseOf(next)];
      assert.notEqual(release, nextRelease);
      const heading = (version) => [`VALTHORNIQUEMAR ${version}`,
        `VALTHORNIQUEMAR ${version}: bias table for output tubes`];
      const host = await serveFolder(hosted, SUB_PATH, caching);
      const nextCache = cacheOf(next, host.url);
      const reloads = [];
      try {
        await load(tab, host.url);
        await tab.eval(async () => { await navigator.serviceWorker.ready; });
        await load(tab, host.url);
        assert.ok(await tab.eval(() => navigator.serviceWorker.controller !== null),
          'a service worker controls the page');
        assert.deepEqual(await shown(tab), heading(release));
        // The host's files replaced by the next release's, changed now.
        host.folders[SUB_PATH] = next;
        host.changed = new Date();
        while (reloads.length < 2 && reloads.at(-1) !== nextRelease) {
          await load(tab, host.url);
          reloads.push((await shown(tab))[0].replace('VALTHORNIQUEMAR ', ''));
          if (reloads.at(-1) === nextRelease) break;
          // The visit had the browser look for a new worker: once the next
          // release's cache is the only one, that worker has taken over.
          // (Asked again and again from here: the caches answer later.)
          const deadline = Date.now() + WAIT.timeout;
          while (Date.now() < deadline && !(await tab.eval(async (wanted) => {
            const names = await caches.keys();
            return names.length === 1 && names[0] === wanted;
          }, nextCache))) {
            await new Promise((resolve) => { setTimeout(resolve, 100); });
          }
        }
      } finally {
        await host.stop();
      }
      ctx.note(`${name}: ${reloads.map((r, i) => `reload ${i + 1} showed ${r}`).join(', ')}`);
      assert.equal(reloads.at(-1), nextRelease, `the next release within two reloads (${reloads})`);
      await assert.rejects(fetch(host.url), 'the server is gone');
      await load(tab, host.url);
      assert.deepEqual(await shown(tab), heading(nextRelease), 'the next release, offline');
      assert.deepEqual(await tab.eval(() => caches.keys()), [nextCache], 'no cache of the old release');
      assert.equal(await consoleText(tab), banner + VOLTAGE_PROMPT, 'the prompt, offline');
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      assert.equal(await consoleText(tab), session('450 25\n'));
    });
  }

  // Another build put in place: its worker takes over the open page at once,
  // and the older build's cache goes.
  check(`served from ${SUB_PATH}: a new build takes over the open page, its older cache gone`, async (tab) => {
    const next = fs.mkdtempSync(path.join(ctx.outputDir, 'next-build-'));
    try {
      for (const name of fs.readdirSync(hosted)) fs.copyFileSync(path.join(hosted, name), path.join(next, name));
      const worker = path.join(next, 'service-worker.js');
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const BUILD = '([^']*)';/, "const BUILD = '$1-next';"));
      const host = await serveFolder(hosted, SUB_PATH);
      try {
        await load(tab, host.url);
        await tab.eval(() => navigator.serviceWorker.ready);
        await load(tab, host.url);
        assert.ok(await tab.eval(() => navigator.serviceWorker.controller !== null), 'controlled');
        host.folders[SUB_PATH] = next;
        await tab.eval(async () => {
          window.changed = false;
          navigator.serviceWorker.addEventListener('controllerchange', () => { window.changed = true; });
          await (await navigator.serviceWorker.getRegistration()).update();
        });
        await tab.waitFor('the new build\'s worker to control the page', () => window.changed);
        // Once its activation is done.
        const names = await tab.eval(async () => {
          const { active } = await navigator.serviceWorker.getRegistration();
          for (let waited = 0; active.state !== 'activated' && waited < 60000; waited += 50) {
            await new Promise((resolve) => { setTimeout(resolve, 50); });
          }
          return caches.keys();
        });
        assert.equal(names.length, 1, `one cache: ${names}`);
        assert.match(names[0], /-next /, 'the new build\'s');
      } finally {
        await host.stop();
      }
    } finally {
      fs.rmSync(next, { recursive: true, force: true });
    }
  });

  // Two copies of the page on one host: each keeps its own offline copy.
  check('two folders on one host keep a cache each', async (tab) => {
    const host = await serveFolders({ '/tools/bias/': hosted, '/other/bias/': hosted });
    try {
      for (const folder of ['/tools/bias/', '/other/bias/']) {
        await load(tab, host.origin + folder);
        await tab.eval(async () => {
          const registration = await navigator.serviceWorker.ready;
          const worker = registration.active;
          if (worker.state !== 'activated') {
            await new Promise((resolve) => worker.addEventListener('statechange', () => {
              if (worker.state === 'activated') resolve();
            }));
          }
        });
      }
      const names = (await tab.eval(() => caches.keys())).map((name) => name.split(' ')[1]).sort();
      assert.deepEqual(names, [`${host.origin}/other/bias/`, `${host.origin}/tools/bias/`]);
    } finally {
      await host.stop();
    }
  });

  return checks;
}

// The page on phones and on the desk: the console's lines measured as the
// browser lays them out (a Range per text line; its client rects are its
// line boxes), and the cursor's line on screen after every write and key.
export function layoutChecks(ctx) {
  const { engine, url } = ctx;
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
  // Each text line of the console and of the earlier runs above it, with
  // the number of line boxes it takes on screen, and its width in columns
  // (tabs to the next multiple of eight).
  const measureLines = (tab) => tab.eval(() => {
    const lines = [];
    for (const log of document.querySelectorAll('#console, #earlier .run > pre')) {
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
  const typeInView = async (tab, text, when) => {
    for (const key of text) {
      await tab.type(key);
      await waitInView(tab, `${when}, after typing "${key}"`);
    }
  };
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  for (const viewport of [...phones, ...desks]) {
    check(`${viewport.name}: no line wraps, the cursor's line always on screen`, async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      const fontSize = await tab.eval(() => parseFloat(getComputedStyle(document.getElementById('console')).fontSize));
      // On the desk the widest line fits at the page's own text size.
      if (viewport.isMobile) assert.ok(fontSize >= 11 && fontSize <= 16, `the console's text is ${fontSize}px`);
      else assert.equal(fontSize, 16, 'the console\'s text on the desk, px');
      await waitInView(tab, 'at the voltage prompt');
      if (viewport.width >= 360 && viewport.isMobile) {
        // The page says what it is, and the prompt is on the first screen.
        assert.equal(await tab.eval(() => scrollY), 0, 'the page is not scrolled');
        assert.ok(await tab.eval(() => document.querySelector('h1').getBoundingClientRect().top >= 0));
      }
      // The widest table lines there are: 40 columns.
      await typeInView(tab, '7', 'at the voltage prompt');
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await waitInView(tab, 'at the dissipation prompt');
      await typeInView(tab, '0.0001', 'at the dissipation prompt');
      await tab.press('Enter');
      await waitForState(tab, 'key');
      await waitInView(tab, 'at the pause');
      if (viewport.width === 360) {
        await tab.screenshot(path.join(ctx.outputDir, `${engine}-phone-pause.png`));
      }
      await tab.press('q');
      await waitForState(tab, 'ended');
      await waitInView(tab, 'once the program has ended');
      await tab.screenshot(path.join(ctx.outputDir, `${engine}-${viewport.width}-ended.png`));
      // Run again: the earlier run stays above, laid out as it was.
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await waitInView(tab, 'at the voltage prompt of the second run');
      await tab.type('7');
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await tab.type('0.0001');
      await tab.press('Enter');
      await waitForState(tab, 'key');
      await waitInView(tab, 'at the pause of the second run');
      await tab.press('q');
      await waitForState(tab, 'ended');
      await waitInView(tab, 'once the second run has ended');
      const lines = await measureLines(tab);
      assert.equal(lines.filter((l) => l.line.includes('90% (mA): 0.0128571')).length, 2,
        'both tables are out');
      assert.ok(lines.some((l) => l.columns === 40), 'a line of 40 columns');
      const wrapped = lines.filter((l) => l.boxes !== 1 && (viewport.width >= 360 || l.columns <= 40));
      assert.deepEqual(wrapped, [], `lines that wrap at ${viewport.width} CSS px`);
      const sideways = await tab.eval(() => [document.documentElement.scrollWidth, innerWidth]);
      assert.ok(sideways[0] <= sideways[1], `no sideways scrolling (${sideways.join(' > ')})`);
      ctx.note(`${viewport.name}: console text ${fontSize.toFixed(2)}px, ${lines.filter((l) => l.boxes > 1).length} lines wrapped`);
    }, { needs: viewport.isMobile ? ['phone'] : [] });
  }

  // An on-screen keyboard: the window's height shrinks (the page laid out
  // anew), or only the visual viewport does (the page scaled up, as a phone
  // does when it keeps the layout).
  check('phone 360x640: the cursor stays on screen as the visible part shrinks', async (tab) => {
    const phone = phones[1];
    await tab.viewport(phone);
    await load(tab, url);
    await tab.type('450');
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await tab.viewport({ ...phone, height: 300 });
    await waitInView(tab, 'in a window shrunk to 300 px');
    await tab.viewport(phone);
    const shrink = async (when) => {
      await tab.pageScale(2.5);
      await tab.waitFor('the visual viewport to shrink', () => visualViewport.height < 300);
      await waitInView(tab, `with the visual viewport shrunk, ${when}`);
      await tab.pageScale(1);
      await tab.waitFor('the visual viewport to grow', () => visualViewport.height > 600);
    };
    await shrink('at the dissipation prompt');
    await tab.type('25');
    await tab.press('Enter');
    await waitForState(tab, 'key');
    await shrink('at the pause');
    await tab.press('q');
    await waitForState(tab, 'ended');
    await waitInView(tab, 'once the program has ended');
    await shrink('once the program has ended');
  }, { needs: ['phone', 'visual viewport'] });

  return checks;
}
