// What the checks count on the harness for: a tap, a click or a drag lands
// on its target once the target stands still inside the viewport, as a
// finger would, not where it was a frame before (drivers.mjs, standStill):
// here a button slides in from below the screen over some frames while the
// page scrolls, and each action is asked for at once. And each check starts
// with the page's storage empty, even when the check before left its page
// busy for longer than a moment (the tab's close waits for the emptying).
// Checks of the console suite (see checks.mjs).

import assert from 'node:assert/strict';
import { PHONE, consoleContext, load } from './page-actions.mjs';

// Run in the page: a button fixed below the viewport that moves up into it
// over frames frames, the page scrolled half way; its clicks counted in
// window.probeClicks, every other click of the page in window.otherClicks.
function slideIn(frames) {
  const probe = document.createElement('button');
  probe.id = 'probe';
  probe.type = 'button';
  probe.textContent = 'Probe';
  probe.style.cssText = 'position:fixed;left:40px;width:120px;height:60px;z-index:10';
  const place = (frame) => {
    probe.style.top = `${innerHeight + 40 - (frame / frames) * (innerHeight / 2 + 40)}px`;
  };
  place(0);
  window.probeClicks = 0;
  window.otherClicks = 0;
  document.addEventListener('click', (event) => {
    if (event.target === probe) window.probeClicks += 1;
    else window.otherClicks += 1;
  }, true);
  document.body.append(probe);
  let frame = 0;
  const step = () => {
    frame += 1;
    place(frame);
    if (frame === Math.round(frames / 2)) scrollBy(0, 40);
    if (frame < frames) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}

// Run in the page: the probe's centre, as a point to click at.
function probeCentre() {
  const box = document.getElementById('probe').getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

export function harnessChecks(ctx) {
  const { url, checks, check } = consoleContext(ctx);
  const ways = [
    ['a tap on a selector', (tab) => tab.tap('#probe'), ['touch', 'phone']],
    ['a click on a selector', (tab) => tab.click('#probe'), []],
    ['a click at a point', (tab) => tab.clickAt(probeCentre), []],
  ];
  for (const [name, act, needs] of ways) {
    check(`the harness: ${name} waits for its target to stand still inside the viewport`, async (tab) => {
      if (needs.includes('phone')) await tab.viewport(PHONE);
      await load(tab, url);
      await tab.eval(slideIn, 30);
      await act(tab);
      await tab.waitFor('the probe clicked', () => window.probeClicks > 0).catch(() => {});
      assert.deepEqual(await tab.eval(() => [window.probeClicks, window.otherClicks]), [1, 0],
        'one click, on the probe');
    }, { needs });
  }
  // Busy for longer than the harness once gave a page to empty its storage
  // in (5 s), from a task after the check has ended.
  check('the harness: a check that leaves its page busy, with something stored', async (tab) => {
    await load(tab, url);
    await tab.eval(() => {
      localStorage.setItem('valthorniquemar:harness', 'left by the check before');
      setTimeout(() => {
        const end = performance.now() + 7000;
        while (performance.now() < end) {
          // Busy.
        }
      }, 0);
    });
  });
  check('the harness: the next check starts with the page\'s storage empty', async (tab) => {
    await load(tab, url);
    assert.deepEqual(await tab.eval(() => Object.keys(localStorage)), [], 'nothing stored');
  });
  return checks;
}
