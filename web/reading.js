// Check a reading: once a run's table is out, the panel below the console
// takes the current measured at the bench of each output tube (or, for
// cathode bias, the voltage across the cathode resistor, that resistor and
// the tubes sharing it) and says the dissipation each means at the table's
// plate voltage and its share of the table's dissipation, and how far the
// tubes' currents are apart, with no verdict; readingLines() says a kept
// reading again in any language. The rules, and why: doc/page-design.md,
// "Check a reading".

import { fieldNumber } from './field-number.js';
import { numbersRead, shortest } from './numbers-read.js';
import { pageText } from './page-language.js';

// The current of each tube (mA) from the voltage across the cathode
// resistor that tubes share; null unless ohms is above 0 and tubes a whole
// number, 1 or more.
export function cathodeCurrent(volts, ohms, tubes) {
  return ohms > 0 && Number.isInteger(tubes) && tubes >= 1 ? volts * 1000 / ohms / tubes : null;
}

// The output tubes a reading holds at most.
export const MOST_TUBES = 8;

// How far currents (mA) are apart: the highest minus the lowest, and that
// as a share (%) of their mean; no share (null) of a mean of 0.
export function spreadOf(currents) {
  const spread = Math.max(...currents) - Math.min(...currents);
  const mean = currents.reduce((sum, current) => sum + current, 0) / currents.length;
  return { spread, mean, share: mean > 0 ? (spread * 100) / mean : null };
}

// What a current (mA) means at a plate voltage (V): watts, and their share
// (%) of a table's dissipation (W); no share (null) of 0 W.
export function dissipationOf(current, voltage, dissipation) {
  return {
    watts: voltage * current / 1000,
    share: dissipation > 0 ? voltage * current / (dissipation * 10) : null,
  };
}

// How written() writes a number: with every digit of its shortest
// writing, to three significant digits but at least to whole units, or
// whole.
export const ALL = { maximumSignificantDigits: 21 };
export const THREE = { maximumSignificantDigits: 3, maximumFractionDigits: 0, roundingPriority: 'morePrecision' };
export const WHOLE = { maximumFractionDigits: 0 };
// A share just above the rating (100 to 101 %), where a whole percent would
// read as the rating itself: one decimal (100.4 %).
export const ONE = { minimumFractionDigits: 1, maximumFractionDigits: 1 };

// x (finite, 0 or more) in decimal with the page's decimal mark, halves up
// as its shortest writing reads: Intl rounds a string's decimal exactly
// (a number's it may round as its binary value is, 17.45 as 17.4499…).
export function written(x, form = ALL) {
  return new Intl.NumberFormat('en', { useGrouping: false, ...form }).format(String(x))
    .replace('.', pageText('reading.decimal'));
}

const isNumber = (x) => typeof x === 'number' && Number.isFinite(x) && x >= 0;

// The answer's lines for a reading kept with a run, in the page's language:
// for the measured current, for the cathode resistor, and the line on the
// screen current; [] for none (or for a table of no positive voltage and
// dissipation). With several output tubes (outputTubes 2 or more), current
// and, with one resistor a tube, volts are lists, a tube each (null where
// not read): an answer a tube, and their spread. Each line is { text, over }:
// over, an answer whose unrounded share is above the table's dissipation,
// which its text says in words; an answer's also has its share (%), and a
// tube's its number (tube).
export function readingAnswer(reading) {
  const { voltage, dissipation, current, volts, ohms, tubes, outputTubes } = reading ?? {};
  if (!(isNumber(voltage) && voltage > 0 && isNumber(dissipation) && dissipation > 0)) return [];
  // "38.9 mA at 450 V: 17.5 W, 70 % of 25 W"; "61 mA at 450 V: 27.5 W,
  // 110 % of 25 W — over the rating"; at the plate-to-cathode voltage
  // where there is one.
  const answer = (mA, typed, at) => {
    const { watts, share } = dissipationOf(mA, at, dissipation);
    const over = share > 100;
    const text = pageText('reading.answer', {
      current: typed, voltage: written(at), watts: written(watts, THREE),
      share: written(share, over && share < 101 ? ONE : WHOLE), dissipation: written(dissipation),
    });
    return { text: over ? pageText('reading.over', { answer: text }) : text, over, share };
  };
  const line = (text) => ({ text, over: false });
  const several = Number.isInteger(outputTubes) && outputTubes >= 2 && outputTubes <= MOST_TUBES;
  const labelled = (number, { text, ...rest }) => ({ ...rest, text: pageText('reading.tube', { number, answer: text }) });
  const lines = [];
  // The plate measured to chassis: the voltage each answer uses, said
  // first, for all the tubes (one resistor) or each its own.
  const { shared, each } = plateToCathode(reading);
  const sum = (cathode, at) => line(pageText('reading.plateToCathode',
    { plate: written(voltage), cathode: written(cathode), voltage: written(at) }));
  if (shared !== null) lines.push(sum(volts, shared));
  each.forEach((at, i) => {
    if (at !== null) lines.push(labelled(i + 1, sum(volts[i], at)));
  });
  const at = (i) => each[i] ?? shared ?? voltage;
  // "Tube 2: 42 mA at 450 V: …" for each tube read, then "Spread: …".
  const eachTube = (list, typed) => {
    const read = list.map((mA, i) => [mA, i]).filter(([mA]) => isNumber(mA));
    const answers = read.map(([mA, i]) => ({ ...labelled(i + 1, answer(mA, typed(mA), at(i))), tube: i + 1 }));
    if (read.length < 2) return answers;
    const { spread, mean, share } = spreadOf(read.map(([mA]) => mA));
    const values = { spread: written(spread, THREE), mean: written(mean, THREE) };
    return [...answers, line(share === null ? pageText('reading.spreadNone', values)
      : pageText('reading.spread', { ...values, share: written(share, WHOLE) }))];
  };
  if (several && Array.isArray(current)) lines.push(...eachTube(current, (mA) => written(mA)));
  if (!several && isNumber(current)) lines.push(answer(current, written(current), at(0)));
  if (several && Array.isArray(volts) && isNumber(ohms) && tubes === 1) {
    lines.push(...eachTube(volts.map((v) => (isNumber(v) ? cathodeCurrent(v, ohms, 1) : null)),
      (mA) => written(mA, THREE)));
  }
  const perTube = [volts, ohms, tubes].every(isNumber) ? cathodeCurrent(volts, ohms, tubes) : null;
  if (perTube !== null) {
    const mA = written(perTube, THREE);
    lines.push(line(pageText('reading.perTube', {
      volts: written(volts), ohms: written(ohms), tubes: written(tubes), current: mA,
    })), answer(perTube, mA, at(0)));
    if (several) lines.push(line(pageText('reading.noSpread')));
  }
  if (lines.length > 0) lines.push(line(pageText('reading.screen')));
  return lines;
}

// a − b for numbers as their shortest decimals read, itself the shortest
// decimal of the result: 340 − 9.85 is 330.15 (in binary arithmetic,
// 330.15000000000003).
export function decimalDifference(a, b) {
  const places = (x) => (/e/.test(String(x)) ? NaN : (String(x).split('.')[1] ?? '').length);
  const scale = 10 ** Math.max(places(a), places(b));
  return Number.isFinite(scale) ? (Math.round(a * scale) - Math.round(b * scale)) / scale : a - b;
}

// With the plate voltage measured to chassis (measuredTo "chassis"), the
// plate-to-cathode voltage: the table's voltage less the voltage across
// the cathode resistor, one for all the tubes (shared) or, with a resistor
// a tube, each tube's own (each, null where not read); none above 0, none.
export function plateToCathode(reading) {
  const { voltage, volts, measuredTo } = reading ?? {};
  const less = (cathode) => {
    const at = measuredTo === 'chassis' && isNumber(cathode) ? decimalDifference(voltage, cathode) : 0;
    return at > 0 ? at : null;
  };
  return { shared: Array.isArray(volts) ? null : less(volts), each: Array.isArray(volts) ? volts.map(less) : [] };
}

// The plate-to-cathode voltage to run the program with again: the one
// for all the tubes, or the mean of each tube's (to a decimal place more
// than theirs), or null.
export function runAgainVoltage(reading) {
  const { shared, each } = plateToCathode(reading);
  const known = each.filter((at) => at !== null);
  if (shared !== null || known.length === 0) return shared;
  const scale = 10 * 10 ** Math.max(...known.map((at) => (String(at).split('.')[1] ?? '').length));
  return Math.round((known.reduce((total, at) => total + at, 0) / known.length) * scale) / scale;
}

// The answer's lines as text alone (copied, shared).
export const readingLines = (reading) => readingAnswer(reading).map(({ text }) => text);

// The share of the rating as a bar on one scale, 0 to SCALE % of the
// table's dissipation, the part above 100 % apart (in the danger
// notice's colour), for assistive technology a meter labelled with its
// tube.
const SCALE = 120;
function shareBar(share, tube) {
  const bar = document.createElement('span');
  bar.className = 'share';
  bar.role = 'meter';
  bar.ariaValueMin = '0';
  bar.ariaValueMax = String(SCALE);
  bar.ariaValueNow = String(Math.min(share, SCALE));
  bar.ariaValueText = `${written(share, share > 100 && share < 101 ? ONE : WHOLE)} %`;
  bar.ariaLabel = tube ? pageText('reading.tubeShare', { number: tube }) : pageText('reading.share');
  const part = (from, to) => {
    const box = document.createElement('span');
    box.style.width = `${(Math.max(0, Math.min(share, to) - from) * 100) / SCALE}%`;
    return box;
  };
  bar.append(part(0, 100), part(100, SCALE));
  return bar;
}

// The answer's lines into element, one after another, each answer with its
// share's bar, an answer over the rating marked (.over); each a paragraph
// of its own, or (lines) a line of element's text.
export function showAnswer(element, reading, paragraphs) {
  element.replaceChildren(...readingAnswer(reading).flatMap(({ text, over, share, tube }, i) => {
    const box = document.createElement(paragraphs ? 'p' : 'span');
    box.textContent = text;
    if (share !== undefined) box.prepend(shareBar(share, tube));
    if (over) box.className = 'over';
    return paragraphs || i === 0 ? [box] : ['\n', box];
  }));
}

// What each field holds for a run until changed (the output tubes stay).
const FIRST = { current: '', volts: '', ohms: '1', tubes: '1' };

// What a field's line says of what it holds, as [message, values, wrong]
// (wrong: the field is not read), or null for nothing: a minus sign, a
// unit typed after the number ("42mA"), a number that cannot be read or is
// out of its field's range; and, read, a comma before exactly three digits
// ("1,000" is 1, with a decimal comma, not a thousand).
export function fieldSays(name, text) {
  const typed = text.trim();
  const number = fieldNumber(typed);
  const unit = /^[\d.,]+\s*([\p{L}µ]+)$/u.exec(typed)?.[1];
  if (/^[-−]/.test(typed) && (name === 'current' || name === 'volts')) return ['reading.negative', {}, true];
  if (unit && !Number.isNaN(fieldNumber(typed.slice(0, -unit.length)))) return ['reading.unit', { unit }, true];
  let wrong = Number.isNaN(number) ? 'reading.unreadable' : null;
  if (name === 'ohms') wrong = number > 0 ? null : 'reading.aboveZero';
  if (name === 'tubes') wrong = Number.isInteger(number) && number >= 1 ? null : 'reading.whole';
  if (name === 'outputTubes') {
    wrong = Number.isInteger(number) && number >= 1 && number <= MOST_TUBES ? null : 'reading.outputTubesRange';
  }
  if (wrong) return [wrong, {}, true];
  const [, whole, part] = /^([1-9]\d*),(\d{3})$/.exec(typed) ?? [];
  return whole ? ['reading.comma', { typed, number: written(number), thousands: whole + part }, false] : null;
}

// The panel in section (page.html's #reading: its heading, a label for
// each field (the output tubes; the current, in #reading-currents; the
// cathode's volts, in #reading-volts, ohms and tubes) with the field, named,
// and a line for its fault, and the answer, #reading-answer); with several
// output tubes, a current field a tube, and a volts field a tube where each
// has its own resistor; the plate voltage measured to the cathode or to
// chassis, and then a button that runs the program again with the
// plate-to-cathode voltage, runAgain(voltage, dissipation) (each as the
// program reads it). changed(reading) hears each change of what the
// fields read: the reading to keep with the run, or null. Returns
// { show(pieces), hide(), retell() }: show() once the run has ended, the
// panel for the table that pieces, the text handed to the program, gave
// (none where a read failed or gave no positive number), its first current
// field brought on screen; hide() for the next run, retell() in another
// language. The output tubes and where the plate voltage was measured to
// stay for the next run: the same amplifier.
export function readingPanel(section, changed, runAgain) {
  const field = (name) => section.querySelector(`input[name="${name}"]`).parentElement;
  const groups = { current: section.querySelector('#reading-currents'), volts: section.querySelector('#reading-volts') };
  let table = null; // { voltage, dissipation }
  let outputTubes = 1;
  const button = section.querySelector('#reading-again');
  let again = null; // the plate-to-cathode voltage it runs the program with
  button.addEventListener('click', () => runAgain(String(again), String(table.dissipation)));

  // The table for the text handed to the program, or null.
  const tableOf = (pieces) => {
    const [voltage, dissipation] = numbersRead(pieces);
    const positive = (x) => Number.isFinite(x) && x > 0;
    return positive(voltage) && positive(dissipation)
      ? { voltage: shortest(voltage), dissipation: shortest(dissipation) } : null;
  };
  // Brought on screen once the console has scrolled its own line there.
  const inReach = (element) => requestAnimationFrame(() => element.scrollIntoView({ block: 'nearest' }));

  // What a field holds, its fault said: the number, or null.
  const readField = (label, name) => {
    const [, input, line] = label.children;
    const [message, values, wrong] = fieldSays(name, input.value) ?? [];
    line.textContent = message ? pageText(message, values) : '';
    input.ariaInvalid = wrong ? 'true' : null;
    return wrong ? null : fieldNumber(input.value);
  };
  // A group's fields, count of them (the first is the page's own, the rest
  // copies of it, each empty at first), each labelled: with one, as the
  // page says it; with more, by its tube ("Tube 2 (mA)").
  const fit = (group, count, key) => {
    while (group.children.length > count) group.lastElementChild.remove();
    while (group.children.length < count) {
      const copy = group.firstElementChild.cloneNode(true);
      copy.querySelector('input').value = '';
      group.append(copy);
    }
    [...group.children].forEach((label, i) => {
      const span = label.firstElementChild;
      if (count === 1) {
        span.dataset.message = `reading.${group === groups.current ? 'current' : 'volts'}`;
        span.textContent = pageText(span.dataset.message);
      } else {
        delete span.dataset.message;
        span.textContent = pageText(key, { number: i + 1 });
      }
    });
    return [...group.children];
  };

  const update = () => {
    outputTubes = readField(field('outputTubes'), 'outputTubes') ?? outputTubes;
    const ohms = readField(field('ohms'), 'ohms');
    const tubes = readField(field('tubes'), 'tubes');
    const several = outputTubes > 1;
    const each = (name, count, key) => fit(groups[name], count, key).map((label) => readField(label, name));
    const currents = each('current', outputTubes, 'reading.tubeCurrent');
    const volts = each('volts', several && tubes === 1 ? outputTubes : 1, 'reading.tubeVolts');
    const chassis = section.querySelector('select[name="measuredTo"]').value === 'chassis';
    const numbers = {
      current: several ? currents : currents[0],
      volts: volts.length > 1 ? volts : volts[0],
      ohms, tubes, ...(several ? { outputTubes } : {}), ...(chassis ? { measuredTo: 'chassis' } : {}),
    };
    const anything = [...currents, ...volts].some((number) => number !== null);
    const reading = table && anything ? { ...table, ...numbers } : null;
    showAnswer(section.querySelector('#reading-answer'), reading, true);
    again = reading && runAgainVoltage(reading);
    button.hidden = !again;
    if (again) button.textContent = pageText('reading.again', { voltage: written(again) });
    changed(reading);
  };
  const tell = () => {
    if (!table) return;
    section.querySelector('h2').textContent = pageText('reading.heading',
      { voltage: written(table.voltage), dissipation: written(table.dissipation) });
    update();
  };
  section.addEventListener('input', update);

  return {
    show(pieces) {
      table = tableOf(pieces);
      section.hidden = !table;
      tell();
      if (table) inReach(groups.current.firstElementChild);
    },
    hide() {
      section.hidden = true;
      table = null;
      section.querySelector('h2').textContent = '';
      for (const [name, value] of Object.entries(FIRST)) {
        for (const input of section.querySelectorAll(`input[name="${name}"]`)) input.value = value;
      }
      update();
    },
    retell: tell,
  };
}
