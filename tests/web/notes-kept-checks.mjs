// The page's notes in a real browser, beside the console's other checks:
// the note for numbers typed the wrong way round, and the runs kept above
// the next one, a note's box only with a run that had a note.
// ctx: as for consoleChecks (checks.mjs).

import assert from 'node:assert/strict';
import { finish, frames, load, waitForState } from './page-actions.mjs';

export function notesKeptChecks(ctx) {
  const { url } = ctx;
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  const typeLines = async (tab, lines) => {
    for (const line of lines) {
      await waitForState(tab, 'reading');
      await tab.type(line);
      await tab.press('Enter');
    }
  };
  const shownNote = (tab) => tab.eval(() => document.getElementById('note').textContent);
  // Each earlier run: its note boxes' texts.
  const keptNotes = (tab) => tab.eval(() => [...document.querySelectorAll('#earlier .run')].reverse()
    .map((run) => [...run.querySelectorAll('.note')].map((note) => note.textContent)));

  const SWAPPED = '“25” and “450”: the plate voltage comes first, then the plate dissipation; '
    + 'the table is for 25 V and 450 W. For 450 V and 25 W, type 450, then 25.';
  check('25, then 450: a note that the voltage comes first; 450, then 25: none, and no empty note kept', async (tab) => {
    await load(tab, url);
    const RUNS = [[['25', '450'], SWAPPED], [['450', '25'], ''], [['25 450'], SWAPPED], [['640', '81'], '']];
    for (const [lines, note] of RUNS) {
      await typeLines(tab, lines);
      await waitForState(tab, 'key');
      await frames(tab);
      assert.equal(await shownNote(tab), note, `the note for ${lines.join(', ')}`);
      await finish(tab);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    assert.deepEqual(await keptNotes(tab), RUNS.map(([, note]) => (note === '' ? [] : [note])),
      'each run kept with its note, and only a run that had one with a note\'s box');
    assert.equal(await shownNote(tab), '', 'the new run has none');
  });
  return checks;
}
