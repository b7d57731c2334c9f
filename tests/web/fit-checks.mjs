// Every transcript of tests/e2e on a phone's width, its lines measured as
// the browser lays them out (the line boxes of the Range over each line's
// text): at 360 CSS px no line of up to 55 columns wraps, the line a failed
// read of the dissipation leaves included (its prompt and the table's first
// line on one line, the read having echoed no line break); at 412 CSS px
// none of up to 59, as when both numbers are typed on one line; at 320 CSS
// px no line of the banner or a table of a run whose reads all succeeded.
// A wider line that wraps must be such a join of a prompt and what follows
// it, and is named in a note. Checks of the same shape as checks.mjs', in
// the console suite.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import { PHONE, finish, frames, load, textLines, typeKeys, waitForState } from './page-actions.mjs';
import { DISSIPATION_PROMPT, VOLTAGE_PROMPT, typedSession } from './typed-session.mjs';

// The columns that fit at each width, and a line that joins a prompt with
// what follows it.
const FITS = { 360: 55, 412: 59, 320: 47 };
const joined = (line) => line.startsWith(VOLTAGE_PROMPT) || line.startsWith(DISSIPATION_PROMPT);

export function fitChecks(ctx) {
  const { url, banner, read } = ctx;
  const pause = read('pause_posix.txt');
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  check('phones 360, 412 and 320 px wide: no line of any transcript wraps, a failed read\'s joined line included', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    const wrapped = [];
    const wider = new Set();
    let failedLine = false;
    for (const [i, transcript] of ctx.transcripts.entries()) {
      const [input, table] = transcript.split('=');
      const typed = typedSession(read(`${input}.in`), banner, read(`${table}.out`), pause);
      const failed = table === 'table_nothing_read';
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
          if (boxes === 1 || (width === 320 && failed)) continue;
          const what = `${width} px, ${input}: ${JSON.stringify(line)} (${columns} columns) in ${boxes} line boxes`;
          if (columns > FITS[width] && joined(line)) wider.add(what);
          else wrapped.push(what);
        }
      }
    }
    assert.ok(failedLine, 'a failed read\'s joined line was among the transcripts');
    assert.deepEqual(wrapped, [], 'lines that wrap');
    for (const line of wider) ctx.note(`wider than the screen: ${line}`);
  }, { needs: ['phone'] });

  return checks;
}
