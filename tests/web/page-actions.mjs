// What the page's browser checks do to the page and read from it, written once
// for every engine against the tab of drivers.mjs: load it, type, paste, press
// a phone's keys, wait for the console's state or text; the program's own
// output for the same bytes; and what each suite's checks share.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { PageNotStarted, WAIT } from './harness.mjs';
import { VOLTAGE_PROMPT, typedSession } from './typed-session.mjs';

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
export const focused = (tab) => tab.eval(() => document.activeElement.id);
export const field = (tab) => tab.eval(() => document.getElementById('keyboard').value);
export const endingHidden = (tab) => tab.eval(() => document.getElementById('ending').hidden);

// Until the console shows text; on the limit, the difference.
export async function expectText(tab, text, message) {
  await tab.waitFor('the console to show the text',
    (t) => document.getElementById('console').textContent === t, text).catch(() => {});
  assert.equal(await consoleText(tab), text, message);
}

// The page at the voltage prompt, its tube list filled, or PageNotStarted with what it shows: at
// once where its start failed (it says so) or its script was stopped (a
// script error, its policy refusing it: where the driver sees that), else
// at the limit.
export async function load(tab, url) {
  const mark = tab.problemsMark();
  await tab.goto(url);
  const { stopped, end } = tab.untilScriptStopped(mark);
  const started = tab.waitFor('the voltage prompt', () => document.getElementById('console')
    ?.dataset.state === 'reading' || document.getElementById('ending')?.hidden === false)
    .then(() => [], () => []);
  const problems = await Promise.race([started, stopped]);
  end();
  const [reading, shown] = await tab.eval(() => [
    document.getElementById('console')?.dataset.state === 'reading',
    document.getElementById('ending')?.hidden === false
      ? document.getElementById('ending').textContent
      : `${document.title}: ${document.body?.innerText.slice(0, 200) || '(nothing seen)'}`]);
  if (!reading) {
    throw new PageNotStarted(`the page did not start: it does not read the voltage; it shows "${shown}"`
      + (problems.length > 0 ? `; ${problems.join('; ')}` : ''));
  }
  // What the first screen does not need comes once the prompt is shown:
  // the tube list (and with it the runs kept and the reading panel).
  await tab.waitFor('the tube list', () => document.getElementById('tube').options.length > 1);
}

// The page loaded again, as a reload, and what it restores from the
// browser's storage there to read: load()'s voltage prompt, the page's
// texts in the language kept (data-language set) and the runs kept on the
// page (their bar made), then until(...args) in the page, where the check
// reads something more particular (what names it); on the limit the
// check's own assertion says what differs.
export async function reload(tab, url, what, until, ...args) {
  await load(tab, url);
  await tab.waitFor('the page\'s texts in their language and the runs kept on the page', () => {
    const root = document.documentElement;
    return root.dataset.language === root.lang && document.querySelector('.runs-bar') !== null;
  });
  if (until) await tab.waitFor(what, until, ...args).catch(() => {});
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

// Run in the page: each text line of the elements that selector names, as
// the browser lays it out: its width in columns (tabs to the next multiple
// of eight) and the line boxes it takes (those of the Range over its text).
export function textLines(selector) {
  const lines = [];
  for (const log of document.querySelectorAll(selector)) {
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
}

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

// Run in the page: a point of the console on screen (the page scrolls to
// the cursor), a target for a tap or a click (tab.tap(consolePoint)).
export function consolePoint() {
  const box = document.getElementById('console').getBoundingClientRect();
  return { x: box.x + box.width / 2, y: Math.max(box.top + 20, Math.min(box.bottom, innerHeight) - 10) };
}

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

// Each line typed at a prompt and ended with Enter.
export const typeLines = async (tab, lines) => {
  for (const line of lines) {
    await waitForState(tab, 'reading');
    if (line !== '') await tab.type(line);
    await tab.press('Enter');
  }
};
// Earlier runs stay on the page below the console, each as it ended, the
// newest first: here the oldest first.
export const earlierRuns = (tab) => tab.eval(() => [...document.querySelectorAll('#earlier .run')].reverse()
  .map((run) => [run.querySelector('pre').textContent, run.querySelector('.note')?.textContent ?? '']));

// What the console suite's checks share: the context (see checks.mjs), the
// session a typed text gives, the console once input was typed ahead, and
// the list the checks go into (check(name, run, options) adds one).
export function consoleContext(ctx) {
  const { engine, url, banner, read, program } = ctx;
  const pause = read('pause_posix.txt');
  const fresh = banner + VOLTAGE_PROMPT;
  const session = (typed) => typedSession(typed, banner, read('table_450_25.out'), pause).session;
  // The console once the program has read input typed ahead at its first
  // prompt (all of it echoed at once) and its pause has taken a key.
  const echoed = (bytes) => programOutput(program, bytes).replace(VOLTAGE_PROMPT, VOLTAGE_PROMPT + bytes);
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });
  return { engine, url, banner, read, program, pause, fresh, session, echoed, checks, check };
}

// What the hosted suite's checks share; each may ask the tests' own server.
export function hostedContext(ctx) {
  const { hosted, banner, read } = ctx;
  const pause = read('pause_posix.txt');
  const session = (typed) => typedSession(typed, banner, read('table_450_25.out'), pause).session;
  // The program inside a page: its base93, the same in both pages.
  const programOf = (html) => html.match(/<script type="application\/gzip;encoding=base93" id="program">\s*(\S+)\s*<\/script>/)[1];
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, allow: ['http://127.0.0.1:'], ...options });
  return { hosted, banner, read, pause, session, programOf, checks, check };
}

// Until the page's origin keeps one cache only, named name (the worker of
// that build has taken over), within the waits' limit; asked again and
// again, as the caches answer later.
export async function untilOnlyCache(tab, name) {
  const deadline = Date.now() + WAIT.timeout;
  while (Date.now() < deadline && !(await tab.eval(async (wanted) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === wanted;
  }, name))) {
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
}
