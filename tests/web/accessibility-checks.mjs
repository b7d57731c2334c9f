// What every user must be able to see and use: the cursor's line on screen
// in a short window, and axe-core's rules, light and dark, on the desk and
// on a phone. Checks of the console suite (see checks.mjs).

import assert from 'node:assert/strict';
import {
  PHONE, axeViolations, consoleContext, consoleText, finish, frames, load, typeKeys,
  waitForState, waitInView,
} from './page-actions.mjs';

export function accessibilityChecks(ctx) {
  const { url, fresh, checks, check } = consoleContext(ctx);

  check('in a short window the cursor\'s line stays on screen, and then the offer to run again', async (tab) => {
    await tab.viewport({ width: 600, height: 420 });
    await load(tab, url);
    await waitInView(tab, 'at the voltage prompt');
    await tab.type('450');
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await waitInView(tab, 'at the dissipation prompt');
    await tab.type('25');
    await tab.press('Enter');
    await waitForState(tab, 'key');
    await waitInView(tab, 'at the pause, after the table');
    assert.ok(await tab.eval(() => scrollY > 0), 'the page has scrolled');
    await tab.press('q');
    await waitForState(tab, 'ended');
    await waitInView(tab, 'once the program has ended');
    const before = await tab.eval(() => innerHeight);
    await tab.viewport({ width: 600, height: 320 });
    await tab.waitFor('the window to shrink', (height) => innerHeight < height, before);
    await waitInView(tab, 'once the window has shrunk');
  });

  // axe-core, light and dark (a browser of its own in dark mode), on the
  // desk and on a phone, at the prompt, once the program has ended, with a
  // note, and with two runs above the third (on a touch screen with the
  // hint where to tap).
  for (const scheme of ['light', 'dark']) {
    for (const [where, size, needs] of [['desk', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
      check(`axe-core, ${where}, ${scheme}: no violations`, async (tab) => {
        await tab.viewport(size);
        await load(tab, url);
        const [dark, paper] = await tab.eval(() => [matchMedia('(prefers-color-scheme: dark)').matches,
          getComputedStyle(document.body).backgroundColor]);
        assert.equal(dark, scheme === 'dark', 'the colour scheme');
        assert.equal(paper === 'rgb(251, 251, 248)', scheme === 'light', `${scheme} paper: ${paper}`);
        assert.deepEqual(await axeViolations(tab), [], 'at the prompt');
        await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
        await finish(tab);
        await frames(tab);
        assert.deepEqual(await axeViolations(tab), [], 'once the program has ended');
        assert.ok((await consoleText(tab)).startsWith(fresh));
        await tab.press('Enter');
        await typeKeys(tab, [{ text: '640V', end: 'enter' }]);
        await waitForState(tab, 'key');
        await frames(tab);
        assert.notEqual(await tab.eval(() => document.getElementById('note').textContent), '', 'a note');
        assert.deepEqual(await axeViolations(tab), [], 'with a note');
        await finish(tab);
        await tab.press('Enter');
        await waitForState(tab, 'reading');
        await tab.eval(() => document.activeElement.blur());
        await frames(tab);
        assert.deepEqual(await tab.eval(() => [document.querySelectorAll('#earlier .run').length,
          matchMedia('(pointer: coarse)').matches === !document.getElementById('hint').hidden]), [2, true],
        'two earlier runs; the hint on a touch screen');
        assert.deepEqual(await axeViolations(tab), [], 'with two earlier runs (and the hint)');
      }, { needs, scheme });
    }
  }

  return checks;
}
