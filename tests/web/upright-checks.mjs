// The page on a phone held upright, 360, 390 and 412 CSS px wide and 740
// high: the console's text at least 11 px, a failed read's joined line set
// smaller on its own and on one line, nothing wider than the screen; the
// tube list on the screen at the dissipation prompt, and the whole table
// once a tube's watts are typed; a return visit with five runs kept opens
// at its top, the danger notice and the prompt on the first screen, the
// hint where to tap over no line of the console; a copied run says what it
// was for and when it ended. Checks of the console suite (see checks.mjs).
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import { finish, frames, load, reload, textLines, typeLines, waitForState } from './page-actions.mjs';
import { DISSIPATION_PROMPT } from './typed-session.mjs';

const UPRIGHT = [360, 390, 412].map((width) => ({
  width, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
}));

// Run in the page: each line of the console with its font size in px.
function sizedLines() {
  const log = document.getElementById('console');
  const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
  const sizes = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const size = parseFloat(getComputedStyle(node.parentElement).fontSize);
    for (const line of node.data.split('\n')) if (line !== '') sizes.push([line, size]);
  }
  return sizes;
}

// Run in the page: whether an element's box lies wholly on the screen.
const onScreen = (selector) => {
  const box = document.querySelector(selector).getBoundingClientRect();
  return box.top >= 0 && box.bottom <= innerHeight;
};

// Run in the page: whether the table's lines, the maximum to the 90 % line,
// are all on the screen.
function tableOnScreen() {
  const rects = [];
  const walker = document.createTreeWalker(document.getElementById('console'), NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (const word of ['Max. Plate Current', '90% (mA)']) {
      const at = node.data.indexOf(word);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + word.length);
      rects.push(range.getBoundingClientRect());
    }
  }
  return rects.length === 2 && rects.every((r) => r.top >= 0 && r.bottom <= innerHeight);
}

export function uprightChecks(ctx) {
  const { url } = ctx;
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, needs: ['phone'], ...options });

  for (const viewport of UPRIGHT) {
    const size = `${viewport.width}x${viewport.height}`;
    check(`upright ${size}: the console's text at least 11 px, a failed read's line smaller on one line, the rest as large`, async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      await typeLines(tab, ['640V']);
      await finish(tab);
      await frames(tab);
      const joined = `${DISSIPATION_PROMPT}Max. Plate Current (mA): NaN`;
      const sizes = await tab.eval(sizedLines);
      const base = parseFloat(await tab.eval(() => getComputedStyle(document.getElementById('console')).fontSize));
      assert.ok(base >= 11, `the console's text is ${base} px`);
      const [, smaller] = sizes.find(([line]) => line === joined);
      assert.ok(smaller < base, `the joined line set smaller (${smaller} px)`);
      assert.deepEqual(sizes.filter(([line, px]) => line !== joined && px !== base), [], 'the rest at the console\'s size');
      const wrapped = (await tab.eval(textLines, '#console')).filter((l) => l.boxes !== 1);
      assert.deepEqual(wrapped, [], 'lines that wrap');
      const sideways = await tab.eval(() => [document.documentElement.scrollWidth, innerWidth]);
      assert.ok(sideways[0] <= sideways[1], `no sideways scrolling (${sideways.join(' > ')})`);
      ctx.note(`${size}: console text ${base.toFixed(2)} px, the joined line ${smaller.toFixed(2)} px`);
    });

    check(`upright ${size}: the tube list on the screen at the dissipation prompt, the whole table once a tube is chosen`, async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      await typeLines(tab, ['450']);
      await waitForState(tab, 'reading');
      await frames(tab);
      assert.ok(await tab.eval(onScreen, '#tube'), 'the tube list on the screen');
      await tab.eval(() => {
        const select = document.getElementById('tube');
        select.value = '0';
        select.dispatchEvent(new Event('change', { bubbles: true }));
      });
      await waitForState(tab, 'key');
      await tab.waitFor('the table on the screen at the pause', tableOnScreen);
    });

    check(`upright ${size}: a return visit with five runs kept opens at the danger notice and the prompt, the hint over no line`, async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      const run = await tab.eval(() => document.getElementById('console').textContent);
      await tab.eval((text) => {
        const runs = Array.from({ length: 5 }, (_, i) => ({ time: Date.now() - 1e6 + i, text, note: '', caption: '' }));
        localStorage.setItem(`valthorniquemar:runs:${location.pathname}`, JSON.stringify({ runs }));
      }, run);
      await reload(tab, url, 'the five runs kept', () => document.querySelectorAll('#earlier .run').length === 5);
      await frames(tab);
      assert.equal(await tab.eval(() => document.querySelectorAll('#earlier .run').length), 5, 'five runs kept');
      assert.equal(await tab.eval(() => scrollY), 0, 'the page at its top');
      assert.ok(await tab.eval(onScreen, '#danger'), 'the danger notice on the first screen');
      assert.ok(await tab.eval(onScreen, '#cursor'), 'the prompt on the first screen');
      const covered = await tab.eval(() => {
        const hint = document.getElementById('hint');
        if (hint.hidden) return [];
        const box = hint.getBoundingClientRect();
        const range = document.createRange();
        range.selectNodeContents(document.getElementById('console'));
        return [...range.getClientRects()].filter((r) => r.width > 0 && r.bottom > box.top && r.top < box.bottom)
          .map((r) => r.top);
      });
      assert.deepEqual(covered, [], 'console lines under the hint');
    });
  }

  check('a copied run: what it was for, when it ended, then its text', async (tab) => {
    await load(tab, url);
    await typeLines(tab, ['450']);
    await waitForState(tab, 'reading');
    await tab.eval(() => {
      const select = document.getElementById('tube');
      select.value = '0';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await finish(tab);
    const text = await tab.eval(() => document.getElementById('console').textContent);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await tab.eval(() => {
      window.copied = [];
      Object.defineProperty(navigator, 'clipboard', {
        value: { writeText: (t) => { window.copied.push(t); return Promise.resolve(); } }, configurable: true,
      });
      document.querySelector('#earlier .run button').click();
    });
    await tab.waitFor('the copy', () => window.copied.length === 1);
    const [copied, caption, time] = await tab.eval(() => [window.copied[0],
      document.querySelector('#earlier .run .caption').textContent, document.querySelector('#earlier .run time').textContent]);
    assert.match(caption, /^\S+, \d+(\.\d+)? W$/, 'a tube\'s caption');
    assert.equal(copied, `${caption}\n${time}\n${text}`);
  }, { needs: [] });

  // The reading in reach: once the run has ended, the reading's first
  // field is on the screen without scrolling, with the line that ends the
  // run.
  for (const viewport of [{ ...UPRIGHT[0] }, { ...UPRIGHT[2], height: 915 }]) {
    const size = `${viewport.width}x${viewport.height}`;
    check(`upright ${size}: once the run has ended, the reading's first field on the screen`, async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      await typeLines(tab, ['450', '25']);
      await finish(tab);
      await tab.waitFor('the reading\'s first field on the screen', (selector) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;
      }, '#reading input[name="current"]');
      assert.ok(await tab.eval(onScreen, '#reading input[name="outputTubes"]'), 'the output tubes\' field above it too');
      assert.ok(await tab.eval(onScreen, '#ending'), 'the line that ends the run on the screen too');
    });
  }

  return checks;
}
