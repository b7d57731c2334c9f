// Phones and touch: a tap gives the console the keys and ends the pause, a
// phone keyboard's key code 229 and its input events, and the hint where to
// tap. Checks of the console suite (see checks.mjs).

import assert from 'node:assert/strict';
import {
  PHONE, consoleContext, consolePoint, consoleText, field, focused, frames, load, phoneKey,
  state, typeLines, typeNumbers, waitForState, waitForText,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT } from './typed-session.mjs';

export function touchChecks(ctx) {
  const { url, fresh, session, checks, check } = consoleContext(ctx);

  check('a tap on the console gives it the keys, as on a phone', async (tab) => {
    await tab.viewport({ ...PHONE, width: 390, height: 844 });
    await load(tab, url);
    await tab.eval(() => document.activeElement.blur());
    await tab.tap(consolePoint);
    await tab.waitFor('the keyboard to have the focus', () => document.activeElement.id === 'keyboard');
  }, { needs: ['touch', 'phone'] });

  check('a tap at the pause ends it, also with the keyboard put away; a tap on the button runs it again', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    await typeNumbers(tab, '450', '25');
    const waiting = await consoleText(tab);
    await tab.eval(() => document.activeElement.blur());
    await tab.tap(() => {
      const box = document.getElementById('cursor').getBoundingClientRect();
      return { x: box.x - 20, y: box.y + box.height / 2 };
    });
    await waitForState(tab, 'ended');
    assert.equal(await consoleText(tab), `${waiting}\n`);
    await tab.waitFor('the button on screen', () => {
      const button = document.getElementById('again').getBoundingClientRect();
      return button.top >= 0 && button.bottom <= innerHeight;
    });
    await tab.tap('#again');
    await waitForState(tab, 'reading');
    assert.equal(await consoleText(tab), fresh);
  }, { needs: ['touch', 'phone'] });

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
    await tab.tap(consolePoint);
    await waitHint(tab, null);
    assert.equal(await focused(tab), 'keyboard');
    await tab.eval(() => document.activeElement.blur());
    await waitHint(tab, 'Tap the console to type');
    await tab.tap(consolePoint);
    await waitHint(tab, null);
    await typeLines(tab, ['450 25']);
    await waitForState(tab, 'key');
    assert.equal(await hint(tab), null, 'none at the pause with the keyboard there');
    await tab.eval(() => document.activeElement.blur());
    await waitHint(tab, 'Tap the console to go on');
    await tab.tap(consolePoint);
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

  return checks;
}
