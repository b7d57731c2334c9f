// The pause and the end: what ends the pause and leaves nothing behind, what
// runs the program again once it has ended and what does nothing, a
// selection at the pause, a run again that fails, and Enter held down.
// Checks of the console suite (see checks.mjs).

import assert from 'node:assert/strict';
import {
  consoleContext, consolePoint, consoleText, endingHidden, field, finish, focused, frames, load,
  paste, phoneKey, state, typeKeys, typeNumbers, waitForState, waitForText,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT, PAUSE_PROMPT } from './typed-session.mjs';

export function pauseChecks(ctx) {
  const { url, fresh, session, checks, check } = consoleContext(ctx);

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
      await tab.clickAt(consolePoint);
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
    const line = (scroll) => {
      const text = document.getElementById('console').firstChild;
      const range = document.createRange();
      const start = text.data.indexOf('Max. Plate Current');
      range.setStart(text, start);
      range.setEnd(text, text.data.indexOf('\n', start));
      if (scroll) scrollBy(0, range.getBoundingClientRect().top - innerHeight / 2);
      const box = range.getBoundingClientRect();
      const y = box.top + box.height / 2;
      return { from: { x: box.left + 2, y }, to: { x: box.right - 2, y } };
    };
    await tab.eval(line, true);
    await tab.drag(line, false);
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

  return checks;
}
