// Runs kept: each run that ended stays on the page below the console when
// the next begins, the newest first, its text exact and selectable, with
// its note. Checks of the console suite
// (see checks.mjs).

import assert from 'node:assert/strict';
import {
  PHONE, consoleContext, consolePoint, consoleText, earlierRuns, finish, load, typeLines,
  waitForState, waitInView,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT, PAUSE_PROMPT } from './typed-session.mjs';

// Run in the page: selects the i-th earlier run's text (the oldest first),
// as a user's drag would, and gives the selection's text.
const selectRun = (tab, i) => tab.eval((index) => {
  const range = document.createRange();
  range.selectNodeContents([...document.querySelectorAll('#earlier .run > pre')].reverse()[index]);
  document.getSelection().removeAllRanges();
  document.getSelection().addRange(range);
  return document.getSelection().toString();
}, i);

export function runsKeptChecks(ctx) {
  const { url, fresh, session, checks, check } = consoleContext(ctx);

  for (const [where, size, needs] of [['desk', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
    check(`${where}: running again keeps each earlier run below the new one, the newest first, its text exact and selectable`, async (tab) => {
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
        return [cursors.length, cursors[0].closest('pre').id,
          earlier.compareDocumentPosition(document.getElementById('console')) & Node.DOCUMENT_POSITION_PRECEDING,
          earlier.querySelectorAll('[role], [aria-live]').length];
      }), [1, 'console', 2, 0], 'one cursor, in the console above the earlier runs; the earlier runs are no live region');
      for (const [i, text] of ended.entries()) {
        const selected = await selectRun(tab, i);
        // Chromium leaves a selection's last line break out of its text.
        assert.ok(selected === text || `${selected}\n` === text, `run ${i + 1} selected is its text`);
      }
      // A click on the console gives it the keys back, as after any
      // selection (WebKit takes the focus from the field for one).
      await tab.eval(() => document.getSelection().removeAllRanges());
      await tab.clickAt(consolePoint);
      await tab.waitFor('the keyboard to have the focus', () => document.activeElement.id === 'keyboard');
      await typeLines(tab, ['640', '81']);
      await waitForState(tab, 'key');
      await waitInView(tab, 'at the pause of run 4');
      assert.ok((await consoleText(tab)).includes('Max. Plate Current (mA): 126.562\n'));
    }, { needs });
  }

  // The table comes at once after "640V" and Enter; a user still typing the
  // dissipation ends the pause with its first key and runs the program
  // again with Enter. The run with its table and its note stays.
  check('"640V", Enter, then "81" and Enter: the NaN table and its note stay below the new run', async (tab) => {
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

  return checks;
}
