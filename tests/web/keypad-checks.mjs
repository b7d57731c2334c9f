// The page's keypad below the console, for a touch screen: the digits, the
// point, Backspace and Enter, each as the same key typed; keys for a finger;
// a tap takes no focus. Checks of the same shape as checks.mjs', in the
// console suite.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import {
  PHONE, consoleText, finish, frames, load, state, typeKeys, waitForState, waitForText,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT, PAUSE_PROMPT, VOLTAGE_PROMPT, typedSession } from './typed-session.mjs';

// The keys a phone user needs for the program's numbers, as the keypad's
// buttons name them.
const KEYS = [...'0123456789', '.', 'Backspace', 'Enter'];

// Run in the page: the centre of the key named name, a target for a tap.
function keyCentre(name) {
  const box = [...document.querySelectorAll('#keypad button')]
    .find((button) => (button.getAttribute('aria-label') ?? button.textContent) === name).getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}
// Run in the page: the keypad's buttons, each with its name as assistive
// technology reads it and its box.
const keypadButtons = (tab) => tab.eval(() => [...document.querySelectorAll('#keypad button')]
  .map((button) => ({
    name: button.getAttribute('aria-label') ?? button.textContent,
    box: button.getBoundingClientRect().toJSON(),
  })));

// Presses keys on the keypad, each as a click on its button (the keypad is
// on the page, shown or not, in every engine), each once the program is in
// a state to take it.
const pressKeypad = (tab, keys) => tab.eval(async (names) => {
  const buttons = [...document.querySelectorAll('#keypad button')];
  for (const name of names) {
    const button = buttons.find((b) => (b.getAttribute('aria-label') ?? b.textContent) === name);
    if (!button) throw new Error(`no key ${name}`);
    // A typed key waits for nothing, as a typed one does; Enter, for the
    // read it ends to have been asked for.
    if (name === 'Enter') {
      for (let frame = 0; frame < 3000 && document.getElementById('console').dataset.state === 'running'; ++frame) {
        await new Promise((resolve) => { requestAnimationFrame(resolve); });
      }
    }
    button.click();
  }
}, keys);

// The keys of a line: its characters, Backspace as '\b', Enter at '\n'.
const keysOf = (text) => [...text].map((c) => ({ '\n': 'Enter', '\b': 'Backspace' }[c] ?? c));

export function keypadChecks(ctx) {
  const { url, banner, read } = ctx;
  const pause = read('pause_posix.txt');
  const fresh = banner + VOLTAGE_PROMPT;
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  check('on a touch screen the keypad: digits, point, Backspace, Enter, no comma, each at least 44 px', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    const buttons = await keypadButtons(tab);
    assert.deepEqual(buttons.map((b) => b.name).sort(), [...KEYS].sort(), 'the keys, by name');
    const small = buttons.filter(({ box }) => box.width < 44 || box.height < 44).map((b) => b.name);
    assert.deepEqual(small, [], 'keys smaller than 44x44 CSS px');
    const off = buttons.filter(({ box }) => box.left < 0 || box.right > 360).map((b) => b.name);
    assert.deepEqual(off, [], 'keys off the screen\'s width');
    // The phone's own keyboard stays a text keyboard with Enter and a point.
    assert.ok(['', 'text'].includes(await tab.eval(() => document.getElementById('keyboard').inputMode)));
  }, { needs: ['phone', 'coarse pointer'] });

  check('on the desk no keypad', async (tab) => {
    await tab.viewport({ width: 1280, height: 800 });
    await load(tab, url);
    assert.equal(await tab.eval(() => getComputedStyle(document.getElementById('keypad')).display), 'none');
  });

  // A tap on a key leaves the focus where it was: the phone's keyboard
  // neither opens nor closes, and the hint where to tap stays as it was.
  check('a tap on a key takes no focus: the keyboard stays put away, or open', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    const tapKey = async (name) => {
      const { box } = (await keypadButtons(tab)).find((b) => b.name === name);
      await tab.eval((y) => scrollBy(0, y), Math.max(0, box.bottom - PHONE.height + 10));
      await tab.tap(keyCentre, name);
    };
    const focusAndHint = () => tab.eval(() => [document.activeElement.id || document.activeElement.tagName,
      !document.getElementById('hint').hidden]);
    await tab.eval(() => document.activeElement.blur());
    await frames(tab);
    await tapKey('4');
    await waitForText(tab, `${VOLTAGE_PROMPT}4`);
    await frames(tab);
    assert.deepEqual(await focusAndHint(), ['BODY', true], 'put away: still away, the hint still there');
    await tab.eval(() => document.getElementById('keyboard').focus());
    await frames(tab);
    await tapKey('5');
    await waitForText(tab, `${VOLTAGE_PROMPT}45`);
    await frames(tab);
    assert.deepEqual(await focusAndHint(), ['keyboard', false], 'open: still open, no hint');
    await tapKey('Enter');
    await waitForText(tab, DISSIPATION_PROMPT);
    assert.ok((await consoleText(tab)).endsWith(`${VOLTAGE_PROMPT}45\n${DISSIPATION_PROMPT}`));
  }, { needs: ['phone', 'touch', 'coarse pointer'] });

  // Each transcript of tests/e2e that holds only what the keypad has (the
  // digits, the point, line breaks), keyed on it: the console of the same
  // keys typed.
  for (const transcript of ctx.transcripts) {
    const [input, table] = transcript.split('=');
    const typed = typedSession(read(`${input}.in`), banner, read(`${table}.out`), pause);
    if (!/^[0-9.\n]*$/.test(read(`${input}.in`)) || typed.keys.some((k) => k.end !== 'enter')) continue;
    check(`transcript ${input} on the keypad`, async (tab) => {
      await load(tab, url);
      await pressKeypad(tab, typed.keys.flatMap(({ text }) => [...keysOf(text), 'Enter']));
      await waitForState(tab, 'key');
      await pressKeypad(tab, ['0']);
      await waitForState(tab, 'ended');
      assert.equal(await consoleText(tab), typed.session);
    });
  }

  // Keys with Backspace and the point, and the pause and the end by a key:
  // once typed on the keyboard, once on the keypad, the same console.
  const runs = [
    ['Backspace and the point', ['4509\b\n', '12.5\n'], '.'],
    ['Backspace on an empty line, empty lines', ['\b\n', '\b\b640\n', '\n8\b81\n'], 'Backspace'],
    ['numbers that start and end with a point', ['.5\n', '6.5.\n'], 'Enter'],
    ['a second point, a failed read', ['6.5.\n'], '0'],
  ];
  // A key typed on the keyboard: Enter once the program reads.
  const typeKey = async (tab, key) => {
    if (key === 'Enter') await waitForState(tab, 'reading');
    if (key === 'Enter' || key === 'Backspace') await tab.press(key);
    else await tab.type(key);
  };
  for (const [name, lines, pauseKey] of runs) {
    check(`keypad: ${name}, then the pause by ${pauseKey} and Enter again, as the keys typed`, async (tab) => {
      await load(tab, url);
      const sessions = [];
      for (const by of ['keyboard', 'keypad']) {
        for (const line of lines) {
          if (by === 'keypad') {
            await pressKeypad(tab, keysOf(line));
          } else {
            for (const key of keysOf(line)) await typeKey(tab, key);
          }
        }
        await waitForState(tab, 'key');
        assert.ok((await consoleText(tab)).endsWith(PAUSE_PROMPT), 'the pause');
        if (by === 'keypad') await pressKeypad(tab, [pauseKey]);
        else if (pauseKey.length > 1) await tab.press(pauseKey);
        else await tab.type(pauseKey);
        await waitForState(tab, 'ended');
        sessions.push(await consoleText(tab));
        if (by === 'keypad') await pressKeypad(tab, ['Enter']);
        else await tab.press('Enter');
        await waitForState(tab, 'reading');
        await frames(tab);
        assert.equal(await state(tab), 'reading', 'one new run');
      }
      assert.equal(sessions[1], sessions[0], 'the keypad\'s console, the keyboard\'s');
      assert.ok(sessions[0].startsWith(fresh), 'a whole run');
    });
  }

  // Once the program has ended, a key of the keypad other than Enter does
  // nothing, as on the keyboard.
  check('keypad: once the program has ended only Enter runs it again', async (tab) => {
    await load(tab, url);
    await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
    await finish(tab);
    const ended = await consoleText(tab);
    await pressKeypad(tab, ['4', '.', 'Backspace']);
    await frames(tab);
    assert.equal(await state(tab), 'ended');
    assert.equal(await consoleText(tab), ended);
    await pressKeypad(tab, ['Enter']);
    await waitForState(tab, 'reading');
    assert.equal(await consoleText(tab), fresh);
  });

  return checks;
}
