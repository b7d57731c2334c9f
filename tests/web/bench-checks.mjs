// The page around the console at the bench: the danger notice above it,
// what to measure beside it, and the list of output tubes that fills in the
// plate dissipation, each option as web/tubes.json gives it, the source of
// the tube chosen, a tube chosen before its prompt, and the user's own
// tubes, kept in the browser. Checks of the same shape as checks.mjs', in
// the console suite.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { isDeepStrictEqual } from 'node:util';
import {
  PHONE, axeViolations, consoleText, finish, frames, load, paste, programOutput, reload, state,
  typeKeys, waitForState, waitForText,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT, VOLTAGE_PROMPT } from './typed-session.mjs';

// The list of output tubes the page is built from, and the page's English
// texts, their placeholders filled.
export const TUBES = JSON.parse(fs.readFileSync(new URL('../../web/tubes.json', import.meta.url), 'utf8'));
const MESSAGES = JSON.parse(fs.readFileSync(new URL('../../web/messages/en.json', import.meta.url), 'utf8')).messages;
const said = (key, values = {}) => MESSAGES[key].replace(/\{(\w+)\}/g, (_, name) => values[name]);

export const DANGER = 'Danger: a tube amplifier holds voltages that can kill, also when it is switched off'
  + ' and unplugged: its filter capacitors keep their charge. Work with one hand, with insulated probes,'
  + ' and leave the work to someone trained for it. Before touching anything inside, with the amplifier off'
  + ' and unplugged, discharge the filter capacitors and check with a meter that they are discharged.';

// An option of the list, as a user reads it: the tube and its other names,
// its watts, and its source in short: maker, sheet, year and rating system,
// where known; the line of the tube chosen: the same source and its address.
const sourceText = ({ rating, source: { maker, sheet, year } }) => [maker, sheet, year, rating]
  .filter((part) => part !== null).join(', ');
export const optionText = (entry) => `${[entry.tube, ...entry.other_names].join(' / ')} — ${entry.watts} W (${sourceText(entry)})`;
const sourceShown = (entry) => ({
  text: `Source: ${sourceText(entry)}, ${entry.source.address}`, link: entry.source.address, rel: 'noopener', target: '_blank',
});

// Run in the page: chooses the option whose text is given, as a user's
// choice does (the select's value, then its change event); the option's
// text, or null when there is none.
export const choose = (tab, text) => tab.eval((wanted) => {
  const select = document.getElementById('tube');
  const option = [...select.options].find((o) => o.textContent === wanted);
  if (!option) return null;
  select.value = option.value;
  select.dispatchEvent(new Event('input', { bubbles: true }));
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return option.textContent;
}, text);

const listShown = (tab) => tab.eval(() => {
  const select = document.getElementById('tube');
  return { value: select.value, chosen: select.selectedOptions[0]?.textContent };
});
const caption = (tab) => tab.eval(() => {
  const shown = document.getElementById('caption');
  return shown.hidden ? null : shown.textContent;
});
// The line of the tube's source (null where none shows), and the line below
// the console while a tube waits for the dissipation prompt.
const sourceLine = (tab) => tab.eval(() => {
  const line = document.getElementById('tube-source');
  const link = line.querySelector('a');
  return line.getClientRects().length === 0 ? null
    : { text: line.textContent, link: link?.getAttribute('href'), rel: link?.rel, target: link?.target };
});
const typedLine = (tab) => tab.eval(() => {
  const line = document.getElementById('tube-typed');
  return line.getClientRects().length === 0 ? null : line.textContent;
});
const keptCaptions = (tab) => tab.eval(() => [...document.querySelectorAll('#earlier .run')].reverse()
  .map((run) => run.querySelector('.caption')?.textContent ?? null));

// The console once a run has read the voltage and the dissipation typed
// line by line, each echoed with its line break, and its pause has taken a
// key.
const typedLines = (program, voltage, dissipation) => programOutput(program, `${voltage}\n${dissipation}\n`)
  .replace(VOLTAGE_PROMPT + DISSIPATION_PROMPT, `${VOLTAGE_PROMPT}${voltage}\n${DISSIPATION_PROMPT}${dissipation}\n`);

export function benchChecks(ctx) {
  const { url, program, banner } = ctx;
  const fresh = banner + VOLTAGE_PROMPT;
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  check('the danger notice is in the page file before the console and its script, shown from the start', () => {
    const html = fs.readFileSync(ctx.page, 'utf8');
    const notice = html.match(/<p id="danger">([\s\S]*?)<\/p>/);
    assert.ok(notice, 'a notice');
    assert.equal(notice[1].replace(/<[^>]*>/g, ''), DANGER, 'its words');
    assert.doesNotMatch(notice[0], /hidden|<details/, 'shown, not folded away');
    assert.ok(notice.index < html.indexOf('<pre id="console"'), 'before the console');
    assert.ok(notice.index < html.indexOf('<script>'), 'before the script that runs the program');
  }, { browserless: true });

  // The notice on the first screen, above the console and outside it; on a
  // phone the prompt still on that screen too.
  for (const [where, size, needs] of [['desk 1280x800', { width: 1280, height: 800 }, []],
    ['phone 360x640', PHONE, ['phone']]]) {
    check(`${where}: the danger notice above the console on the first screen, the prompt too`, async (tab) => {
      await tab.viewport(size);
      await load(tab, url);
      const seen = await tab.eval(() => {
        const notice = document.getElementById('danger');
        const box = notice.getBoundingClientRect();
        const log = document.getElementById('console').getBoundingClientRect();
        const cursor = document.getElementById('cursor').getBoundingClientRect();
        return {
          text: notice.innerText.replace(/\s+/g, ' ').trim(),
          visible: getComputedStyle(notice).display !== 'none' && box.height > 0,
          onScreen: box.top >= 0 && box.bottom <= innerHeight,
          above: box.bottom <= log.top,
          inLog: notice.closest('[role=log]') !== null,
          prompt: cursor.bottom <= innerHeight,
          scrolled: scrollY,
        };
      });
      assert.deepEqual(seen, { text: DANGER, visible: true, onScreen: true, above: true, inLog: false, prompt: true, scrolled: 0 });
    }, { needs });
  }

  // What to measure and the list: beside the console on a wide screen, on
  // its first screen; below it on a phone.
  for (const [where, size, beside, needs] of [['desk 1280x800', { width: 1280, height: 800 }, true, []],
    ['phone 360x640', PHONE, false, ['phone']]]) {
    check(`${where}: what to measure and the list ${beside ? 'beside' : 'below'} the console`, async (tab) => {
      await tab.viewport(size);
      await load(tab, url);
      const place = await tab.eval(() => {
        const bench = document.getElementById('bench').getBoundingClientRect();
        const log = document.getElementById('console').getBoundingClientRect();
        return {
          beside: bench.left >= log.right && bench.top < log.bottom,
          below: bench.top >= log.bottom,
          onScreen: bench.top >= 0 && bench.bottom <= innerHeight && bench.right <= innerWidth,
          sideways: document.documentElement.scrollWidth > innerWidth,
        };
      });
      // On the desk on the first screen as well.
      if (!beside) delete place.onScreen;
      assert.deepEqual(place, { beside, below: !beside, ...beside && { onScreen: true }, sideways: false });
    }, { needs });
  }

  check('the list: its label, and one option per data sheet of web/tubes.json as the file gives it', async (tab) => {
    await load(tab, url);
    const shown = await tab.eval(() => {
      const select = document.getElementById('tube');
      return { label: select.labels[0]?.textContent, options: [...select.options].map((o) => o.textContent) };
    });
    assert.ok(TUBES.length > 0, 'web/tubes.json lists tubes');
    assert.match(shown.label, /^Tube \(fills in the plate dissipation/);
    assert.deepEqual(shown.options, ['Choose a tube', ...TUBES.map(optionText)]);
    assert.equal(new Set(shown.options).size, shown.options.length, 'each option once');
  });

  // Every tube of the list, one run each: its watts typed and Enter, the
  // same console as typing them, the run named for it, the list showing it
  // and the line below it its source, until the next run; the run kept
  // with its name.
  check('choosing each tube at the dissipation prompt gives the console of typing its watts and Enter, and its source', async (tab) => {
    await load(tab, url);
    const wrong = [];
    for (const [i, entry] of TUBES.entries()) {
      if (i > 0) {
        await tab.press('Enter');
        await waitForState(tab, 'reading');
      }
      await typeKeys(tab, [{ text: '450', end: 'enter' }]);
      await waitForText(tab, DISSIPATION_PROMPT);
      await waitForState(tab, 'reading');
      assert.equal(await choose(tab, optionText(entry)), optionText(entry));
      await waitForState(tab, 'key');
      const list = await listShown(tab);
      const named = await caption(tab);
      await finish(tab);
      const text = await consoleText(tab);
      const expected = typedLines(program, '450', entry.watts);
      if (text !== expected) wrong.push(`${entry.tube}: the console ${JSON.stringify(text.slice(fresh.length))}`);
      if (named !== `${entry.tube}, ${entry.watts} W`) wrong.push(`${entry.tube}: named ${named}`);
      if (list.chosen !== optionText(entry)) wrong.push(`${entry.tube}: the list shows ${list.chosen}`);
      const source = await sourceLine(tab);
      if (!isDeepStrictEqual(source, sourceShown(entry))) {
        wrong.push(`${entry.tube}: its source ${JSON.stringify(source)}`);
      }
    }
    assert.deepEqual(wrong, [], 'each tube\'s run');
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    assert.equal(await caption(tab), null, 'the new run is named for nothing');
    assert.deepEqual(await listShown(tab), { value: '', chosen: 'Choose a tube' }, 'the new run has no tube');
    assert.equal(await sourceLine(tab), null, 'nor a source');
    assert.deepEqual(await keptCaptions(tab), TUBES.map((t) => `${t.tube}, ${t.watts} W`), 'the earlier runs keep their names');
    // Typed as a user types them, the same run.
    await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: String(TUBES[0].watts), end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), typedLines(program, '450', TUBES[0].watts));
  });

  // At any other moment than before the dissipation prompt (below) a
  // choice types nothing, names nothing and leaves the program where it was.
  const moments = [
    ['the dissipation prompt with a figure begun', async (tab) => {
      await typeKeys(tab, [{ text: '450', end: 'enter' }]);
      await waitForText(tab, DISSIPATION_PROMPT);
      await waitForState(tab, 'reading');
      await tab.type('3');
    }, 'reading'],
    ['the pause', async (tab) => {
      await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
      await waitForState(tab, 'key');
    }, 'key'],
    ['the end', async (tab) => {
      await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
      await finish(tab);
    }, 'ended'],
  ];
  for (const [moment, reach, waiting] of moments) {
    check(`choosing a tube at ${moment} types nothing`, async (tab) => {
      await load(tab, url);
      await reach(tab);
      await frames(tab);
      const before = await consoleText(tab);
      assert.ok(await choose(tab, optionText(TUBES[0])), 'a tube chosen');
      await frames(tab);
      assert.equal(await consoleText(tab), before, 'the console as it was');
      assert.equal(await state(tab), waiting, 'the program waits as it did');
      assert.equal(await caption(tab), null, 'the run named for nothing');
      assert.deepEqual(await listShown(tab), { value: '', chosen: 'Choose a tube' }, 'the list on its first line');
      assert.equal(await sourceLine(tab), null, 'no source shown');
    });
  }

  // A tube chosen at the voltage prompt: said below the console, its source
  // shown, and then, as what is typed next goes: its watts typed at the
  // dissipation prompt; not typed where the dissipation came on the
  // voltage's line, where a figure was begun at that prompt before it came
  // (a paste of the voltage and a "3": the "3" stays as begun, never "350"),
  // or where no tube was chosen after it; typed for the tube chosen last.
  // Each row: the choices made, the keys (each line typed with Enter) or a
  // paste, and the tube typed at the dissipation prompt (null: none).
  const entry = TUBES.at(-1);
  const other = TUBES[0];
  const waiting = (tube) => said('tubes.typed', { tube: tube.tube, watts: tube.watts });
  const FIRST = [
    ['the voltage, then the prompt', [entry], { typed: '450' }, entry],
    ['the voltage and a dissipation on one line', [entry], { typed: '450 33' }, null],
    ['the voltage and a figure begun at the next prompt, pasted', [entry], { pasted: '450\n3' }, null],
    ['no tube chosen after it', [entry, null], { typed: '450' }, null],
    ['another tube chosen after it', [entry, other], { typed: '450' }, other],
  ];
  for (const [what, choices, { typed: keys, pasted }, typed] of FIRST) {
    check(`a tube chosen at the voltage prompt: ${what}`, async (tab) => {
      await load(tab, url);
      for (const choice of choices) {
        assert.ok(await choose(tab, choice ? optionText(choice) : 'Choose a tube'), 'a choice');
        await frames(tab);
        assert.equal(await typedLine(tab), choice && waiting(choice), 'the line below the console');
        assert.deepEqual(await sourceLine(tab), choice && sourceShown(choice), 'the source');
      }
      assert.equal(await consoleText(tab), fresh, 'nothing typed yet');
      const [voltage, begun = ''] = (keys ?? pasted).split('\n');
      if (pasted) await paste(tab, pasted);
      else await typeKeys(tab, [{ text: keys, end: 'enter' }]);
      if (typed) {
        await finish(tab);
        assert.equal(await consoleText(tab), typedLines(program, voltage, typed.watts), 'its watts typed at the prompt');
        assert.equal(await caption(tab), `${typed.tube}, ${typed.watts} W`, 'the run named for it');
        assert.equal((await listShown(tab)).chosen, optionText(typed), 'the list shows it');
      } else if (voltage.includes(' ')) {
        await finish(tab);
        assert.equal(await consoleText(tab), programOutput(program, `${voltage}\n`).replace(VOLTAGE_PROMPT, `${VOLTAGE_PROMPT}${voltage}\n`),
          'the table of what was typed');
      } else {
        // At the prompt, or (had the tube been typed after all) at the pause.
        await tab.waitFor('the dissipation prompt, or the pause', (prompt) => {
          const log = document.getElementById('console');
          return log.dataset.state === 'key' || (log.dataset.state === 'reading' && log.textContent.includes(prompt));
        }, DISSIPATION_PROMPT);
        await frames(tab);
        assert.equal(await consoleText(tab), `${fresh}${voltage}\n${DISSIPATION_PROMPT}${begun}`,
          'the program waits at the prompt, what was begun there as it was');
        assert.equal(await state(tab), 'reading', 'still reading');
      }
      assert.equal(await typedLine(tab), null, 'the line below the console gone');
      if (!typed) {
        assert.equal(await caption(tab), null, 'the run named for nothing');
        assert.deepEqual(await listShown(tab), { value: '', chosen: 'Choose a tube' }, 'the list on its first line');
      }
    });
  }

  // The user's own tubes: added through the form, its fields read as the
  // page's own ("25,5" is 25.5), listed as the user's own, chosen like any
  // other, kept across a reload, removed.
  const ownOption = (tube, watts) => said('tubes.own', { tube, watts });
  const ownListed = (tab) => tab.eval(() => [...document.querySelectorAll('#own-list li')]
    .map((item) => item.firstChild.textContent));
  const options = (tab) => tab.eval(() => [...document.getElementById('tube').options].map((o) => o.textContent));
  const formLine = (tab) => tab.eval(() => document.getElementById('own-said').textContent);
  // Types name and watts into the form (opened first) and saves.
  const addTube = async (tab, name, watts) => {
    if (await tab.eval(() => document.getElementById('own-box').hidden)) await tab.click('#own-open');
    await tab.eval(() => { for (const id of ['own-name', 'own-watts']) document.getElementById(id).value = ''; });
    await tab.click('#own-name');
    await tab.type(name);
    await tab.click('#own-watts');
    await tab.type(watts);
    await tab.click('#own-tube button');
    await frames(tab);
  };
  const ownKey = (tab) => tab.eval(() => Object.keys(localStorage).find((key) => key.startsWith('valthorniquemar:tubes:')));

  check('an own tube: added, kept across a reload, chosen at the prompt, removed', async (tab) => {
    await load(tab, url);
    await addTube(tab, ' My  EL34 ', '25,5');
    assert.equal(await formLine(tab), '', 'nothing to say');
    assert.deepEqual(await ownListed(tab), ['My EL34, 25.5 W'], 'under the form');
    assert.deepEqual(await options(tab), ['Choose a tube', ...TUBES.map(optionText), ownOption('My EL34', 25.5)],
      'in the list, marked as the user\'s own');
    await addTube(tab, 'KT77', '25');
    await reload(tab, url, 'both own tubes listed', () => document.querySelectorAll('#own-list li').length === 2);
    assert.deepEqual(await ownListed(tab), ['My EL34, 25.5 W', 'KT77, 25 W'], 'kept across a reload');
    await typeKeys(tab, [{ text: '450', end: 'enter' }]);
    await waitForText(tab, DISSIPATION_PROMPT);
    await waitForState(tab, 'reading');
    assert.ok(await choose(tab, ownOption('My EL34', 25.5)), 'chosen');
    await finish(tab);
    assert.equal(await consoleText(tab), typedLines(program, '450', '25.5'), 'its watts typed as the program reads them');
    assert.equal(await caption(tab), 'My EL34, 25.5 W', 'the run named for it');
    assert.equal(await sourceLine(tab), null, 'no source of the list\'s own');
    // Removed: gone from the list, and for good.
    await tab.eval(() => document.querySelector('#own-list button').click());
    await frames(tab);
    assert.deepEqual(await ownListed(tab), ['KT77, 25 W'], 'removed under the form');
    assert.deepEqual(await options(tab), ['Choose a tube', ...TUBES.map(optionText), ownOption('KT77', 25)], 'and in the list');
    assert.deepEqual(await listShown(tab), { value: '', chosen: 'Choose a tube' }, 'the run\'s tube gone with it');
    await load(tab, url);
    assert.deepEqual(await ownListed(tab), ['KT77, 25 W'], 'removed across a reload');
  });

  // What the form takes, and what it refuses, saying so and putting the
  // caret in the field to mend.
  const FIELDS = [
    ['KT88', '35', 'KT88, 35 W'],
    ['KT88', ' 42,5 ', 'KT88, 42.5 W'],
    ['KT88', '.5', 'KT88, 0.5 W'],
    ['KT88', '025.50', 'KT88, 25.5 W'],
    ['x'.repeat(45), '35', `${'x'.repeat(40)}, 35 W`],
    ['', '35', 'own-name'],
    ['   ', '35', 'own-name'],
    ['KT88', '', 'own-watts'],
    ['KT88', '0', 'own-watts'],
    ['KT88', '0,0', 'own-watts'],
    ['KT88', '-35', 'own-watts'],
    ['KT88', '35 W', 'own-watts'],
    ['KT88', '3,5,5', 'own-watts'],
    ['KT88', '1e3', 'own-watts'],
    ['KT88', '9'.repeat(310), 'own-watts'],
  ];
  check('an own tube: the form takes a name and positive watts with a point or a comma, and says what else it needs', async (tab) => {
    await load(tab, url);
    const wrong = [];
    for (const [name, watts, expected] of FIELDS) {
      await addTube(tab, name, watts);
      const [listed] = await ownListed(tab);
      const seen = listed ?? await tab.eval(() => document.activeElement.id);
      const line = await formLine(tab);
      if (seen !== expected || line !== (listed ? '' : said('tubes.wanted'))) {
        wrong.push(`${JSON.stringify([name, watts])}: ${seen}, "${line}"`);
      }
      await tab.eval(() => document.querySelector('#own-list button')?.click());
    }
    assert.deepEqual(wrong, [], 'each case');
  });

  // Storage that fails: nothing said at load; the tube stays while the page
  // is open, and the form says so once; damaged storage costs only what was
  // in it.
  const UNKEPT = [
    ['blocked (localStorage throws)', () => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
      });
    }],
    ['switched off (localStorage null)', () => {
      Object.defineProperty(window, 'localStorage', { get: () => null });
    }],
  ];
  for (const [what, storage] of UNKEPT) {
    check(`an own tube: storage ${what}: nothing said at load, the tube still chosen, said once`, async (tab) => {
      await tab.beforeLoad(storage);
      await load(tab, url);
      assert.equal(await formLine(tab), '', 'nothing said at load');
      await addTube(tab, 'KT77', '25');
      assert.equal(await formLine(tab), said('tubes.notKept'), 'said');
      await addTube(tab, '6550', '42');
      assert.equal(await formLine(tab), '', 'once');
      assert.deepEqual(await ownListed(tab), ['KT77, 25 W', '6550, 42 W'], 'both on the page');
      assert.ok(await choose(tab, ownOption('6550', 42)), 'and in the list');
      await typeKeys(tab, [{ text: '450', end: 'enter' }]);
      await finish(tab);
      assert.equal(await consoleText(tab), typedLines(program, '450', '42'), 'typed at the prompt');
    }, { needs: ['script before the page'] });
  }

  for (const [what, stored, kept] of [
    ['not JSON', '{"tubes":[{', []],
    ['not a list', '{"tubes":{"tube":"KT77","watts":25}}', []],
    ['a tube with watts as text', '{"tubes":[{"tube":"KT77","watts":25},{"tube":"6550","watts":"42"}]}', ['KT77, 25 W']],
    ['a tube without a name', '{"tubes":[{"tube":" ","watts":25},{"tube":"6550","watts":42}]}', ['6550, 42 W']],
  ]) {
    check(`an own tube: storage damaged (${what}): said, what can be read kept, then kept again`, async (tab) => {
      await load(tab, url);
      await addTube(tab, 'EL84', '12');
      const key = await ownKey(tab);
      assert.ok(key, 'the tube stored');
      await tab.eval((k, value) => localStorage.setItem(k, value), key, stored);
      await reload(tab, url, 'the line on the damaged storage', () => document.getElementById('own-said').textContent !== '');
      assert.equal(await formLine(tab), said('tubes.damaged'), 'said');
      assert.deepEqual(await ownListed(tab), kept, 'what could be read');
      await addTube(tab, 'EL84', '12');
      assert.equal(await formLine(tab), '', 'nothing more to say');
      await reload(tab, url, 'the own tubes listed', (count) => document.querySelectorAll('#own-list li').length === count,
        kept.length + 1);
      assert.equal(await formLine(tab), '', 'read again');
      assert.deepEqual(await ownListed(tab), [...kept, 'EL84, 12 W'], 'kept again');
    });
  }

  // Two own tubes of one name, as an older build's storage may hold them:
  // Remove takes the one it stands beside, the other stays, after a reload
  // too.
  const NAMESAKES = [
    ['other watts', [{ tube: 'KT77', watts: 25 }, { tube: 'KT77', watts: 30 }]],
    ['the same watts', [{ tube: 'KT77', watts: 25 }, { tube: 'KT77', watts: 25 }]],
  ];
  for (const [what, stored] of NAMESAKES) {
    check(`an own tube: two of one name (${what}), the first removed: the other stays, after a reload too`, async (tab) => {
      await load(tab, url);
      await addTube(tab, 'EL84', '12');
      await tab.eval((k, value) => localStorage.setItem(k, value), await ownKey(tab), JSON.stringify({ tubes: stored }));
      await load(tab, url);
      const listed = stored.map(({ tube, watts }) => `${tube}, ${watts} W`);
      assert.deepEqual(await ownListed(tab), listed, 'both under the form');
      await tab.eval(() => document.querySelector('#own-list button').click());
      await frames(tab);
      const [, { tube, watts }] = stored;
      assert.deepEqual(await ownListed(tab), [`${tube}, ${watts} W`], 'the other under the form');
      assert.deepEqual(await options(tab), ['Choose a tube', ...TUBES.map(optionText), ownOption(tube, watts)], 'and in the list');
      await load(tab, url);
      assert.deepEqual(await ownListed(tab), [`${tube}, ${watts} W`], 'after a reload');
    });
  }

  // axe-core with the run named for a tube, its source shown, an own tube
  // under the form, open, and an earlier run's name kept (on a phone with
  // the keypad), light and dark.
  for (const scheme of ['light', 'dark']) {
    for (const [where, size, needs] of [['desk', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
      check(`axe-core, ${where}, ${scheme}: no violations with a tube chosen, an own tube added, and its run kept`, async (tab) => {
        await tab.viewport(size);
        await load(tab, url);
        await addTube(tab, 'KT77', '');
        await addTube(tab, 'KT77', '25');
        await tab.click('#console');
        await typeKeys(tab, [{ text: '450', end: 'enter' }]);
        await waitForText(tab, DISSIPATION_PROMPT);
        await waitForState(tab, 'reading');
        await choose(tab, optionText(TUBES[0]));
        await waitForState(tab, 'key');
        assert.notEqual(await caption(tab), null, 'the run is named');
        assert.notEqual(await sourceLine(tab), null, 'its source shown');
        assert.deepEqual(await axeViolations(tab), [], 'the run named, at the pause');
        await finish(tab);
        await tab.press('Enter');
        await waitForState(tab, 'reading');
        await frames(tab);
        assert.equal((await keptCaptions(tab))[0], `${TUBES[0].tube}, ${TUBES[0].watts} W`);
        assert.deepEqual(await axeViolations(tab), [], 'an earlier run with its name');
      }, { needs, scheme });
    }
  }

  return checks;
}
