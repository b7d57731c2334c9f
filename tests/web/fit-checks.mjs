// Every transcript of tests/e2e on a phone's width, its lines measured as
// the browser lays them out (the line boxes of the Range over each line's
// text): at 360, 412 and 320 CSS px no line wraps, the line a failed read of
// the dissipation leaves included (its prompt and the table's first line on
// one line, the read having echoed no line break, 55 columns), and the
// joins after Ctrl-D at the voltage prompt (79 columns and more): a line
// wider than the console's font fits is set smaller on its own; lines at
// the edge of the fit, with a tab and without, each in its font. Checks of
// the same shape as checks.mjs', in the console suite.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import {
  PHONE, consoleText, finish, frames, load, paste, textLines, typeKeys, waitForState,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT, VOLTAGE_PROMPT, typedSession } from './typed-session.mjs';

// Columns of a line, tabs to the next multiple of eight.
const columnsOf = (line) => [...line].reduce((n, c) => (c === '\t' ? n + 8 - (n % 8) : n + 1), 0);

// The voltage's line of a run, as the console echoes it, of the given
// columns: its prompt, blanks (a tab among them, given withTab) and 450.
function voltageLine(columns, withTab) {
  const head = `${VOLTAGE_PROMPT}${withTab ? '   \t' : ''}`;
  return `${head}${' '.repeat(columns - columnsOf(head) - 3)}450`;
}

// Run in the page: the console's font size, and the line's as it shows it
// (that of the element its text is in) and the line boxes it takes.
function lineShown(wanted) {
  const log = document.getElementById('console');
  const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.indexOf(wanted);
    if (at >= 0) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + wanted.length);
      const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
      return { font: parseFloat(getComputedStyle(node.parentElement).fontSize),
        console: parseFloat(getComputedStyle(log).fontSize), boxes: tops.size };
    }
  }
  return null;
}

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

  // Lines at the edge of what the console's font fits (the style sheet's
  // --columns: the banner's and the table's widest lines, and one column
  // to spare): a line of one column fewer is the widest set in the
  // console's font, on one line; a line of as many columns is set smaller,
  // on one line too. Each the voltage's line of a run, with a tab or
  // without, on a phone's width: the console's font fitted to it, not at
  // its largest. (WebKitGTK, at the 447 CSS px its window goes down to,
  // sets DejaVu Sans Mono at whole-pixel advances, 9 px at 14.9 px and at
  // 14.6 px alike: there the line one column over is set smaller and still
  // takes two lines.)
  const EDGE = [
    ['at the fit', -1, false, 'the console\'s'],
    ['at the fit, with a tab', -1, true, 'the console\'s'],
    ['one column over', 0, false, 'smaller'],
    ['one column over, with a tab', 0, true, 'smaller'],
  ];
  check('phone 360 px wide: lines at the fit in the console\'s font, one column over set smaller, each on one line', async (tab) => {
    await tab.viewport({ width: 360, height: 640 });
    await load(tab, url);
    const fit = Number(await tab.eval(() => getComputedStyle(document.documentElement).getPropertyValue('--columns')));
    assert.ok(fit > 40, `the columns the font fits: ${fit}`);
    const wrong = [];
    for (const [i, [what, over, withTab, font]] of EDGE.entries()) {
      const line = voltageLine(fit + over, withTab);
      assert.equal(columnsOf(line), fit + over, `${what}: the line's columns`);
      assert.equal(line.includes('\t'), withTab, `${what}: a tab`);
      if (i > 0) {
        await tab.press('Enter');
        await waitForState(tab, 'reading');
      }
      await paste(tab, `${line.slice(VOLTAGE_PROMPT.length)}\n25\n`);
      await finish(tab);
      assert.ok((await consoleText(tab)).includes(`${line}\n`), `${what}: the line in the console`);
      await frames(tab);
      const shown = await tab.eval(lineShown, line);
      assert.ok(shown.console < 16, `the console's font fitted to its width, not at its largest: ${shown.console} px`);
      const seen = shown.font === shown.console ? 'the console\'s' : shown.font < shown.console && 'smaller';
      if (seen !== font || shown.boxes !== 1) {
        wrong.push(`${what} (${fit + over} columns): in ${seen || `a ${shown.font} px`} font, in ${shown.boxes} line boxes`);
      }
    }
    assert.deepEqual(wrong, [], `the lines not in their font, or not on one line (the font fits ${fit} columns)`);
  }, { needs: ['phone'] });

  return checks;
}
