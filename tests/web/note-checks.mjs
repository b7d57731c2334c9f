// The notes below the console on what the program could not read as it was
// meant, or read whole but not as a tube's figures, and none for what it
// reads whole and as meant; on screen with the table. Checks of the console
// suite (see checks.mjs).

import assert from 'node:assert/strict';
import {
  PHONE, consoleContext, consoleText, earlierRuns, finish, frames, load, typeLines,
  waitForState, waitInView,
} from './page-actions.mjs';

export function noteChecks(ctx) {
  const { url, checks, check } = consoleContext(ctx);

  // What the program could not read as it was meant: a note outside the
  // console, beside the table; none for what it reads whole.
  const NOTES = [
    ['text after the voltage', ['640V'],
      '“640V”: the program took 640 as the plate voltage, then stopped at “V”: it had no number for the plate dissipation, so every value of the table is “NaN” (not a number). Type 640 without the unit “V”, then the dissipation.'],
    ['a decimal comma in the dissipation', ['450', '6,5'],
      '“6,5”: the program reads no decimal comma, so it took 6 as the plate dissipation; the table is for 6 W. Type 6.5, not 6,5.'],
    ['a decimal comma in the voltage', ['640,5'],
      '“640,5”: the program reads no decimal comma. It took 640 as the plate voltage and had no number for the plate dissipation, so every value of the table is “NaN” (not a number). Type 640.5, not 640,5 (two numbers on one line: a space between them).'],
    ['a point between thousands', ['1.200', '25'],
      '“1.200” was read as 1.2 V: the point is a decimal point. For 1200 V, type 1200, without a separator.'],
    ['a space between thousands', ['1 200'],
      '“1 200” was read as two numbers: 1 V and 200 W. For 1200 V, type 1200, without a space.'],
    ['empty lines', ['', '  ', '450', '', '25'], ''],
    ['both numbers on one line', ['450 25'], ''],
    // Read whole, but no tube's figures: every note that applies, a line
    // each.
    ['text that is no number', ['abc'],
      '“abc” is not a number, so the program has no plate voltage and every value of the table is “NaN” (not a number). Type the voltage as a number, such as 450.'],
    ['0 V', ['0', '25'],
      'At 0 V every value of the table is “Infinity”: the program divides by the plate voltage. Type a voltage above 0.'],
    ['a sign and an exponent', ['-4.5e2', '+25'],
      '“-4.5e2” is below 0: the table is for -4.5e2 V, which no tube has. Type 4.5e2.\n“-4.5e2” was read as -450 V.'],
    ['an exponent', ['1e9', '25'], '“1e9” was read as 1000000000 V.'],
    ['0 W and a unit after it', ['450', '0W'],
      'At 0 W every current of the table is 0. Type a dissipation above 0.\n“0W” was read as 0 W; the table is right.'],
    ['a unit after the dissipation', ['640', '81W'], '“81W” was read as 81 W; the table is right.'],
  ];
  // Run in the page: the top of each line of the note's text as shown.
  const lineTops = () => {
    const text = document.getElementById('note').firstChild;
    return text.data.split('\n').map((_, i, lines) => {
      const range = document.createRange();
      const start = lines.slice(0, i).join('\n').length + (i > 0 ? 1 : 0);
      range.setStart(text, start);
      range.setEnd(text, start + 1);
      // (WebKit gives the place after a line break an empty box at the end
      // of the line before.)
      return [...range.getClientRects()].find((box) => box.width > 0).top;
    });
  };
  for (const [name, lines, note] of NOTES) {
    check(`${note ? 'a note' : 'no note'} for ${name}`, async (tab) => {
      await load(tab, url);
      await typeLines(tab, lines);
      await waitForState(tab, 'key');
      await frames(tab);
      assert.equal(await tab.eval(() => document.getElementById('note').textContent), note);
      assert.ok(!(await consoleText(tab)).includes('Type 6') || !note, 'the note is not in the console');
      if (note.includes('\n')) {
        const tops = await tab.eval(lineTops);
        assert.ok(tops.every((top, i) => i === 0 || top > tops[i - 1]), `each note on a line of its own: ${tops}`);
      }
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

  return checks;
}
