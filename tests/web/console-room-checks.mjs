// The console's room: kept from the start for the lines before the table
// (the banner and the two prompts), so that the page does not move as the
// program writes them or as the voltage is typed; the table follows the
// Enter that ends the dissipation, and no blank band stays under it. Checks
// in the shape of checks.mjs' ({ name, run(tab), needs }), for the layout
// suite: on phones and on the desk, the console is exactly the room it
// keeps (its min-height) at both prompts, and what follows it ("What the
// table means") stays where it was; on a touch screen, the hint where to
// tap, shown at the prompt and gone once typed at, moves nothing either; at
// the pause and once ended, no more than the program's own empty lines and
// its pause line (and the line break after the key) under the table.

import assert from 'node:assert/strict';
import { finish, load, typeKeys, waitForState } from './page-actions.mjs';

// The console's height, the room it keeps, the top of what follows it in
// the page, whether the hint shows, and whether the screen is a touch
// screen; the blank under the table's last line, in lines.
const measure = (tab) => tab.eval(() => {
  const log = document.getElementById('console');
  const line = parseFloat(getComputedStyle(log).lineHeight);
  // The table's last line, where it is out.
  const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
  let last = null;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.indexOf('90% (mA)');
    if (at < 0) continue;
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + 8);
    last = range.getBoundingClientRect();
  }
  return {
    console: log.getBoundingClientRect().height,
    room: parseFloat(getComputedStyle(log).minHeight),
    below: document.getElementById('meaning').getBoundingClientRect().top + scrollY,
    hint: !document.getElementById('hint').hidden,
    touch: matchMedia('(pointer: coarse)').matches,
    blank: last && (log.getBoundingClientRect().bottom - last.bottom) / line,
  };
});

export function consoleRoomChecks(ctx) {
  const { url } = ctx;
  const phone = { isMobile: true, hasTouch: true };
  const sizes = [
    { width: 320, height: 568, deviceScaleFactor: 2, ...phone, name: 'phone 320x568', needs: ['phone'] },
    { width: 412, height: 823, deviceScaleFactor: 1.75, ...phone, name: 'phone 412x823', needs: ['phone'] },
    { width: 1280, height: 800, deviceScaleFactor: 1, name: 'desk 1280x800' },
    { width: 640, height: 400, deviceScaleFactor: 2, name: 'desk 1280x800 at 200 %' },
  ];
  return sizes.map(({ name, needs = [], ...viewport }) => ({
    name: `${name}: the console keeps the room of the lines before the table, nothing moves until both numbers are typed; no blank band under the table`,
    needs,
    run: async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      const prompt = await measure(tab);
      assert.ok(Math.abs(prompt.console - prompt.room) < 1, `at the prompt, the console is the room it keeps (${prompt.console} px, ${prompt.room} px)`);
      assert.equal(prompt.hint, prompt.touch, 'the hint where to tap at the prompt, on a touch screen only');
      await typeKeys(tab, [{ text: '450', end: 'enter' }]);
      await waitForState(tab, 'reading');
      const second = await measure(tab);
      assert.deepEqual({ ...second, hint: prompt.hint }, prompt, 'nothing moved from the first prompt to the second');
      await typeKeys(tab, [{ text: '25', end: 'enter' }]);
      await waitForState(tab, 'key');
      const pause = await measure(tab);
      assert.equal(pause.hint, false, 'no hint at the pause, the console typed at');
      // Two empty lines and the pause's: three lines, and the half-leading.
      assert.ok(pause.blank < 3.5, `at the pause, ${pause.blank} lines under the table`);
      await finish(tab);
      const ended = await measure(tab);
      assert.ok(ended.blank < 4.5, `once ended, ${ended.blank} lines under the table`);
    },
  }));
}
