// Check a reading: the panel below the console once a table is out, with
// the table's plate voltage and dissipation as the program read them; a
// measured current, typed with a point or a comma, and the cathode
// resistor's voltage, resistance and tubes; a field that cannot be read;
// the page's keypad typing into the fields; the reading kept with its run
// across a reload, in its copied text, said again in another language, and
// on paper; axe-core with the panel open. Checks of the shape of
// checks.mjs', in the console suite.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import { TUBES, choose, optionText } from './bench-checks.mjs';
import {
  PHONE, axeViolations, consoleText, finish, frames, load, reload, typeKeys, waitForState, waitForText,
} from './page-actions.mjs';
import { DISSIPATION_PROMPT } from './typed-session.mjs';

const N = '\u00a0';
const SCREEN = 'A cathode reading holds the screen current too: the plate alone dissipates a little less.';

// The panel as the page shows it: whether it shows, its heading, each
// field's value, fault (its line's text, and aria-invalid) and name as
// assistive technology reads it, and the answer's lines.
const panel = (tab) => tab.eval(() => {
  const section = document.getElementById('reading');
  return {
    shown: section.getClientRects().length > 0,
    heading: section.querySelector('h2').textContent,
    outputTubes: section.querySelector('input[name="outputTubes"]').value,
    fields: [...section.querySelectorAll('label:has(input):not(:has([name="outputTubes"]))')].map((label) => ({
      value: label.querySelector('input').value,
      fault: label.querySelector('.fault').textContent,
      invalid: label.querySelector('input').getAttribute('aria-invalid'),
    })),
    answer: [...document.querySelectorAll('#reading-answer p')].map((p) => p.textContent),
  };
});
const answer = async (tab) => (await panel(tab)).answer;

// Types text into a field (by name, and for a tube's own field its
// number), over what it holds, with the keys; '' empties it.
async function fill(tab, name, text, tube = 1) {
  await tab.eval((field, index) => {
    const input = document.querySelectorAll(`#reading input[name="${field}"]`)[index];
    input.focus();
    input.select();
  }, name, tube - 1);
  if (text === '') await tab.press('Backspace');
  else await tab.type(text);
}

// Until the answer is lines (a list of texts; [] for none).
const waitForAnswer = (tab, lines) => tab.waitFor(`the answer ${JSON.stringify(lines)}`,
  (wanted) => JSON.stringify([...document.querySelectorAll('#reading-answer p')].map((p) => p.textContent))
    === JSON.stringify(wanted), lines).catch(() => {});

// A run of the program with these lines typed, the pause ended.
async function runWith(tab, lines) {
  await typeKeys(tab, lines.map((text) => ({ text, end: 'enter' })));
  await finish(tab);
  await frames(tab);
}

// The answer for a measured current after 450 V and 25 W.
const FOR_450 = [`38.9${N}mA at 450${N}V: 17.5${N}W, 70${N}% of 25${N}W`, SCREEN];

export function readingChecks(ctx) {
  const { engine, url } = ctx;
  const checks = [];
  const check = (name, run, options = {}) => checks.push({ name, run, ...options });

  check('reading: after 450 V and 25 W, 38.9 and 38,9 mA each give 17.5 W, 70 % of 25 W', async (tab) => {
    await load(tab, url);
    assert.equal((await panel(tab)).shown, false, 'no panel before a table');
    await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '25', end: 'enter' }]);
    await waitForState(tab, 'key');
    assert.equal((await panel(tab)).shown, false, 'none at the pause either');
    await finish(tab);
    await frames(tab);
    const open = await panel(tab);
    assert.equal(open.shown, true, 'the panel once the program has ended');
    assert.equal(open.heading, `Check a reading for 450${N}V and 25${N}W`, 'for the table\'s numbers');
    assert.deepEqual(open.fields.map((f) => f.value), ['', '', '1', '1'], 'the fields as they start');
    assert.deepEqual(open.answer, [], 'no answer before a reading');
    for (const typed of ['38.9', '38,9']) {
      await fill(tab, 'current', typed);
      await waitForAnswer(tab, FOR_450);
      assert.deepEqual(await answer(tab), FOR_450, typed);
    }
    await fill(tab, 'current', '');
    await waitForAnswer(tab, []);
    assert.deepEqual(await answer(tab), [], 'an empty field, no answer');
  });

  check('reading: the cathode resistor, 7.2 V across 130 Ω shared by 2 tubes after 340.8 V and 12 W: 27.7 mA a tube, 9.44 W, 79 %', async (tab) => {
    await load(tab, url);
    await runWith(tab, ['340.8', '12']);
    assert.equal((await panel(tab)).heading, `Check a reading for 340.8${N}V and 12${N}W`);
    await fill(tab, 'volts', '7,2');
    const one = [`7.2${N}V ÷ 1${N}Ω ÷ 1 = 7200${N}mA a tube`, `7200${N}mA at 340.8${N}V: 2454${N}W, 20448${N}% of 12${N}W — over the rating`, SCREEN];
    await waitForAnswer(tab, one);
    assert.deepEqual(await answer(tab), one, '1 Ω and 1 tube until changed');
    await fill(tab, 'ohms', '130');
    await fill(tab, 'tubes', '2');
    const lines = [`7.2${N}V ÷ 130${N}Ω ÷ 2 = 27.7${N}mA a tube`, `27.7${N}mA at 340.8${N}V: 9.44${N}W, 79${N}% of 12${N}W`, SCREEN];
    await waitForAnswer(tab, lines);
    assert.deepEqual(await answer(tab), lines);
  });

  check('reading: a field that cannot be read says so, a unit, a minus sign, a comma before three digits each named, and no answer uses it; nor 0 Ω, nor 0 or 1.5 tubes; axe-core finds nothing', async (tab) => {
    await load(tab, url);
    await runWith(tab, ['450', '25']);
    // Each mistake named as what it is: a unit, a minus sign, what is no
    // number; none of them answered.
    let shown;
    for (const [typed, fault] of [['38.9 mA', 'Type the number without “mA”.'], ['42mA', 'Type the number without “mA”.'],
      ['-42', 'Type it without the minus sign: it is 0 or more.'], ['4x2', 'Type a number, such as 38.9 or 38,9.']]) {
      await fill(tab, 'current', typed);
      await waitForAnswer(tab, []);
      shown = await panel(tab);
      assert.deepEqual(shown.fields[0], { value: typed, fault, invalid: 'true' }, typed);
      assert.deepEqual(shown.answer, [], `no answer for ${typed}`);
    }
    assert.deepEqual(await axeViolations(tab), [], 'with a fault');
    // A comma before three digits is read as a decimal comma, and said so.
    await fill(tab, 'current', '1,000');
    await waitForAnswer(tab, [`1${N}mA at 450${N}V: 0.45${N}W, 2${N}% of 25${N}W`, SCREEN]);
    assert.deepEqual((await panel(tab)).fields[0], { value: '1,000',
      fault: '“1,000” is read as 1, with a decimal comma. For 1000, type 1000.', invalid: null }, '1,000');
    await fill(tab, 'current', '38.9');
    await waitForAnswer(tab, FOR_450);
    assert.deepEqual((await panel(tab)).fields[0], { value: '38.9', fault: '', invalid: null }, 'read');
    assert.deepEqual(await axeViolations(tab), [], 'with an answer');
    await fill(tab, 'current', '');
    await fill(tab, 'volts', '7.2');
    await fill(tab, 'ohms', '0');
    await waitForAnswer(tab, []);
    shown = await panel(tab);
    assert.deepEqual(shown.fields[2], { value: '0', fault: 'Type a number above 0.', invalid: 'true' }, '0 Ω');
    assert.deepEqual(shown.answer, [], 'no answer for 0 Ω');
    await fill(tab, 'ohms', '130');
    for (const tubes of ['0', '1.5', '']) {
      await fill(tab, 'tubes', tubes);
      await waitForAnswer(tab, []);
      shown = await panel(tab);
      assert.deepEqual(shown.fields[3], { value: tubes, fault: 'Type a whole number, 1 or more.', invalid: 'true' },
        `${JSON.stringify(tubes)} tubes`);
      assert.deepEqual(shown.answer, [], `no answer for ${JSON.stringify(tubes)} tubes`);
    }
    await fill(tab, 'tubes', '2');
    await waitForAnswer(tab, [`7.2${N}V ÷ 130${N}Ω ÷ 2 = 27.7${N}mA a tube`, `27.7${N}mA at 450${N}V: 12.5${N}W, 50${N}% of 25${N}W`, SCREEN]);
    assert.equal((await answer(tab)).length, 3, 'an answer again');
  });

  check('reading: no panel for a table of 0 V, nor where the program read no dissipation', async (tab) => {
    await load(tab, url);
    for (const lines of [['0', '25'], ['450', '0'], ['640V']]) {
      await runWith(tab, lines);
      assert.equal((await panel(tab)).shown, false, lines.join(', '));
      await tab.press('Enter');
      await waitForState(tab, 'reading');
    }
    // Both numbers on one line: the program read them both.
    await runWith(tab, ['4.5e2 25']);
    assert.equal((await panel(tab)).heading, `Check a reading for 450${N}V and 25${N}W`);
  });

  // The keypad, shown or not, is on the page in every engine: its buttons
  // clicked as a tap clicks them, the focus in a field.
  const pressKeypad = (tab, keys) => tab.eval((names) => {
    const buttons = [...document.querySelectorAll('#keypad button')];
    for (const name of names) {
      buttons.find((b) => (b.getAttribute('aria-label') ?? b.textContent) === name).click();
    }
  }, keys);
  check('reading: the keypad types into the field that has the focus, at its caret, not into the console', async (tab) => {
    await load(tab, url);
    await runWith(tab, ['450', '25']);
    const ended = await consoleText(tab);
    await tab.eval(() => document.querySelector('#reading input[name="current"]').focus());
    await pressKeypad(tab, ['3', '9', 'Backspace', '8', '.', '9', 'Enter']);
    await waitForAnswer(tab, FOR_450);
    assert.deepEqual(await answer(tab), FOR_450);
    assert.equal((await panel(tab)).fields[0].value, '38.9');
    // At the caret: a 1 typed before the point's digit.
    await tab.eval(() => document.querySelector('#reading input[name="current"]').setSelectionRange(3, 3));
    await pressKeypad(tab, ['1']);
    assert.equal((await panel(tab)).fields[0].value, '38.19', 'typed at the caret');
    await pressKeypad(tab, ['Backspace']);
    assert.deepEqual(await tab.eval(() => [document.activeElement.id || document.activeElement.tagName,
      document.querySelector('#reading input[name="current"]').value]), ['INPUT', '38.9'], 'the focus stays in the field');
    assert.equal(await consoleText(tab), ended, 'the console as it ended');
    assert.equal(await tab.eval(() => document.getElementById('console').dataset.state), 'ended', 'Enter ran nothing');
    // The keys go to the console again once it has the focus.
    await tab.eval(() => document.getElementById('keyboard').focus());
    await pressKeypad(tab, ['Enter']);
    await waitForState(tab, 'reading');
    assert.equal((await panel(tab)).shown, false, 'the next run, no panel');
  });

  check('reading: on a 360 px phone the fields fit, each a finger\'s size; a tap on the keypad types into the field and leaves it the focus', async (tab) => {
    await tab.viewport(PHONE);
    await load(tab, url);
    await runWith(tab, ['450', '25']);
    const boxes = await tab.eval(() => [...document.querySelectorAll('#reading input')]
      .map((input) => input.getBoundingClientRect().toJSON()));
    assert.deepEqual(boxes.filter((box) => box.height < 44 || box.width < 88 || box.right > 360).length, 0,
      `fields of 44 px or more, on the screen: ${JSON.stringify(boxes)}`);
    assert.equal(await tab.eval(() => document.documentElement.scrollWidth), 360, 'nothing wider than the screen');
    await tab.eval(() => document.querySelector('#reading input[name="current"]').focus());
    for (const key of ['3', '8', '.', '9']) {
      const box = await tab.eval((name) => [...document.querySelectorAll('#keypad button')]
        .find((b) => b.textContent === name).getBoundingClientRect().toJSON(), key);
      await tab.eval((y) => scrollBy(0, y), Math.max(0, box.bottom - PHONE.height + 10));
      await tab.tap((name) => {
        const now = [...document.querySelectorAll('#keypad button')].find((b) => b.textContent === name)
          .getBoundingClientRect();
        return { x: now.x + now.width / 2, y: now.y + now.height / 2 };
      }, key);
    }
    await waitForAnswer(tab, FOR_450);
    assert.deepEqual(await answer(tab), FOR_450);
    assert.equal(await tab.eval(() => document.activeElement === document.querySelector('#reading input[name="current"]')), true,
      'the field keeps the focus');
  }, { needs: ['phone', 'touch', 'coarse pointer'] });

  // An answer over the table's dissipation says so in words, its share with
  // one decimal just above it, and a bar in the danger notice's colour
  // beside it, light and dark, with a contrast of at least 4.5:1 to the
  // page; at or below it, neither; the same in the run kept above the next.
  for (const scheme of ['light', 'dark']) {
    check(`reading: over the rating said in words and marked, ${scheme}; kept so with its run`, async (tab) => {
      await load(tab, url);
      await runWith(tab, ['450', '25']);
      const marks = () => tab.eval(() => {
        const luminance = (color) => {
          const [r, g, b] = color.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
            const v = Number(c) / 255;
            return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
          });
          return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        const danger = getComputedStyle(document.getElementById('danger')).borderLeftColor;
        const paper = getComputedStyle(document.body).backgroundColor;
        const [high, low] = [luminance(danger), luminance(paper)].sort((x, y) => y - x);
        return {
          marked: [...document.querySelectorAll('#reading-answer p')].map((p) => p.classList.contains('over')
            && getComputedStyle(p).borderLeftColor === danger && parseFloat(getComputedStyle(p).borderLeftWidth) >= 3),
          contrast: (high + 0.05) / (low + 0.05),
        };
      });
      const ROWS = [
        ['61', `61${N}mA at 450${N}V: 27.5${N}W, 110${N}% of 25${N}W — over the rating`, true],
        ['55.78', `55.78${N}mA at 450${N}V: 25.1${N}W, 100.4${N}% of 25${N}W — over the rating`, true],
        ['55.5556', `55.5556${N}mA at 450${N}V: 25${N}W, 100.0${N}% of 25${N}W — over the rating`, true],
        ['55.5555', `55.5555${N}mA at 450${N}V: 25${N}W, 100${N}% of 25${N}W`, false],
        ['38.9', FOR_450[0], false],
      ];
      for (const [typed, line, over] of ROWS) {
        await fill(tab, 'current', typed);
        await waitForAnswer(tab, [line, SCREEN]);
        assert.deepEqual(await answer(tab), [line, SCREEN], typed);
        const { marked, contrast } = await marks();
        assert.deepEqual(marked, [over, false], `${typed}: marked ${over ? 'beside it' : 'nowhere'}`);
        assert.ok(contrast >= 4.5, `the danger colour's contrast to the page, ${contrast.toFixed(2)}:1`);
      }
      await fill(tab, 'current', '61');
      await waitForAnswer(tab, [ROWS[0][1], SCREEN]);
      await tab.click('#again');
      await waitForState(tab, 'reading');
      assert.deepEqual(await tab.eval(() => [...document.querySelectorAll('#earlier .reading-lines .over')].map((line) => line.textContent)),
        [ROWS[0][1]], 'the run kept above the next marks it too');
    }, { scheme });
  }

  // The reading stays with its run: above the next run, across a reload,
  // in its copied text, in German once German is chosen, and on paper.
  check('reading: kept with its run across a reload, in its copied text, said again in German, printed', async (tab) => {
    await load(tab, url);
    await runWith(tab, ['450', '25']);
    const text = await consoleText(tab);
    await fill(tab, 'current', '38,9');
    await waitForAnswer(tab, FOR_450);
    // The run ended in the console is kept with its reading: a reload
    // shows it above the next run.
    const runsShown = (count) => document.querySelectorAll('#earlier .run').length === count;
    await reload(tab, url, 'the run kept', runsShown, 1);
    const kept = () => tab.eval(() => [...document.querySelectorAll('#earlier .run')].map((run) => [
      run.querySelector('pre').textContent, run.querySelector('.reading-lines')?.textContent ?? null]));
    assert.deepEqual(await kept(tab), [[text, FOR_450.join('\n')]], 'after a reload');
    // A run moved above the next by Run again keeps its own; the next run
    // gets a reading of its own.
    await runWith(tab, ['340.8', '12']);
    const second = await consoleText(tab);
    await fill(tab, 'volts', '7.2');
    await fill(tab, 'ohms', '130');
    await fill(tab, 'tubes', '2');
    const cathode = [`7.2${N}V ÷ 130${N}Ω ÷ 2 = 27.7${N}mA a tube`, `27.7${N}mA at 340.8${N}V: 9.44${N}W, 79${N}% of 12${N}W`, SCREEN];
    await waitForAnswer(tab, cathode);
    await tab.click('#again');
    await waitForState(tab, 'reading');
    assert.deepEqual((await panel(tab)).fields.map((f) => f.value), ['', '', '1', '1'], 'the next run\'s fields as they start');
    await reload(tab, url, 'both runs kept', runsShown, 2);
    assert.deepEqual(await kept(tab), [[second, cathode.join('\n')], [text, FOR_450.join('\n')]], 'both, after a reload, newest first');
    // Copied (the older run, the last): its time, the console's text, an
    // empty line, the reading's lines.
    const time = await tab.eval(() => [...document.querySelectorAll('#earlier .run')].at(-1)
      .querySelector('time').textContent);
    await tab.eval(() => {
      window.copied = [];
      const writeText = (copied) => {
        window.copied.push(copied);
        return Promise.resolve();
      };
      Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
      [...document.querySelectorAll('#earlier .run')].at(-1).querySelector('button').click();
    });
    await tab.waitFor('the copy', () => window.copied.length === 1);
    assert.equal(await tab.eval(() => window.copied[0]), `${time}\n${text}\n${FOR_450.join('\n')}\n`, 'the copied text');
    // In German, with a decimal comma.
    await tab.eval(() => {
      const choice = document.getElementById('language');
      choice.value = 'de';
      choice.dispatchEvent(new Event('change'));
    });
    await tab.waitFor('German', () => document.documentElement.lang === 'de');
    const german = (await kept(tab))[0][1].split('\n');
    assert.deepEqual(german.slice(0, 2), [`7,2${N}V ÷ 130${N}Ω ÷ 2 = 27,7${N}mA je Röhre`,
      `27,7${N}mA bei 340,8${N}V: 9,44${N}W, 79${N}% von 12${N}W`], 'said again in German');
    // On paper (Chromium prints by its emulated print media; elsewhere the
    // style sheet's print rules are made to apply to the screen): each
    // run's reading, none of the panel's fields.
    await tab.eval(() => {
      const choice = document.getElementById('language');
      choice.value = 'en';
      choice.dispatchEvent(new Event('change'));
    });
    await tab.waitFor('English', () => document.documentElement.lang === 'en');
    await runWith(tab, ['450', '25']);
    await fill(tab, 'current', '38.9');
    await waitForAnswer(tab, FOR_450);
    if (engine === 'chromium') {
      await tab.page.emulateMediaType('print');
    } else {
      await tab.eval(() => {
        for (const rule of document.styleSheets[0].cssRules) {
          if (rule.media?.mediaText === 'print') rule.media.mediaText = 'all';
        }
      });
    }
    await frames(tab);
    const seen = await tab.eval(() => {
      const seen = (e) => e.getClientRects().length > 0;
      return {
        readings: [...document.querySelectorAll('.reading-lines')].filter(seen).length,
        answer: seen(document.getElementById('reading-answer')),
        fields: [...document.querySelectorAll('#reading label, #reading legend')].filter(seen).length,
        bars: [...document.querySelectorAll('#reading-answer [role="meter"], .reading-lines [role="meter"]')].filter(seen).length,
      };
    });
    assert.deepEqual(seen, { readings: 2, answer: true, fields: 0, bars: 3 }, 'on paper');
  });

  // Several output tubes: a field a tube, each answered, and how far they
  // are apart; the cathode method with a resistor a tube, or one for all;
  // the count kept for the next run, the readings across a reload; after
  // the reload one tube, as the panel has always been.
  check('reading: four output tubes, a field each, their answers and spread; a resistor a tube, or one for all; kept across a reload', async (tab) => {
    const labels = (group) => tab.eval((id) => [...document.querySelectorAll(`#${id} label > span:first-child`)]
      .map((span) => span.textContent), group);
    const numbered = (unit) => [1, 2, 3, 4].map((tube) => `Tube ${tube} (${unit})`);
    await load(tab, url);
    await runWith(tab, ['450', '25']);
    await fill(tab, 'outputTubes', '4');
    assert.deepEqual(await labels('reading-currents'), numbered('mA'), 'a current field a tube');
    assert.deepEqual(await labels('reading-volts'), numbered('V'), 'a resistor a tube: a voltage field a tube');
    for (const [i, mA] of ['40', '42', '44', '38'].entries()) await fill(tab, 'current', mA, i + 1);
    const four = [`Tube 1: 40${N}mA at 450${N}V: 18${N}W, 72${N}% of 25${N}W`, `Tube 2: 42${N}mA at 450${N}V: 18.9${N}W, 76${N}% of 25${N}W`,
      `Tube 3: 44${N}mA at 450${N}V: 19.8${N}W, 79${N}% of 25${N}W`, `Tube 4: 38${N}mA at 450${N}V: 17.1${N}W, 68${N}% of 25${N}W`,
      `Spread: 6${N}mA, 15${N}% of the mean 41${N}mA`, SCREEN];
    await waitForAnswer(tab, four);
    assert.deepEqual(await answer(tab), four);
    // Each tube's share as a bar, on one scale (0 to 120 %), side by side:
    // a meter labelled with its tube, its fill the share of its width, the
    // part above 100 % in the danger notice's colour.
    const bars = () => tab.eval(() => [...document.querySelectorAll('#reading-answer [role="meter"]')].map((bar) => {
      const [box, fill, above] = [bar, ...bar.children].map((e) => e.getBoundingClientRect());
      return {
        label: bar.getAttribute('aria-label'), now: Number(bar.getAttribute('aria-valuenow')),
        max: bar.getAttribute('aria-valuemax'), left: box.left, width: box.width,
        fill: fill.width / box.width, above: above.width / box.width, aboveLeft: above.left - box.left,
        colour: getComputedStyle(bar.children[1]).backgroundColor,
      };
    }));
    const near = (a, b) => Math.abs(a - b) < 0.01;
    const checkBars = async (shares, what) => {
      const shown = await bars();
      assert.deepEqual(shown.map(({ label }) => label), shares.map((_, i) => `Tube ${i + 1}: share of the rating`), `${what}: labelled`);
      shown.forEach(({ now, max, left, width, fill, above, aboveLeft }, i) => {
        const share = shares[i];
        assert.ok(near(now, Math.min(share, 120)) && max === '120', `${what}, tube ${i + 1}: its value ${now} of ${max}`);
        assert.ok(left === shown[0].left && width === shown[0].width, `${what}, tube ${i + 1}: on one scale with the first`);
        assert.ok(near(fill, Math.min(share, 100) / 120), `${what}, tube ${i + 1}: filled ${fill} for ${share} %`);
        assert.ok(near(above, Math.max(0, Math.min(share, 120) - 100) / 120), `${what}, tube ${i + 1}: above 100 % ${above}`);
        if (above > 0) assert.ok(Math.abs(aboveLeft - (width * 100) / 120) < 1, `${what}, tube ${i + 1}: above from 100 %`);
      });
      return shown;
    };
    await checkBars([72, 75.6, 79.2, 68.4], 'four tubes');
    assert.deepEqual(await axeViolations(tab), [], 'axe-core, four tubes');
    // The next run keeps the count, its fields empty.
    await tab.click('#again');
    await runWith(tab, ['340.8', '12']);
    assert.deepEqual(await labels('reading-currents'), numbered('mA'), 'the count kept for the next run');
    assert.deepEqual((await panel(tab)).fields.map((f) => f.value), ['', '', '', '', '', '', '', '', '1', '1'], 'its fields empty');
    await fill(tab, 'ohms', '130');
    for (const [i, volts] of ['5.2', '4.94', '5.2', '4.94'].entries()) await fill(tab, 'volts', volts, i + 1);
    const each = [`Tube 1: 40${N}mA at 340.8${N}V: 13.6${N}W, 114${N}% of 12${N}W — over the rating`,
      `Tube 2: 38${N}mA at 340.8${N}V: 13${N}W, 108${N}% of 12${N}W — over the rating`,
      `Tube 3: 40${N}mA at 340.8${N}V: 13.6${N}W, 114${N}% of 12${N}W — over the rating`,
      `Tube 4: 38${N}mA at 340.8${N}V: 13${N}W, 108${N}% of 12${N}W — over the rating`,
      `Spread: 2${N}mA, 5${N}% of the mean 39${N}mA`, SCREEN];
    await waitForAnswer(tab, each);
    assert.deepEqual(await answer(tab), each, 'a resistor a tube');
    const over = await checkBars([5.2, 4.94, 5.2, 4.94].map((v) => (v * 1000 / 130) * 340.8 / 120), 'over the rating');
    const danger = await tab.eval(() => {
      const probe = document.createElement('span');
      probe.style.color = 'var(--danger)';
      document.body.append(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    });
    assert.deepEqual(over.map(({ colour }) => colour), [danger, danger, danger, danger], 'above 100 % in the danger notice\'s colour');
    // One resistor for all four: one voltage field, and no spread.
    await fill(tab, 'tubes', '4');
    assert.deepEqual(await labels('reading-volts'), ['Voltage across the cathode resistor (V)'], 'one resistor for all');
    const shared = [`5.2${N}V ÷ 130${N}Ω ÷ 4 = 10${N}mA a tube`, `10${N}mA at 340.8${N}V: 3.41${N}W, 28${N}% of 12${N}W`,
      'Tubes sharing a resistor give only their mean current: no spread can be measured.', SCREEN];
    await waitForAnswer(tab, shared);
    assert.deepEqual(await answer(tab), shared, 'one resistor for all');
    // Both kept, every tube's figures, across a reload; the next run has one
    // output tube, its panel as it has always been.
    const runsShown = (count) => document.querySelectorAll('#earlier .run').length === count;
    await reload(tab, url, 'both runs kept', runsShown, 2);
    assert.deepEqual(await tab.eval(() => [...document.querySelectorAll('#earlier .reading-lines')].map((lines) => lines.textContent)),
      [shared.join('\n'), four.join('\n')], 'both, after a reload, newest first');
    await runWith(tab, ['450', '25']);
    assert.equal((await panel(tab)).outputTubes, '1');
    assert.deepEqual([...await labels('reading-currents'), ...await labels('reading-volts')],
      ['Measured current (mA)', 'Voltage across the cathode resistor (V)'], 'one output tube');
    await fill(tab, 'current', '38.9');
    await waitForAnswer(tab, FOR_450);
    assert.deepEqual(await answer(tab), FOR_450, 'one tube, as before');
  });

  // The plate voltage measured to chassis: the plate-to-cathode voltage
  // given, every answer at it, and the next run with it typed, with the
  // same dissipation typed, or with the same tube chosen.
  const measuredTo = (tab, where) => tab.eval((value) => {
    const choice = document.querySelector('#reading select[name="measuredTo"]');
    choice.value = value;
    choice.dispatchEvent(new Event('input', { bubbles: true }));
  }, where);
  const againButton = (tab) => tab.eval(() => {
    const button = document.getElementById('reading-again');
    return button.hidden ? null : button.textContent;
  });
  check('reading: the plate measured to chassis gives the plate-to-cathode voltage, the answers at it, and a run again with it', async (tab) => {
    await load(tab, url);
    await runWith(tab, ['340', '12']);
    await fill(tab, 'outputTubes', '4');
    await fill(tab, 'tubes', '4');
    await fill(tab, 'ohms', '130');
    await fill(tab, 'volts', '9.8');
    const toCathode = [`9.8${N}V ÷ 130${N}Ω ÷ 4 = 18.8${N}mA a tube`, `18.8${N}mA at 340${N}V: 6.41${N}W, 53${N}% of 12${N}W`,
      'Tubes sharing a resistor give only their mean current: no spread can be measured.', SCREEN];
    await waitForAnswer(tab, toCathode);
    assert.deepEqual(await answer(tab), toCathode, 'measured to the cathode, as the page asks');
    assert.equal(await againButton(tab), null, 'no run again');
    await measuredTo(tab, 'chassis');
    const toChassis = [`Plate to cathode: 340${N}V − 9.8${N}V = 330.2${N}V`, toCathode[0],
      `18.8${N}mA at 330.2${N}V: 6.22${N}W, 52${N}% of 12${N}W`, ...toCathode.slice(2)];
    await waitForAnswer(tab, toChassis);
    assert.deepEqual(await answer(tab), toChassis, 'measured to chassis');
    assert.equal(await againButton(tab), `Run again with 330.2${N}V`);
    await tab.click('#reading-again');
    await waitForState(tab, 'key');
    assert.ok((await consoleText(tab)).includes('Type Plate Voltage (V): 330.2\nType Plate Disipation (W): 12\n'),
      'the next run with 330.2 V and 12 W typed');
    await finish(tab);
    assert.equal((await panel(tab)).heading, `Check a reading for 330.2${N}V and 12${N}W`);
    assert.deepEqual(await tab.eval(() => document.querySelector('#earlier .reading-lines').textContent),
      toChassis.join('\n'), 'the run before kept with its reading');
    // With a tube chosen, the next run has it again, and the list types
    // its dissipation.
    const tube = TUBES.find((entry) => entry.tube === '6L6GC');
    await tab.click('#again');
    await typeKeys(tab, [{ text: '450', end: 'enter' }]);
    await waitForText(tab, DISSIPATION_PROMPT);
    await waitForState(tab, 'reading');
    assert.ok(await choose(tab, optionText(tube)), 'the tube chosen');
    await finish(tab);
    await fill(tab, 'outputTubes', '1');
    await fill(tab, 'tubes', '1');
    await fill(tab, 'ohms', '1');
    await fill(tab, 'volts', '0.0389');
    await tab.waitFor('the button', () => !document.getElementById('reading-again').hidden);
    assert.equal(await againButton(tab), `Run again with 449.9611${N}V`);
    await tab.click('#reading-again');
    await waitForState(tab, 'key');
    assert.ok((await consoleText(tab)).includes('Type Plate Voltage (V): 449.9611\nType Plate Disipation (W): 30\n'),
      'the next run with 449.9611 V, and the tube\'s 30 W');
    assert.equal(await tab.eval(() => document.getElementById('caption').textContent), '6L6GC, 30 W', 'for the same tube');
  });

  return checks;
}
