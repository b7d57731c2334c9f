// Pastes and long lines put in at once: what the program reads is what the
// same bytes give it on standard input, around its read buffer too. Checks
// of the console suite (see checks.mjs).

import assert from 'node:assert/strict';
import {
  consoleContext, consoleText, finish, load, paste, programOutput, sameText, state, typeKeys,
  waitForState,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT, VOLTAGE_PROMPT } from './typed-session.mjs';

export function pasteChecks(ctx) {
  const { url, read, program, pause, fresh, echoed, checks, check } = consoleContext(ctx);

  // Pasted, as a paste event brings it: what the program reads is what the
  // same bytes give it on standard input, every line echoed at once.
  const pastes = [
    { name: '"1" and a million zeros, then Enter', typed: '1', pasted: '0'.repeat(1e6), enter: true },
    { name: '100,000 empty lines, then 450 and 25', typed: '', pasted: `${'\n'.repeat(1e5)}450\n25\n` },
    {
      name: 'lines with CR LF and a line left open', typed: '4', pasted: '50\r\n2', enter: '5',
      // The first line goes at once; the second is typed on at the second prompt.
      session: () => `${fresh}450\n${DISSIPATION_PROMPT}25\n`
        + read('table_450_25.out').split(VOLTAGE_PROMPT + DISSIPATION_PROMPT)[1] + pause,
    },
    { name: 'lines ended by a lone CR', typed: '', pasted: '450\r25\r' },
    // 1,500 spaces for the first read to skip (more than the program reads
    // at once), then 346 zeros and 450: the 349 characters of the voltage;
    // then 25.
    { name: 'a line longer than the program\'s read buffer', typed: '',
      pasted: `${' '.repeat(1500)}${'0'.repeat(346)}45025`, enter: true },
  ];
  for (const { name, typed, pasted, enter, session: expected } of pastes) {
    check(`pasted: ${name}`, async (tab) => {
      await load(tab, url);
      await tab.type(typed);
      const started = await paste(tab, pasted);
      if (typeof enter === 'string') await tab.type(enter);
      if (enter) await tab.press('Enter');
      await waitForState(tab, 'key');
      const seconds = (Date.now() - started) / 1000;
      await tab.press('q');
      await waitForState(tab, 'ended');
      const bytes = typed + pasted.replace(/\r\n?/g, '\n') + (typeof enter === 'string' ? enter : '')
        + (enter ? '\n' : '');
      sameText(await consoleText(tab), expected ? expected() : echoed(bytes), 'the session');
      ctx.note(`${name}: the pause ${seconds.toFixed(2)} s after the paste`);
    });
  }

  // The same pastes with twenty runs on the page above them.
  check('pasted after twenty runs: "1" and a million zeros, then 100,000 empty lines', async (tab) => {
    await load(tab, url);
    for (let run = 0; run < 20; ++run) {
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    for (const { name, typed, pasted, enter } of pastes.slice(0, 2)) {
      await tab.type(typed);
      const started = await paste(tab, pasted);
      if (enter) await tab.press('Enter');
      await waitForState(tab, 'key');
      const seconds = (Date.now() - started) / 1000;
      await tab.press('q');
      await waitForState(tab, 'ended');
      sameText(await consoleText(tab), echoed(typed + pasted + (enter ? '\n' : '')), 'the session');
      ctx.note(`${name}, after twenty runs: the pause ${seconds.toFixed(2)} s after the paste`);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    assert.equal(await tab.eval(() => document.querySelectorAll('#earlier .run').length), 22);
  });

  check('a line longer than the read buffer, put in at once as a phone commits a word', async (tab) => {
    const line = `${' '.repeat(1500)}${'0'.repeat(345)}450025`;
    await load(tab, url);
    await tab.commit(line);
    await tab.press('Enter');
    await finish(tab);
    const output = programOutput(program, `${line}\n`);
    assert.ok(output.includes('Max. Plate Current (mA): 5.55556\n'), '4500 V and 25 W');
    sameText(await consoleText(tab), echoed(`${line}\n`), 'the session');
  }, { needs: ['commit'] });

  // A line across the end of the program's read buffer (1,024 bytes): the
  // spaces put 4500 and 25 at every place around it, so that a byte lost or
  // kept twice at the boundary, or a line of exactly 1,024 bytes (the
  // voltage's, with the dissipation on the next line), changes the table.
  // Each run after the first starts by Enter in the same page.
  check('a line across the read buffer\'s end, at every offset around 1,024 bytes', async (tab) => {
    const wrong = [];
    await load(tab, url);
    const lines = [];
    for (let spaces = 1010; spaces <= 1030; ++spaces) {
      lines.push(`${' '.repeat(spaces)}4500 25\n`, `${' '.repeat(spaces)}4500\n25\n`);
    }
    for (const [i, line] of lines.entries()) {
      const spaces = line.length - line.trimStart().length;
      if (i > 0) {
        await tab.press('Enter');
        await waitForState(tab, 'reading');
      }
      await paste(tab, line);
      // The pause, or the program asking for more: bytes went astray.
      await tab.waitFor('the pause or another read', () => ['key', 'reading']
        .includes(document.getElementById('console').dataset.state));
      if (await state(tab) === 'reading') await tab.press('Control+d', 'Control+d');
      await finish(tab);
      const shown = await consoleText(tab);
      const expected = echoed(line);
      if (shown !== expected || !expected.includes('Max. Plate Current (mA): 5.55556\n')) {
        wrong.push(`${spaces} spaces, then ${JSON.stringify(line.trimStart())}`);
      }
    }
    assert.deepEqual(wrong, [], 'the table for 4500 V and 25 W after so many spaces');
  });

  return checks;
}
