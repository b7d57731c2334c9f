// Every transcript of tests/e2e on a phone's width, its lines measured as
// the browser lays them out (the line boxes of the Range over each line's
// text): at 360, 412 and 320 CSS px no line wraps, the line a failed read of
// the dissipation leaves included (its prompt and the table's first line on
// one line, the read having echoed no line break, 55 columns), and the
// joins after Ctrl-D at the voltage prompt (79 columns and more): a line
// wider than the console's font fits is set smaller on its own. Checks of
// the same shape as checks.mjs', in the console suite.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import { PHONE, finish, frames, load, textLines, typeKeys, waitForState } from './page-actions.mjs';
import { DISSIPATION_PROMPT, typedSession } from './typed-session.mjs';


export function fitChecks(ctx) {
  const { url, banner, read } = ctx;
  const pause = read('pause_posix.txt');
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  check('phones 360, 412 and 320 px wide: no line of any transcript wraps, the joined lines included', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    const wrapped = [];
    let failedLine = false;
    for (const [i, transcript] of ctx.transcripts.entries()) {
      const [input, table] = transcript.split('=');
      const typed = typedSession(read(`${input}.in`), banner, read(`${table}.out`), pause);
      if (i > 0) {
        await tab.viewport(PHONE);
        await tab.press('Enter');
        await waitForState(tab, 'reading');
      }
      await typeKeys(tab, typed.keys);
      await finish(tab);
      for (const width of [360, 412, 320]) {
        await tab.viewport({ ...PHONE, width });
        await tab.waitFor(`the page ${width} px wide`, (w) => innerWidth === w, width);
        await frames(tab);
        for (const { line, columns, boxes } of await tab.eval(textLines, '#console')) {
          if (line === `${DISSIPATION_PROMPT}Max. Plate Current (mA): NaN`) failedLine = true;
          if (boxes !== 1) wrapped.push(`${width} px, ${input}: ${JSON.stringify(line)} (${columns} columns) in ${boxes} line boxes`);
        }
      }
    }
    assert.ok(failedLine, 'a failed read\'s joined line was among the transcripts');
    assert.deepEqual(wrapped, [], 'lines that wrap');
  }, { needs: ['phone'] });

  return checks;
}
