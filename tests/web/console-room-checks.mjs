// The console's room, kept from the start: the page does not move as the
// program writes. Checks in the shape of checks.mjs' ({ name, run(tab),
// needs }), for the layout suite: on phones and on the desk, the console
// is exactly the room it keeps (its min-height) at the prompt and at the
// pause, and what follows it ("What the table means") stays where it was;
// on a touch screen, the hint where to tap, shown at the prompt and gone
// once typed at, moves nothing either.

import assert from 'node:assert/strict';
import { load, typeKeys, waitForState } from './page-actions.mjs';

// The console's height, the room it keeps, the top of what follows it in
// the page, whether the hint shows, and whether the screen is a touch screen.
const measure = (tab) => tab.eval(() => {
  const log = document.getElementById('console');
  return {
    console: log.getBoundingClientRect().height,
    room: parseFloat(getComputedStyle(log).minHeight),
    below: document.getElementById('meaning').getBoundingClientRect().top + scrollY,
    hint: !document.getElementById('hint').hidden,
    touch: matchMedia('(pointer: coarse)').matches,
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
    name: `${name}: the console keeps a whole run's room from the start, nothing below it moves`,
    needs,
    run: async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      const prompt = await measure(tab);
      assert.ok(Math.abs(prompt.console - prompt.room) < 1, `at the prompt, the console is the room it keeps (${prompt.console} px, ${prompt.room} px)`);
      assert.equal(prompt.hint, prompt.touch, 'the hint where to tap at the prompt, on a touch screen only');
      await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
      await waitForState(tab, 'key');
      const pause = await measure(tab);
      assert.ok(Math.abs(pause.console - pause.room) < 1, `at the pause, the whole run is within that room (${pause.console} px, ${pause.room} px)`);
      assert.equal(pause.hint, false, 'no hint at the pause, the console typed at');
      // Firefox gives a box's place in single precision: scrolled by another
      // amount, the same place may differ in its last bit (some 0.0001 px at
      // 1000 px), where a move is at least its layout unit, 1/60 px.
      const same = (place) => ({ ...place, below: Math.round(place.below * 100) / 100 });
      assert.deepEqual(same({ ...pause, hint: prompt.hint }), same(prompt), 'nothing moved from the prompt to the pause');
    },
  }));
}
