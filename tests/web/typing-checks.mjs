// Typing at the console: the keyboard in the console, the transcripts typed
// key by key, Backspace, a line longer than a number, typed HTML, and the
// console's text copied. Checks of the console suite (see checks.mjs).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  consoleContext, consolePoint, consoleText, expectText, finish, focused, frames, load,
  typeKeys, waitForState,
} from './page-actions.mjs';
import { VOLTAGE_PROMPT, selectConsole, typedSession } from './typed-session.mjs';

export function typingChecks(ctx) {
  const { engine, url, banner, read, pause, fresh, session, checks, check } = consoleContext(ctx);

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
    await tab.clickAt(consolePoint);
    await tab.waitFor('the keyboard to have the focus', () => document.activeElement.id === 'keyboard');
  });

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
    // The console's own boxes are spans: its lines, the line typed, the
    // cursor.
    const made = () => tab.eval(() => [[...document.querySelectorAll('#console *')]
      .filter((e) => e.tagName !== 'SPAN').map((e) => e.tagName), document.images.length, window.alerts]);
    assert.deepEqual(await made(), [[], 0, []], 'no element made, nothing run');
    await tab.press('Enter');
    await finish(tab);
    await frames(tab);
    assert.equal(await consoleText(tab),
      typedSession(`${markup}\n`, banner, read('table_nothing_read.out'), pause).session);
    assert.deepEqual(await made(), [[], 0, []], 'no element made, nothing run');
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

  return checks;
}
