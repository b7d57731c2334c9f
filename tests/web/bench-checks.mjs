// The page around the console at the bench: the danger notice above it,
// what to measure beside it, and the list of output tubes that fills in the
// plate dissipation, each option as web/tubes.json gives it. Checks of the
// same shape as checks.mjs', in the console suite.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import {
  PHONE, axeViolations, consoleText, finish, frames, load, programOutput, state, typeKeys,
  waitForState, waitForText,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT, VOLTAGE_PROMPT } from './typed-session.mjs';

// The list of output tubes the page is built from.
const TUBES = JSON.parse(fs.readFileSync(new URL('../../web/tubes.json', import.meta.url), 'utf8'));

export const DANGER = 'Danger: a tube amplifier holds voltages that can kill, also when it is switched off'
  + ' and unplugged: its filter capacitors keep their charge. Work with one hand, with insulated probes,'
  + ' and leave the work to someone trained for it. Before touching anything inside, with the amplifier off'
  + ' and unplugged, discharge the filter capacitors and check with a meter that they are discharged.';

// An option of the list, as a user reads it: the tube and its other names,
// its watts, and its data sheet in short.
const optionText = ({ tube, other_names: others, watts, rating, source: { maker, year } }) =>
  `${[tube, ...others].join(' / ')} — ${watts} W (${year === null ? maker : `${maker} ${year}`}${rating === null ? '' : `, ${rating}`})`;

// Run in the page: chooses the option whose text is given, as a user's
// choice does (the select's value, then its change event); the option's
// text, or null when there is none.
const choose = (tab, text) => tab.eval((wanted) => {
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
  // same console as typing them, the run named for it, the list back on
  // its first line; the run kept with its name.
  check('choosing each tube at the dissipation prompt gives the console of typing its watts and Enter', async (tab) => {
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
      if (list.value !== '' || list.chosen !== 'Choose a tube') wrong.push(`${entry.tube}: the list shows ${list.chosen}`);
    }
    assert.deepEqual(wrong, [], 'each tube\'s run');
    await tab.press('Enter');
    await waitForState(tab, 'reading');
    assert.equal(await caption(tab), null, 'the new run is named for nothing');
    assert.deepEqual(await keptCaptions(tab), TUBES.map((t) => `${t.tube}, ${t.watts} W`), 'the earlier runs keep their names');
    // Typed as a user types them, the same run.
    await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: String(TUBES[0].watts), end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), typedLines(program, '450', TUBES[0].watts));
  });

  // At any other moment a choice types nothing, names nothing and leaves
  // the program where it was.
  const moments = [
    ['the voltage prompt', async () => {}, 'reading'],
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
    });
  }

  // axe-core with the run named for a tube and an earlier run's name kept
  // (on a phone with the keypad), light and dark.
  for (const scheme of ['light', 'dark']) {
    for (const [where, size, needs] of [['desk', { width: 1280, height: 800 }, []], ['phone 360x640', PHONE, ['phone']]]) {
      check(`axe-core, ${where}, ${scheme}: no violations with a tube chosen, and its run kept`, async (tab) => {
        await tab.viewport(size);
        await load(tab, url);
        await typeKeys(tab, [{ text: '450', end: 'enter' }]);
        await waitForText(tab, DISSIPATION_PROMPT);
        await waitForState(tab, 'reading');
        await choose(tab, optionText(TUBES[0]));
        await waitForState(tab, 'key');
        assert.notEqual(await caption(tab), null, 'the run is named');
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
