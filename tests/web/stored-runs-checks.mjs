// The runs kept in the browser: across a reload and a browser started
// again on its profile, removed one by one or all at once and brought back
// by Undo (which stores them again; a removal is undone until the next
// run), stored with their format (an older build's, without one, still
// read), the page whole when the storage is blocked, full or damaged;
// copied as their time and exact text (and what they were for, the tube
// chosen from the list of bench-checks.mjs, stored with them), shared (or
// copied, without navigator.share), printed without the page's controls or
// their labels; axe-core with runs on the page; screenshots light and dark.
// Checks in the shape of checks.mjs's.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { TUBES, choose, optionText } from './bench-checks.mjs';
import { openBrowser } from './drivers.mjs';
import { scratch } from './harness.mjs';
import { SUB_PATH, serveFolders } from './static-host.mjs';
import {
  PHONE, axeViolations, consoleContext, consoleText, finish, frames, load, paste, reload, sameText,
  typeKeys, waitForState, waitForText,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT } from './typed-session.mjs';

// The runs below the console, as the page shows them (the newest first),
// the oldest first.
const keptRuns = (tab) => tab.eval(() => [...document.querySelectorAll('#earlier .run')].reverse().map((run) => ({
  text: run.querySelector('pre').textContent,
  note: run.querySelector('.note')?.textContent ?? '',
  time: run.querySelector('time').dateTime,
  shown: run.querySelector('time').textContent,
  label: run.querySelector('.run-head > span').textContent,
})));
// The heading over them, and the bar's texts.
const runsBar = (tab) => tab.eval(() => [document.getElementById('runs-heading').textContent,
  ...[...document.querySelectorAll('.runs-bar:not([hidden]) > *')].map((e) => e.textContent)]);
// A run as Copy and Share give it: its caption (where it has one), its time
// as shown, then its text.
const copiedText = (run) => [run.caption, run.shown, run.text].filter(Boolean).join('\n');
const status = (tab) => tab.eval(() => document.getElementById('runs-status').textContent);
const storedKeys = (tab) => tab.eval(() => Object.keys(localStorage).filter((key) => key.startsWith('valthorniquemar')));

// One run: each line typed with Enter, the pause ended; its console text.
async function runOnce(tab, lines) {
  await typeKeys(tab, lines.map((text) => ({ text, end: 'enter' })));
  await finish(tab);
  return consoleText(tab);
}

// The page loaded and runs made, one after another, the last one ended in
// the console; their texts.
async function makeRuns(tab, url, runs) {
  await load(tab, url);
  const texts = [];
  for (const [i, lines] of runs.entries()) {
    if (i > 0) {
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    texts.push(await runOnce(tab, lines));
  }
  return texts;
}
const THREE = [['450', '25'], ['640V'], ['640', '81']];

// Clicks the button labelled label in the i-th run kept, the oldest first.
const clickIn = (tab, i, label) => tab.eval((index, name) => {
  const run = [...document.querySelectorAll('#earlier .run')].reverse()[index];
  [...run.querySelectorAll('button')].find((b) => b.textContent === name).click();
}, i, label);

// Run in the page: what the page writes with navigator.clipboard is kept in
// window.copied; with fail, writeText refuses, as a browser may.
function catchClipboard(fail = false) {
  window.copied = [];
  const writeText = (text) => {
    if (fail) return Promise.reject(new DOMException('refused', 'NotAllowedError'));
    window.copied.push(text);
    return Promise.resolve();
  };
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
}

export function storedRunsChecks(ctx) {
  const { engine, url } = ctx;
  const { echoed } = consoleContext(ctx);
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  check('runs kept: three runs, each with its time, stay across reloads, none twice', async (tab) => {
    const started = Date.now();
    const texts = await makeRuns(tab, url, THREE);
    await reload(tab, url);
    const kept = await keptRuns(tab);
    assert.deepEqual(kept.map((run) => run.text), texts, 'the three runs, the last one ended in the console');
    assert.match(kept[1].note, /^“640V”/, 'the second run\'s note');
    for (const { time, shown } of kept) {
      const when = Date.parse(time);
      assert.ok(when >= started - 1000 && when <= Date.now(), `the time the run ended: ${time}`);
      const local = new Date(when).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
      assert.equal(shown, local, 'in the browser\'s own format');
    }
    // Another run, moved above the console by the next: kept once.
    texts.push(await runOnce(tab, ['450 25']));
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await reload(tab, url);
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), texts, 'four runs');
    assert.deepEqual(await storedKeys(tab), [`valthorniquemar:runs:${new URL(url).pathname}`], 'one key, the file\'s');
  });

  check('runs kept: removed one by one, then all, each brought back by Undo, then for good', async (tab) => {
    const texts = await makeRuns(tab, url, THREE);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    const all = ['Runs kept (3)', 'Print the runs', 'Remove all runs'];
    assert.deepEqual(await runsBar(tab), all, 'the heading, printing and removing all');
    await clickIn(tab, 1, 'Remove');
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [texts[0], texts[2]], 'the second removed');
    assert.deepEqual(await runsBar(tab), ['Runs kept (2)', 'Removed.', 'Undo', 'Print the runs', 'Remove all runs']);
    assert.equal(await tab.eval(() => document.activeElement.textContent), 'Undo', 'the keys on Undo');
    await tab.click('.runs-bar button');
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), texts, 'the second back in its place');
    assert.deepEqual(await runsBar(tab), all, 'nothing left to undo');
    await clickIn(tab, 1, 'Remove');
    await reload(tab, url);
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [texts[0], texts[2]], 'after a reload');
    await tab.click('.runs-bar button:last-child');
    assert.deepEqual(await keptRuns(tab), [], 'all removed');
    assert.deepEqual(await runsBar(tab), ['Runs kept (0)', 'Removed.', 'Undo'], 'only Undo');
    await reload(tab, url);
    assert.deepEqual(await keptRuns(tab), [], 'none after a reload');
    assert.equal(await tab.eval(() => document.getElementById('runs').hidden), true, 'no runs\' part at all');
    // Undo brings back all, stored again, the run in the console too.
    await makeRuns(tab, url, [['450', '25']]);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    const kept = await runOnce(tab, ['640', '81']);
    await tab.click('.runs-bar button:last-child');
    await tab.click('.runs-bar button');
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [texts[0]], 'the run below, back');
    await tab.click('#again');
    await waitForState(tab, 'reading');
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [texts[0], kept], 'the ended run kept once');
    await reload(tab, url);
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [texts[0], kept], 'stored again');
    await tab.click('.runs-bar button:last-child');
    await reload(tab, url);
    assert.deepEqual(await keptRuns(tab), [], 'none after a reload');
    assert.deepEqual(await storedKeys(tab), [], 'nothing stored');
  });

  // Undo stores what it brings back: a reload right after it shows the runs.
  const REMOVALS = [
    ['one run', (tab) => clickIn(tab, 1, 'Remove')],
    ['all runs', (tab) => tab.click('.runs-bar button:last-child')],
  ];
  for (const [what, remove] of REMOVALS) {
    check(`runs kept: ${what} removed, then Undo, then a reload: the runs stored again`, async (tab) => {
      const texts = await makeRuns(tab, url, THREE);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await remove(tab);
      assert.notDeepEqual((await keptRuns(tab)).map((run) => run.text), texts, 'removed');
      await tab.click('.runs-bar button');
      assert.deepEqual((await keptRuns(tab)).map((run) => run.text), texts, 'back');
      await load(tab, url);
      assert.deepEqual((await keptRuns(tab)).map((run) => run.text), texts, 'after the reload');
    });
  }

  // One run kept above the console, a second ended in it; a removal, then
  // the next run: the removal is no longer offered to undo, and the run
  // that had ended in the console is kept above the next, and stored, even
  // where "Remove all runs" took it (it was still in the console).
  const BEFORE_NEXT = [
    ['the run above removed', (tab) => clickIn(tab, 0, 'Remove')],
    ['all runs removed', (tab) => tab.click('.runs-bar button:last-child')],
  ];
  for (const [what, remove] of BEFORE_NEXT) {
    check(`runs kept: ${what}, then the next run: no Undo, the run ended in the console kept and stored`, async (tab) => {
      const [, ended] = await makeRuns(tab, url, [['450', '25'], ['640', '81']]);
      await remove(tab);
      assert.deepEqual((await runsBar(tab)).slice(1, 3), ['Removed.', 'Undo'], 'Undo offered');
      await tab.click('#again');
      await waitForState(tab, 'reading');
      assert.deepEqual(await runsBar(tab), ['Runs kept (1)', 'Print the runs', 'Remove all runs'], 'no Undo');
      assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [ended], 'the run that had ended in the console');
      await load(tab, url);
      assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [ended], 'stored');
    });
  }

  // The tube a run was for is stored with it.
  check('runs kept: a run with a tube chosen, after a reload, is still labelled and copied with the tube', async (tab) => {
    const tube = TUBES.find((entry) => entry.tube === '6L6GC');
    await load(tab, url);
    await typeKeys(tab, [{ text: '450', end: 'enter' }]);
    await waitForText(tab, DISSIPATION_PROMPT);
    await waitForState(tab, 'reading');
    assert.ok(await choose(tab, optionText(tube)), 'the tube chosen');
    await finish(tab);
    const text = await consoleText(tab);
    await load(tab, url);
    const [run, ...others] = await keptRuns(tab);
    assert.deepEqual(others, [], 'one run');
    assert.equal(run.text, text, 'its text');
    const named = `${tube.tube}, ${tube.watts} W`; // "6L6GC, 30 W"
    assert.equal(run.label, `${named} · ${run.shown}`, 'its label');
    await tab.eval(catchClipboard);
    await clickIn(tab, 0, 'Copy');
    await tab.waitFor('the copy', () => window.copied.length === 1);
    assert.equal(await tab.eval(() => window.copied[0]), `${named}\n${run.shown}\n${text}`, 'its copy');
  });

  // A run of at most 10,000 characters is stored; a longer one is labelled
  // and stays on the page only. The pasted runs are made to measure: blanks
  // before the voltage, echoed whole.
  check('runs kept: the newest 50 stored; a run of 10,000 characters kept, one of 10,001 on the page only', async (tab) => {
    await makeRuns(tab, url, [['450', '25']]);
    const [key] = await storedKeys(tab);
    const seeded = Array.from({ length: 50 }, (_, i) => ({ time: Date.now() - 1e6 + i, text: `run ${i}\n`, note: '', caption: '' }));
    await tab.eval((k, runs) => localStorage.setItem(k, JSON.stringify({ runs })), key, seeded);
    await reload(tab, url);
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), seeded.map((run) => run.text), 'the 50 stored');
    const shortest = echoed('450\n25\n').length;
    const sized = [];
    for (const length of [10000, 10001]) {
      const input = `${' '.repeat(length - shortest)}450\n25\n`;
      await paste(tab, input);
      await finish(tab);
      const text = await consoleText(tab);
      sameText(text, echoed(input), `the run of ${length} characters`);
      assert.equal(text.length, length, 'the run\'s length');
      sized.push(text);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    const last = await runOnce(tab, ['640', '81']);
    const [kept, long] = (await keptRuns(tab)).slice(-2);
    assert.deepEqual([kept.text, long.text], sized, 'both runs on the page');
    assert.equal(kept.label, kept.shown, 'the run of 10,000 characters: its time, no label');
    assert.equal(long.label, `${long.shown} (too long to keep after the page is closed)`, 'the run of 10,001');
    await reload(tab, url);
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [...seeded.slice(2).map((run) => run.text), sized[0], last],
      'the newest 50 but the run of 10,001 characters');
  });

  check('runs kept: a stored run shows what it was for, its note and its time', async (tab) => {
    await makeRuns(tab, url, [['450', '25']]);
    const [key] = await storedKeys(tab);
    const time = Date.UTC(2026, 11, 24, 18, 30);
    const run = { time, text: 'a table\n', note: 'a note', caption: 'EL34, 25 W' };
    await tab.eval((k, r) => localStorage.setItem(k, JSON.stringify({ runs: [r] })), key, run);
    await reload(tab, url);
    const local = await tab.eval((t) => new Date(t).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' }), time);
    assert.deepEqual(await keptRuns(tab), [{
      text: 'a table\n', note: 'a note', time: '2026-12-24T18:30:00.000Z', shown: local, label: `EL34, 25 W · ${local}`,
    }]);
  });

  // What is stored says its form ("format": 1); what an older build stored,
  // the runs alone, is still read, and stored again in this build's form.
  check('runs kept: stored with their format; an older build\'s runs, without one, still read', async (tab) => {
    const [text] = await makeRuns(tab, url, [['450', '25']]);
    const [key] = await storedKeys(tab);
    const stored = () => tab.eval((k) => JSON.parse(localStorage.getItem(k)), key);
    const { format, runs } = await stored();
    assert.equal(format, 1, 'the format stored');
    assert.deepEqual(runs.map((run) => run.text), [text], 'the run stored');
    await tab.eval((k, value) => localStorage.setItem(k, value), key, JSON.stringify({ runs }));
    await reload(tab, url);
    assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [text], 'the older build\'s run read');
    assert.equal(await status(tab), '', 'nothing said');
    const next = await runOnce(tab, ['640', '81']);
    const again = await stored();
    assert.deepEqual([again.format, again.runs.map((run) => run.text)], [1, [text, next]], 'stored again, with the format');
  });

  check('runs kept: the browser closed and started again on its profile still shows them', async () => {
    const profile = fs.mkdtempSync(path.join(scratch, 'kept-profile-'));
    const session = async (body) => {
      const browser = await openBrowser(engine, { profile });
      try {
        const tab = await browser.newTab();
        await body(tab);
        assert.deepEqual(await tab.problems(), [], 'no script or console errors, nothing refused');
      } finally {
        await browser.close();
      }
    };
    let texts;
    await session(async (tab) => { texts = await makeRuns(tab, url, [['450', '25'], ['640', '81']]); });
    await session(async (tab) => {
      await load(tab, url);
      assert.deepEqual((await keptRuns(tab)).map((run) => run.text), texts);
    });
  }, { needs: ['browser restart'], browserless: true });

  // Storage that fails, each way: what is on the page stays, the page says
  // so once, and goes on working.
  const WHOLE = [1, 2].map((i) => ({ time: Date.UTC(2026, 0, i, 12), text: `table ${i}\n`, note: '', caption: '' }));
  const FAILURES = [
    ['blocked (localStorage throws)', 'This browser does not let the page keep runs', ['script before the page'],
      (tab) => tab.page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'localStorage', {
          get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
        });
      })],
    ['switched off (localStorage null)', 'This browser does not let the page keep runs', ['script before the page'],
      (tab) => tab.page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'localStorage', { get: () => null });
      })],
    ['full', 'The browser’s storage is full', [], null, () => {
      // Filled to the last kilobyte it takes.
      for (let size = 1 << 20, i = 0; size >= 512; ++i) {
        try {
          localStorage.setItem(`filler-${i}`, 'x'.repeat(size));
        } catch {
          size >>= 1;
        }
      }
    }],
    ['damaged (not JSON)', 'The runs kept earlier in this browser could not be read', [], null, null, '{"runs":[{'],
    ['damaged (not runs)', 'The runs kept earlier in this browser could not be read', [], null, null,
      '{"runs":[{"time":"today","text":5}]}'],
    // Whole runs but for their time.
    ['damaged (a run\'s time a word)', 'The runs kept earlier in this browser could not be read', [], null, null,
      '{"runs":[{"time":"today","text":"a table\\n","note":"","caption":""}]}'],
    ['damaged (a run\'s time null)', 'The runs kept earlier in this browser could not be read', [], null, null,
      '{"runs":[{"time":null,"text":"a table\\n","note":"","caption":""}]}'],
    // One run of three: the two whole ones still shown.
    ['damaged (one run\'s time a word, two runs whole)', 'The runs kept earlier in this browser could not be read', [], null, null,
      JSON.stringify({ runs: [WHOLE[0], { ...WHOLE[0], time: 'today', text: 'a damaged table\n' }, WHOLE[1]] }),
      WHOLE.map((run) => run.text)],
  ];
  // FAILURES' columns: what, what the page says, what the check needs, a
  // script before the page, one that fills the storage, the storage's text
  // damaged, and the texts of the stored runs that can still be read.
  for (const [name, said, needs, before, fill, damaged, readable = []] of FAILURES) {
    check(`runs kept: storage ${name}: the session's runs stay, said once, the page works`, async (tab) => {
      if (before) await before(tab);
      if (damaged) {
        // A run stored, then its storage damaged.
        await makeRuns(tab, url, [['450', '25']]);
        const [key] = await storedKeys(tab);
        await tab.eval((k, value) => localStorage.setItem(k, value), key, damaged);
        await tab.goto(url);
      }
      await load(tab, url);
      if (fill) await tab.eval(fill);
      await tab.eval(() => {
        window.said = 0;
        new MutationObserver(() => { window.said += 1; })
          .observe(document.getElementById('runs-status'), { childList: true, characterData: true, subtree: true });
      });
      if (damaged) assert.ok((await status(tab)).startsWith(said), `said: ${await status(tab)}`);
      assert.deepEqual((await keptRuns(tab)).map((run) => run.text), readable, 'the stored runs that can be read');
      const texts = [];
      for (const lines of THREE) {
        texts.push(await runOnce(tab, lines));
        // On screen to within the pixel that the browser scrolls by: its
        // scroll position is whole pixels, the line's place need not be.
        await tab.waitFor('the line that says so on screen once the run has ended', () => {
          const box = document.getElementById('runs-status').getBoundingClientRect();
          return box.height > 0 && box.top > -1 && box.bottom < innerHeight + 1;
        });
        await tab.press('Enter');
        await waitForState(tab, 'reading');
      }
      await frames(tab);
      assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [...readable, ...texts], 'the session\'s runs');
      assert.ok((await status(tab)).startsWith(said), `said: ${await status(tab)}`);
      assert.equal(await tab.eval(() => window.said), damaged || before ? 0 : 1, 'said once');
      await tab.eval(catchClipboard);
      await clickIn(tab, readable.length + 2, 'Copy');
      await tab.waitFor('the copy', () => window.copied.length === 1);
      assert.equal(await tab.eval(() => window.copied[0]), copiedText({ ...(await keptRuns(tab))[readable.length + 2], text: texts[2] }),
        'a run still copies');
      if (damaged) {
        // The damaged runs gone, the new ones kept again.
        await reload(tab, url);
        assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [...readable, ...texts], 'kept again');
      }
    }, { needs });
  }

  check('runs kept: Copy puts a run\'s exact text on the clipboard, tabs and all; so does Share without navigator.share', async (tab) => {
    const texts = await makeRuns(tab, url, THREE);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    assert.ok(texts[0].includes('\t Current at 10% (mA): '), 'the table has its tabs');
    await tab.eval(catchClipboard);
    await clickIn(tab, 0, 'Copy');
    await tab.waitFor('the copy', () => window.copied.length === 1);
    const shown = await keptRuns(tab);
    assert.equal(await tab.eval(() => window.copied[0]), copiedText({ ...shown[0], text: texts[0] }),
      'the first run\'s time, then its text');
    const oldestButton = () => [...document.querySelectorAll('#earlier .run')].at(-1).querySelector('button').textContent;
    assert.equal(await tab.eval(oldestButton), 'Copied');
    await tab.eval(() => { delete Navigator.prototype.share; delete navigator.share; });
    await clickIn(tab, 2, 'Share');
    await tab.waitFor('the copy', () => window.copied.length === 2);
    assert.equal(await tab.eval(() => window.copied[1]), copiedText({ ...shown[2], text: texts[2] }),
      'the third run, shared to the clipboard');
    assert.equal(await tab.eval(oldestButton), 'Copy',
      'only the last button copied says so');
  });

  check('runs kept: where the clipboard refuses, Copy copies the run\'s text as a selection', async (tab) => {
    const [text] = await makeRuns(tab, url, [['450', '25']]);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await tab.eval(catchClipboard, true);
    await tab.eval(() => {
      window.selected = null;
      document.addEventListener('copy', (event) => {
        const field = event.target;
        window.selected = field.value.slice(field.selectionStart, field.selectionEnd);
      });
    });
    await tab.click('#earlier .run button');
    await tab.waitFor('the copy', () => window.selected !== null);
    assert.equal(await tab.eval(() => window.selected), copiedText({ ...(await keptRuns(tab))[0], text }));
  });

  // Share where the browser shares: the run's text, its caption in the
  // title. A share the user cancels does nothing more; one the browser
  // refuses, or that fails, copies the run instead, as a browser without
  // navigator.share would.
  const SHARES = [
    ['shared', null, { copied: 0, button: 'Share' }],
    ['cancelled by the user', 'AbortError', { copied: 0, button: 'Share' }],
    ['refused by the browser', 'NotAllowedError', { copied: 1, button: 'Copied' }],
    ['failed', 'DataError', { copied: 1, button: 'Copied' }],
  ];
  for (const [name, error, after] of SHARES) {
    check(`runs kept: Share hands the run to navigator.share, its caption in the title; ${name}`, async (tab) => {
      await makeRuns(tab, url, [['450', '25']]);
      const [key] = await storedKeys(tab);
      const run = { time: Date.now(), text: 'a table\n', note: '', caption: 'EL34, 25 W' };
      await tab.eval((k, r) => localStorage.setItem(k, JSON.stringify({ runs: [r] })), key, run);
      await reload(tab, url);
      await tab.eval(catchClipboard);
      await tab.eval((failure) => {
        window.shared = [];
        navigator.share = (data) => {
          window.shared.push(data);
          return failure ? Promise.reject(new DOMException('no share', failure)) : Promise.resolve();
        };
      }, error);
      await clickIn(tab, 0, 'Share');
      await tab.waitFor('the share', () => window.shared.length === 1);
      // What the page does once the share is over, it has done by the next frame.
      await frames(tab);
      await tab.waitFor('the copy, if any', (copies) => window.copied.length >= copies, after.copied);
      await frames(tab);
      const sent = copiedText({ ...(await keptRuns(tab))[0], caption: run.caption, text: run.text });
      assert.ok(sent.startsWith(`${run.caption}\n`), `the caption first: ${sent}`);
      assert.deepEqual(await tab.eval(() => ({
        title: window.shared[0].title,
        text: window.shared[0].text,
        copied: window.copied,
        button: document.querySelectorAll('#earlier .run button')[1].textContent,
        said: document.getElementById('runs-status').textContent,
      })), {
        title: 'VALTHORNIQUEMAR: EL34, 25 W', text: sent, copied: after.copied ? [sent] : [],
        button: after.button, said: '',
      });
    });
  }

  check('runs kept: Share of a run without a caption is titled with the program\'s name', async (tab) => {
    const [text] = await makeRuns(tab, url, [['450', '25']]);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await tab.eval(catchClipboard);
    await tab.eval(() => {
      window.shared = [];
      navigator.share = (data) => { window.shared.push(data); return Promise.resolve(); };
    });
    await clickIn(tab, 0, 'Share');
    await tab.waitFor('the share', () => window.shared.length === 1);
    assert.deepEqual(await tab.eval(() => [window.shared[0].text, window.shared[0].title, window.copied.length]),
      [copiedText({ ...(await keptRuns(tab))[0], text }), 'VALTHORNIQUEMAR', 0]);
  });

  // Where the browser lets the page copy in neither way, the page says so,
  // and says so again (the line brought back into view) at each try.
  check('runs kept: a copy the browser refuses is said, and said again at the next try', async (tab) => {
    await makeRuns(tab, url, THREE);
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    await tab.eval(catchClipboard, true);
    await tab.eval(() => {
      document.execCommand = () => false;
      window.said = 0;
      new MutationObserver(() => { window.said += 1; })
        .observe(document.getElementById('runs-status'), { childList: true, characterData: true, subtree: true });
    });
    const seen = () => tab.eval(() => {
      const status = document.getElementById('runs-status');
      const box = status.getBoundingClientRect();
      return { said: window.said, text: status.textContent, inView: box.height > 0 && box.top > -1 && box.bottom < innerHeight + 1 }; // (whole pixels scrolled)
    });
    const text = 'The browser did not let the page copy: select the run’s text and copy it.';
    for (const time of [1, 2]) {
      // The line out of view above the window: the page at its end.
      await tab.eval(() => { scrollTo(0, document.documentElement.scrollHeight); });
      await frames(tab);
      assert.equal((await seen()).inView, false, 'the line out of view, above the window');
      await clickIn(tab, 0, 'Copy');
      await frames(tab);
      assert.deepEqual(await seen(), { said: time, text, inView: true }, `try ${time}`);
      assert.deepEqual(await tab.eval(() => [window.copied.length, document.querySelector('#earlier .run button').textContent]),
        [0, 'Copy'], 'nothing copied, the button as it was');
    }
  });

  // On paper: black on white, the runs and the ended run in the console, no
  // control; a console waiting at its prompt not at all. Chromium prints by
  // its emulated print media; elsewhere the style sheet's print rules are
  // made to apply to the screen.
  const printMedia = async (tab) => {
    if (engine === 'chromium') {
      await tab.page.emulateMediaType('print');
      return;
    }
    await tab.eval(() => {
      for (const rule of document.styleSheets[0].cssRules) {
        if (rule.media?.mediaText === 'print') rule.media.mediaText = 'all';
      }
    });
  };
  const onPaper = (tab) => tab.eval(() => {
    const seen = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const controls = [...document.querySelectorAll('button, textarea, select, input, label, #keypad, #hint, #ending, .runs-bar, #runs-status')];
    const style = getComputedStyle(document.body);
    return {
      controls: controls.filter(seen).map((e) => e.id || e.className || e.textContent),
      runs: [...document.querySelectorAll('#earlier .run > pre')].filter(seen).length,
      console: seen(document.getElementById('console')),
      colours: [style.color, style.backgroundColor, getComputedStyle(document.querySelector('.run time')).color],
    };
  });
  for (const scheme of ['light', 'dark']) {
    check(`runs kept, ${scheme}: printed black on white, without the page's controls`, async (tab) => {
      await makeRuns(tab, url, THREE);
      await printMedia(tab);
      await frames(tab);
      const black = ['rgb(0, 0, 0)', 'rgb(255, 255, 255)', 'rgb(0, 0, 0)'];
      assert.deepEqual(await onPaper(tab), { controls: [], runs: 2, console: true, colours: black },
        'two runs above, the third ended in the console');
      await tab.eval(() => { document.getElementById('again').click(); });
      await waitForState(tab, 'reading');
      await frames(tab);
      assert.deepEqual(await onPaper(tab), { controls: [], runs: 3, console: false, colours: black },
        'three runs above, the console at its prompt left out');
    }, { scheme });
  }

  // axe-core and the buttons' size with runs kept on the page; the page as
  // it looks with three runs, light and dark, on a phone and on the desk.
  for (const scheme of ['light', 'dark']) {
    for (const [where, size, needs] of [['desk 1280x800', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
      check(`runs kept, ${where}, ${scheme}: axe-core finds no violations, each button a finger's size`, async (tab) => {
        await tab.viewport(size);
        await makeRuns(tab, url, THREE);
        await reload(tab, url);
        await frames(tab);
        assert.equal((await keptRuns(tab)).length, 3, 'three runs kept');
        assert.deepEqual(await axeViolations(tab), [], 'with three runs kept');
        const small = await tab.eval(() => [...document.querySelectorAll('#earlier button, .runs-bar button')]
          .map((b) => b.getBoundingClientRect()).filter((r) => r.width < 44 || r.height < 44).length);
        assert.equal(small, 0, 'buttons smaller than 44x44 CSS px');
        const sideways = await tab.eval(() => [document.documentElement.scrollWidth, innerWidth]);
        assert.ok(sideways[0] <= sideways[1], `no sideways scrolling (${sideways.join(' > ')})`);
        await tab.eval(() => { scrollTo(0, 0); });
        await frames(tab);
        await tab.screenshot(path.join(ctx.outputDir, `runs-kept-${engine}-${size.width}-${scheme}.png`));
      }, { needs, scheme });
    }
  }
  return checks;
}

// The hosted page: two copies on one host keep their runs apart.
export function storedRunsHostedChecks(ctx) {
  const { hosted } = ctx;
  return [{
    name: 'runs kept: two copies of the hosted page on one host keep their runs apart',
    allow: ['http://127.0.0.1:'],
    async run(tab) {
      const other = '/tools/other/';
      const host = await serveFolders({ [SUB_PATH]: hosted, [other]: hosted });
      try {
        const [text] = await makeRuns(tab, host.origin + SUB_PATH, [['450', '25']]);
        await load(tab, host.origin + other);
        assert.deepEqual(await keptRuns(tab), [], 'none in the other copy');
        await load(tab, `${host.origin}${SUB_PATH}index.html`);
        assert.deepEqual((await keptRuns(tab)).map((run) => run.text), [text], 'the run in its own copy');
      } finally {
        await host.stop();
      }
    },
  }];
}
