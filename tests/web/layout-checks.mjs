// The layout suite of the browser checks (see checks.mjs).

import assert from 'node:assert/strict';
import path from 'node:path';
import { load, textLines, waitForState, waitInView } from './page-actions.mjs';

// The page on phones and on the desk: the console's lines measured as the
// browser lays them out (a Range per text line; its client rects are its
// line boxes), and the cursor's line on screen after every write and key.
export function layoutChecks(ctx) {
  const { engine, url } = ctx;
  const phones = [
    { width: 320, height: 568, deviceScaleFactor: 2 },
    { width: 360, height: 640, deviceScaleFactor: 3 },
    { width: 390, height: 844, deviceScaleFactor: 3 },
    { width: 412, height: 915, deviceScaleFactor: 2.625 },
  ].map((v) => ({ ...v, isMobile: true, hasTouch: true, name: `phone ${v.width}x${v.height}` }));
  // 1280x800 at 200 % zoom is 640x400 CSS px, two device pixels to each.
  const desks = [
    { width: 1280, height: 800, deviceScaleFactor: 1, name: 'desk 1280x800' },
    { width: 640, height: 400, deviceScaleFactor: 2, name: 'desk 1280x800 at 200 %' },
  ];
  // Each text line of the console and of the earlier runs above it.
  const measureLines = (tab) => tab.eval(textLines, '#console, #earlier .run > pre');
  const typeInView = async (tab, text, when) => {
    for (const key of text) {
      await tab.type(key);
      await waitInView(tab, `${when}, after typing "${key}"`);
    }
  };
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  for (const viewport of [...phones, ...desks]) {
    check(`${viewport.name}: no line wraps, the cursor's line always on screen`, async (tab) => {
      await tab.viewport(viewport);
      await load(tab, url);
      const fontSize = await tab.eval(() => parseFloat(getComputedStyle(document.getElementById('console')).fontSize));
      // On the desk the widest line fits at the page's own text size.
      if (viewport.isMobile) assert.ok(fontSize >= 10 && fontSize <= 16, `the console's text is ${fontSize}px`);
      else assert.equal(fontSize, 16, 'the console\'s text on the desk, px');
      await waitInView(tab, 'at the voltage prompt');
      if (viewport.width >= 360 && viewport.isMobile) {
        // The page says what it is, and the prompt is on the first screen.
        assert.equal(await tab.eval(() => scrollY), 0, 'the page is not scrolled');
        assert.ok(await tab.eval(() => document.querySelector('h1').getBoundingClientRect().top >= 0));
      }
      // The widest table lines there are: 40 columns.
      await typeInView(tab, '7', 'at the voltage prompt');
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await waitInView(tab, 'at the dissipation prompt');
      await typeInView(tab, '0.0001', 'at the dissipation prompt');
      await tab.press('Enter');
      await waitForState(tab, 'key');
      await waitInView(tab, 'at the pause');
      if (viewport.width === 360) {
        await tab.screenshot(path.join(ctx.outputDir, `${engine}-phone-pause.png`));
      }
      await tab.press('q');
      await waitForState(tab, 'ended');
      await waitInView(tab, 'once the program has ended');
      await tab.screenshot(path.join(ctx.outputDir, `${engine}-${viewport.width}-ended.png`));
      // Run again: the earlier run stays above, laid out as it was.
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await waitInView(tab, 'at the voltage prompt of the second run');
      await tab.type('7');
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await tab.type('0.0001');
      await tab.press('Enter');
      await waitForState(tab, 'key');
      await waitInView(tab, 'at the pause of the second run');
      await tab.press('q');
      await waitForState(tab, 'ended');
      await waitInView(tab, 'once the second run has ended');
      const lines = await measureLines(tab);
      assert.equal(lines.filter((l) => l.line.includes('90% (mA): 0.0128571')).length, 2,
        'both tables are out');
      assert.ok(lines.some((l) => l.columns === 40), 'a line of 40 columns');
      const wrapped = lines.filter((l) => l.boxes !== 1 && (viewport.width >= 360 || l.columns <= 40));
      assert.deepEqual(wrapped, [], `lines that wrap at ${viewport.width} CSS px`);
      const sideways = await tab.eval(() => [document.documentElement.scrollWidth, innerWidth]);
      assert.ok(sideways[0] <= sideways[1], `no sideways scrolling (${sideways.join(' > ')})`);
      ctx.note(`${viewport.name}: console text ${fontSize.toFixed(2)}px, ${lines.filter((l) => l.boxes > 1).length} lines wrapped`);
    }, { needs: viewport.isMobile ? ['phone'] : [] });
  }

  // An on-screen keyboard: the window's height shrinks (the page laid out
  // anew), or only the visual viewport does (the page scaled up, as a phone
  // does when it keeps the layout).
  check('phone 360x640: the cursor stays on screen as the visible part shrinks', async (tab) => {
    const phone = phones[1];
    await tab.viewport(phone);
    await load(tab, url);
    await tab.type('450');
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await tab.viewport({ ...phone, height: 300 });
    await waitInView(tab, 'in a window shrunk to 300 px');
    await tab.viewport(phone);
    const shrink = async (when) => {
      await tab.pageScale(2.5);
      await tab.waitFor('the visual viewport to shrink', () => visualViewport.height < 300);
      await waitInView(tab, `with the visual viewport shrunk, ${when}`);
      await tab.pageScale(1);
      await tab.waitFor('the visual viewport to grow', () => visualViewport.height > 600);
    };
    await shrink('at the dissipation prompt');
    await tab.type('25');
    await tab.press('Enter');
    await waitForState(tab, 'key');
    await shrink('at the pause');
    await tab.press('q');
    await waitForState(tab, 'ended');
    await waitInView(tab, 'once the program has ended');
    await shrink('once the program has ended');
  }, { needs: ['phone', 'visual viewport'] });

  return checks;
}
