// Check a reading, its arithmetic and its words: what a current measured at
// the bench of each output tube (or, for cathode bias, the voltage across
// the cathode resistor, that resistor and the tubes sharing it) means at
// the table's plate voltage, or at the plate-to-cathode voltage, and as a
// share of the table's dissipation, and how far the tubes' currents are
// apart, with no verdict; readingLines() says a reading in any language.
// The panel itself: reading-panel.js. The rules, and why:
// doc/page-design.md, "Check a reading".

import { fieldNumber } from './field-number.js';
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
