// The reading checked against a table (web/reading.js) under node: how the
// page's fields read what is typed, the arithmetic, how its numbers are
// rounded and written, and the answer's lines in English (and a decimal
// comma in German), each a table of cases.
//
//   reading-test.mjs MESSAGES.json
//
// (MESSAGES.json: the bundle of the page's texts.)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { fieldNumber } from '../../web/field-number.js';
import { pageLanguage } from '../../web/page-language.js';
import {
  ALL, THREE, WHOLE, cathodeCurrent, decimalDifference, dissipationOf, fieldSays, readingAnswer, readingLines,
  runAgainVoltage, spreadOf, written,
} from '../../web/reading.js';
import { cases } from './table-cases.mjs';

const bundle = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
pageLanguage.use(bundle, 'en');

// What a field reads: a point or a comma alike; null for empty; NaN for
// what cannot be read.
cases('fields', [
  ['38.9', 38.9], ['38,9', 38.9], [' 38,9 ', 38.9], ['\u00a038.9\t', 38.9], ['38.', 38], ['38,', 38],
  ['.5', 0.5], [',5', 0.5], ['0', 0], ['0,0', 0], ['007', 7], ['130', 130],
  ['', null], ['   ', null],
  ['38,9,1', NaN], ['38.9.1', NaN], ['1.2,3', NaN], ['1 200', NaN], ['.', NaN], [',', NaN],
  ['-5', NaN], ['+5', NaN], ['−5', NaN], ['1e3', NaN], ['0x10', NaN], ['38mA', NaN], ['38 mA', NaN],
  ['Infinity', NaN], ['9'.repeat(400), NaN],
], (typed, expected) => {
  assert.ok(Object.is(fieldNumber(typed), expected), `${JSON.stringify(typed)} reads ${fieldNumber(typed)}`);
});

// What a field's line says of what is typed there, and whether the field
// is read: a minus sign (the current and the voltage across the resistor),
// a unit after a number, what is no number, a field's range, and a comma
// before exactly three digits (read, and said).
cases('what a field says', [
  ['current', '38.9', null], ['current', '', null], ['current', '0,389', null], ['current', '38,9', null],
  ['current', '1.000', null], ['current', '1,0000', null], ['current', '0,000', null],
  ['current', '-42', ['reading.negative', {}, true]], ['current', '−42', ['reading.negative', {}, true]],
  ['volts', '-7.2', ['reading.negative', {}, true]], ['ohms', '-130', ['reading.aboveZero', {}, true]],
  ['current', '42mA', ['reading.unit', { unit: 'mA' }, true]], ['current', ' 42 mA ', ['reading.unit', { unit: 'mA' }, true]],
  ['current', '38,9mA', ['reading.unit', { unit: 'mA' }, true]], ['volts', '7.2V', ['reading.unit', { unit: 'V' }, true]],
  ['ohms', '130Ω', ['reading.unit', { unit: 'Ω' }, true]], ['tubes', '2 tubes', ['reading.unit', { unit: 'tubes' }, true]],
  ['current', 'mA', ['reading.unreadable', {}, true]], ['current', '4x2', ['reading.unreadable', {}, true]],
  ['current', '1,2,3mA', ['reading.unreadable', {}, true]],
  ['ohms', '0', ['reading.aboveZero', {}, true]], ['ohms', '', ['reading.aboveZero', {}, true]],
  ['tubes', '1.5', ['reading.whole', {}, true]], ['tubes', '', ['reading.whole', {}, true]],
  ['outputTubes', '1', null], ['outputTubes', '8', null], ['outputTubes', '4,', null],
  ['outputTubes', '0', ['reading.outputTubesRange', {}, true]], ['outputTubes', '9', ['reading.outputTubesRange', {}, true]],
  ['outputTubes', '2.5', ['reading.outputTubesRange', {}, true]], ['outputTubes', '', ['reading.outputTubesRange', {}, true]],
  ['current', '1,000', ['reading.comma', { typed: '1,000', number: '1', thousands: '1000' }, false]],
  ['volts', '12,345', ['reading.comma', { typed: '12,345', number: '12.345', thousands: '12345' }, false]],
], (name, typed, says) => {
  assert.deepEqual(fieldSays(name, typed), says);
});

// The current per tube; none for a resistor of 0 Ω or less, or a number of
// tubes that is not a whole number of 1 or more (0, empty, a fraction).
cases('cathode current', [
  [7.2, 130, 2, 7.2 * 1000 / 130 / 2], [0.5, 1, 1, 500], [0, 130, 1, 0],
  [7.2, 0, 1, null], [7.2, -130, 1, null], [7.2, null, 1, null],
  [7.2, 130, 0, null], [7.2, 130, null, null], [7.2, 130, 2.5, null], [7.2, 130, -2, null],
], (volts, ohms, tubes, expected) => {
  assert.equal(cathodeCurrent(volts, ohms, tubes), expected);
});

// How far the tubes' currents are apart: the highest minus the lowest, in
// any order, and its share of their mean; none of a mean of 0.
cases('spread', [
  [[40, 42, 44, 38], 6, 41, 6 * 100 / 41], [[38, 44], 6, 41, 6 * 100 / 41], [[42.5, 42.5], 0, 42.5, 0],
  [[0, 0, 0], 0, 0, null], [[50, 0], 50, 25, 200], [[38.9, 41.3, 40.1], 41.3 - 38.9, (38.9 + 41.3 + 40.1) / 3, null],
], (currents, spread, mean, share) => {
  const got = spreadOf(currents);
  assert.equal(got.spread, spread);
  assert.ok(Math.abs(got.mean - mean) < 1e-12, `mean ${got.mean}`);
  if (share === null && mean === 0) assert.equal(got.share, null);
  else assert.ok(Math.abs(got.share - (share ?? (spread * 100) / mean)) < 1e-9, `share ${got.share}`);
});

// The plate-to-cathode voltage as the decimals read, never a binary
// leftover.
cases('decimal difference', [
  [340, 9.8, 330.2], [340, 9.85, 330.15], [340.8, 0.05, 340.75], [450, 12.125, 437.875], [0.3, 0.1, 0.2],
  [340, 340, 0], [9.8, 340, -330.2], [1e21, 1, 1e21 - 1],
], (a, b, difference) => {
  assert.equal(decimalDifference(a, b), difference);
  if (Number.isInteger(difference * 1000)) assert.equal(String(decimalDifference(a, b)), String(difference));
});

// Watts and their share of the table's dissipation: 0 V gives 0 W, a
// table of 0 W no share.
cases('dissipation', [
  [38.9, 450, 25, 17.505, 70.02], [40, 500, 20, 20, 100], [38.9, 0, 25, 0, 0],
  [0, 450, 25, 0, 0], [38.9, 450, 0, 17.505, null],
], (current, voltage, dissipation, watts, share) => {
  const got = dissipationOf(current, voltage, dissipation);
  assert.ok(Math.abs(got.watts - watts) < 1e-9, `watts ${got.watts}`);
  if (share === null) assert.equal(got.share, null);
  else assert.ok(Math.abs(got.share - share) < 1e-9, `share ${got.share}`);
});

// Rounding: three significant digits, but whole units from 1000 up; whole
// percent; every digit of what was typed; halves up as the number's
// shortest decimal writing reads; no exponent; trailing zeros dropped.
cases('written', [
  [17.505, THREE, '17.5'], [9.437538461538463, THREE, '9.44'], [27.692307692307693, THREE, '27.7'],
  [17.45, THREE, '17.5'], [17.449999, THREE, '17.4'], [0.3885, THREE, '0.389'], [2.675, THREE, '2.68'],
  [0.389, THREE, '0.389'], [0.0389, THREE, '0.0389'], [0.03895, THREE, '0.039'], [0.00012345, THREE, '0.000123'],
  [20, THREE, '20'], [100.5, THREE, '101'], [999.4, THREE, '999'], [999.5, THREE, '1000'],
  [1234.4, THREE, '1234'], [1234.5, THREE, '1235'], [12345.678, THREE, '12346'], [0, THREE, '0'],
  [70.02, WHOLE, '70'], [78.6, WHOLE, '79'], [70.5, WHOLE, '71'], [70.49, WHOLE, '70'], [99.5, WHOLE, '100'],
  [0.5, WHOLE, '1'], [0.49, WHOLE, '0'], [0, WHOLE, '0'], [5402.16, WHOLE, '5402'],
  [340.8, ALL, '340.8'], [38.94, ALL, '38.94'], [25, ALL, '25'], [0.1, ALL, '0.1'],
  [1e-7, ALL, '0.0000001'], [1e21, ALL, '1000000000000000000000'],
], (x, form, expected) => {
  assert.equal(written(x, form), expected);
});

// The answer's lines for a reading as it is kept with its run.
const SCREEN = 'A cathode reading holds the screen current too: the plate alone dissipates a little less.';
const nothing = { current: null, volts: null, ohms: 1, tubes: 1 };
cases('lines', [
  [{ voltage: 450, dissipation: 25, ...nothing, current: 38.9 },
    ['38.9\u00a0mA at 450\u00a0V: 17.5\u00a0W, 70\u00a0% of 25\u00a0W', SCREEN]],
  [{ voltage: 340.8, dissipation: 12, ...nothing, volts: 7.2, ohms: 130, tubes: 2 },
    ['7.2\u00a0V ÷ 130\u00a0Ω ÷ 2 = 27.7\u00a0mA a tube', '27.7\u00a0mA at 340.8\u00a0V: 9.44\u00a0W, 79\u00a0% of 12\u00a0W', SCREEN]],
  // Both ways at once; a 1 Ω resistor, mV as mA.
  [{ voltage: 450, dissipation: 25, current: 38.9, volts: 0.0389, ohms: 1, tubes: 1 },
    ['38.9\u00a0mA at 450\u00a0V: 17.5\u00a0W, 70\u00a0% of 25\u00a0W', '0.0389\u00a0V ÷ 1\u00a0Ω ÷ 1 = 38.9\u00a0mA a tube',
      '38.9\u00a0mA at 450\u00a0V: 17.5\u00a0W, 70\u00a0% of 25\u00a0W', SCREEN]],
  // Halves: 17.45 W and a share of 70.5 % go up.
  [{ voltage: 500, dissipation: 25, ...nothing, current: 34.9 },
    ['34.9\u00a0mA at 500\u00a0V: 17.5\u00a0W, 70\u00a0% of 25\u00a0W', SCREEN]],
  [{ voltage: 400, dissipation: 20, ...nothing, current: 35.25 },
    ['35.25\u00a0mA at 400\u00a0V: 14.1\u00a0W, 71\u00a0% of 20\u00a0W', SCREEN]],
  // Below 1 mA, and 1000 W and more (a current typed in amperes, say).
  [{ voltage: 450, dissipation: 25, ...nothing, current: 0.389 },
    ['0.389\u00a0mA at 450\u00a0V: 0.175\u00a0W, 1\u00a0% of 25\u00a0W', SCREEN]],
  [{ voltage: 450, dissipation: 25, ...nothing, current: 2743.3 },
    ['2743.3\u00a0mA at 450\u00a0V: 1234\u00a0W, 4938\u00a0% of 25\u00a0W — over the rating', SCREEN]],
  [{ voltage: 340.8, dissipation: 12, ...nothing, volts: 0.05, ohms: 130, tubes: 1 },
    ['0.05\u00a0V ÷ 130\u00a0Ω ÷ 1 = 0.385\u00a0mA a tube', '0.385\u00a0mA at 340.8\u00a0V: 0.131\u00a0W, 1\u00a0% of 12\u00a0W', SCREEN]],
  // Over the rating: said in words; just above it (100 to 101 %), the share
  // with one decimal, never a whole 100 or 101; at the rating exactly, not.
  [{ voltage: 450, dissipation: 25, ...nothing, current: 61 },
    ['61\u00a0mA at 450\u00a0V: 27.5\u00a0W, 110\u00a0% of 25\u00a0W — over the rating', SCREEN]],
  [{ voltage: 450, dissipation: 25, ...nothing, current: 55.78 },
    ['55.78\u00a0mA at 450\u00a0V: 25.1\u00a0W, 100.4\u00a0% of 25\u00a0W — over the rating', SCREEN]],
  [{ voltage: 450, dissipation: 25, ...nothing, current: 55.5556 },
    ['55.5556\u00a0mA at 450\u00a0V: 25\u00a0W, 100.0\u00a0% of 25\u00a0W — over the rating', SCREEN]],
  [{ voltage: 450, dissipation: 25, ...nothing, current: 56.09 },
    ['56.09\u00a0mA at 450\u00a0V: 25.2\u00a0W, 101.0\u00a0% of 25\u00a0W — over the rating', SCREEN]],
  [{ voltage: 450, dissipation: 25, ...nothing, current: 56.3375 },
    ['56.3375\u00a0mA at 450\u00a0V: 25.4\u00a0W, 101\u00a0% of 25\u00a0W — over the rating', SCREEN]],
  [{ voltage: 500, dissipation: 20, ...nothing, current: 40 },
    ['40\u00a0mA at 500\u00a0V: 20\u00a0W, 100\u00a0% of 20\u00a0W', SCREEN]],
  [{ voltage: 340.8, dissipation: 12, ...nothing, volts: 0.5, ohms: 10, tubes: 1 },
    ['0.5\u00a0V ÷ 10\u00a0Ω ÷ 1 = 50\u00a0mA a tube', '50\u00a0mA at 340.8\u00a0V: 17\u00a0W, 142\u00a0% of 12\u00a0W — over the rating', SCREEN]],
  // 0 mA, 0 V across the resistor: 0 W.
  [{ voltage: 450, dissipation: 25, ...nothing, current: 0 }, ['0\u00a0mA at 450\u00a0V: 0\u00a0W, 0\u00a0% of 25\u00a0W', SCREEN]],
  [{ voltage: 450, dissipation: 25, ...nothing, volts: 0 },
    ['0\u00a0V ÷ 1\u00a0Ω ÷ 1 = 0\u00a0mA a tube', '0\u00a0mA at 450\u00a0V: 0\u00a0W, 0\u00a0% of 25\u00a0W', SCREEN]],
  // No cathode answer without a resistor above 0 Ω and a whole number of
  // tubes; the measured current's answer still stands.
  [{ voltage: 450, dissipation: 25, current: 38.9, volts: 7.2, ohms: 0, tubes: 1 },
    ['38.9\u00a0mA at 450\u00a0V: 17.5\u00a0W, 70\u00a0% of 25\u00a0W', SCREEN]],
  [{ voltage: 450, dissipation: 25, ...nothing, volts: 7.2, ohms: null }, []],
  [{ voltage: 450, dissipation: 25, ...nothing, volts: 7.2, ohms: 130, tubes: 0 }, []],
  [{ voltage: 450, dissipation: 25, ...nothing, volts: 7.2, ohms: 130, tubes: null }, []],
  [{ voltage: 450, dissipation: 25, ...nothing, volts: 7.2, ohms: 130, tubes: 1.5 }, []],
  // Empty fields; no reading.
  [{ voltage: 450, dissipation: 25, ...nothing }, []],
  [null, []], [undefined, []],
  // A table of 0 V or 0 W (the panel offers none), and a reading kept
  // damaged: nothing.
  [{ voltage: 0, dissipation: 25, ...nothing, current: 38.9 }, []],
  [{ voltage: 450, dissipation: 0, ...nothing, current: 38.9 }, []],
  [{ voltage: '450', dissipation: 25, ...nothing, current: 38.9 }, []],
  [{ voltage: 450, dissipation: 25, ...nothing, current: -38.9 }, []],
  [{ voltage: 450, dissipation: 25, ...nothing, current: '38.9' }, []],
  [{ voltage: 450, dissipation: 25, ...nothing, current: null, volts: 7.2, ohms: 130, tubes: '2' }, []],
  [[450, 25], []],
  // Several output tubes: an answer a tube read, by its number, and the
  // spread of two or more.
  [{ voltage: 450, dissipation: 25, outputTubes: 4, current: [40, 42, 44, 38], volts: null, ohms: 1, tubes: 1 },
    ['Tube 1: 40 mA at 450 V: 18 W, 72 % of 25 W', 'Tube 2: 42 mA at 450 V: 18.9 W, 76 % of 25 W',
      'Tube 3: 44 mA at 450 V: 19.8 W, 79 % of 25 W', 'Tube 4: 38 mA at 450 V: 17.1 W, 68 % of 25 W',
      'Spread: 6 mA, 15 % of the mean 41 mA', SCREEN]],
  // Tubes not read yet are left out; one read gives no spread; one over
  // the rating is said so with its number; a mean of 0, no share.
  [{ voltage: 450, dissipation: 25, outputTubes: 3, current: [null, 61, 38.9], volts: null, ohms: 1, tubes: 1 },
    ['Tube 2: 61 mA at 450 V: 27.5 W, 110 % of 25 W — over the rating',
      'Tube 3: 38.9 mA at 450 V: 17.5 W, 70 % of 25 W', 'Spread: 22.1 mA, 44 % of the mean 50 mA', SCREEN]],
  [{ voltage: 450, dissipation: 25, outputTubes: 2, current: [null, 42], volts: null, ohms: 1, tubes: 1 },
    ['Tube 2: 42 mA at 450 V: 18.9 W, 76 % of 25 W', SCREEN]],
  [{ voltage: 450, dissipation: 25, outputTubes: 2, current: [0, 0], volts: null, ohms: 1, tubes: 1 },
    ['Tube 1: 0 mA at 450 V: 0 W, 0 % of 25 W', 'Tube 2: 0 mA at 450 V: 0 W, 0 % of 25 W',
      'Spread: 0 mA', SCREEN]],
  // A resistor a tube: each tube's current from its own voltage, and the
  // spread (EL84s at 340.8 V, 12 W, 130 Ω each).
  [{ voltage: 340.8, dissipation: 12, outputTubes: 2, current: [null, null], volts: [5.2, 4.94], ohms: 130, tubes: 1 },
    ['Tube 1: 40 mA at 340.8 V: 13.6 W, 114 % of 12 W — over the rating',
      'Tube 2: 38 mA at 340.8 V: 13 W, 108 % of 12 W — over the rating', 'Spread: 2 mA, 5 % of the mean 39 mA', SCREEN]],
  // One resistor for them all: the mean current a tube, and no spread.
  [{ voltage: 340.8, dissipation: 12, outputTubes: 4, current: [null, null, null, null], volts: 9.8, ohms: 130, tubes: 4 },
    ['9.8 V ÷ 130 Ω ÷ 4 = 18.8 mA a tube', '18.8 mA at 340.8 V: 6.42 W, 54 % of 12 W',
      'Tubes sharing a resistor give only their mean current: no spread can be measured.', SCREEN]],
  // Kept damaged: a list where one tube's current stands, a count out of
  // range, an entry that is no number.
  [{ voltage: 450, dissipation: 25, ...nothing, current: [40, 42] }, []],
  [{ voltage: 450, dissipation: 25, outputTubes: 9, current: [40, 42], volts: null, ohms: 1, tubes: 1 }, []],
  [{ voltage: 450, dissipation: 25, outputTubes: 2, current: [40, '42'], volts: null, ohms: 1, tubes: 1 },
    ['Tube 1: 40 mA at 450 V: 18 W, 72 % of 25 W', SCREEN]],
  // The plate measured to chassis: the plate-to-cathode voltage said
  // first, and every answer at it (four EL84 on one 130 Ω resistor, 340 V
  // to chassis, 9.8 V across it); with a resistor a tube, each tube's own.
  [{ voltage: 340, dissipation: 12, outputTubes: 4, current: [null, null, null, null], volts: 9.8, ohms: 130, tubes: 4, measuredTo: 'chassis' },
    ['Plate to cathode: 340\u00a0V − 9.8\u00a0V = 330.2\u00a0V', '9.8\u00a0V ÷ 130\u00a0Ω ÷ 4 = 18.8\u00a0mA a tube',
      '18.8\u00a0mA at 330.2\u00a0V: 6.22\u00a0W, 52\u00a0% of 12\u00a0W',
      'Tubes sharing a resistor give only their mean current: no spread can be measured.', SCREEN]],
  [{ voltage: 340, dissipation: 12, current: 40, volts: 9.85, ohms: 1, tubes: 1, measuredTo: 'chassis' },
    ['Plate to cathode: 340\u00a0V − 9.85\u00a0V = 330.15\u00a0V', '40\u00a0mA at 330.15\u00a0V: 13.2\u00a0W, 110\u00a0% of 12\u00a0W — over the rating',
      '9.85\u00a0V ÷ 1\u00a0Ω ÷ 1 = 9850\u00a0mA a tube', '9850\u00a0mA at 330.15\u00a0V: 3252\u00a0W, 27100\u00a0% of 12\u00a0W — over the rating', SCREEN]],
  [{ voltage: 340, dissipation: 12, outputTubes: 2, current: [38, 40], volts: [5.2, null], ohms: 130, tubes: 1, measuredTo: 'chassis' },
    ['Tube 1: Plate to cathode: 340\u00a0V − 5.2\u00a0V = 334.8\u00a0V',
      'Tube 1: 38\u00a0mA at 334.8\u00a0V: 12.7\u00a0W, 106\u00a0% of 12\u00a0W — over the rating',
      'Tube 2: 40\u00a0mA at 340\u00a0V: 13.6\u00a0W, 113\u00a0% of 12\u00a0W — over the rating', 'Spread: 2\u00a0mA, 5\u00a0% of the mean 39\u00a0mA',
      'Tube 1: 40\u00a0mA at 334.8\u00a0V: 13.4\u00a0W, 112\u00a0% of 12\u00a0W — over the rating', SCREEN]],
  // Measured to chassis without a cathode voltage, or one at or above the
  // plate's: the table's voltage, as measured to the cathode.
  [{ voltage: 340, dissipation: 12, current: 30, volts: null, ohms: 1, tubes: 1, measuredTo: 'chassis' },
    ['30\u00a0mA at 340\u00a0V: 10.2\u00a0W, 85\u00a0% of 12\u00a0W', SCREEN]],
  [{ voltage: 340, dissipation: 12, current: 30, volts: 340, ohms: 1000, tubes: 1, measuredTo: 'chassis' },
    ['30\u00a0mA at 340\u00a0V: 10.2\u00a0W, 85\u00a0% of 12\u00a0W', '340\u00a0V ÷ 1000\u00a0Ω ÷ 1 = 340\u00a0mA a tube',
      '340\u00a0mA at 340\u00a0V: 116\u00a0W, 963\u00a0% of 12\u00a0W — over the rating', SCREEN]],
], (reading, lines) => {
  assert.deepEqual(readingLines(reading), lines);
  // Marked over the rating exactly where the words say so.
  assert.deepEqual(readingAnswer(reading).map(({ over }) => over), lines.map((line) => line.endsWith('over the rating')));
  // A reading from before several output tubes (no outputTubes) reads as
  // it did: the same lines with the count 1.
  if (reading?.outputTubes === undefined && reading instanceof Object && !Array.isArray(reading)) {
    assert.deepEqual(readingLines({ ...reading, outputTubes: 1 }), lines, 'the same with one output tube');
  }
});

// The voltage to run the program with again: the plate-to-cathode one for
// all the tubes, or the mean of each tube's, to a decimal place more; none
// measured to the cathode, or without a cathode voltage.
const chassis = { voltage: 340, dissipation: 12, current: null, ohms: 130, tubes: 1, measuredTo: 'chassis' };
cases('run again with', [
  [{ ...chassis, volts: 9.8 }, 330.2], [{ ...chassis, volts: 9.85 }, 330.15],
  [{ ...chassis, outputTubes: 2, volts: [9.8, 9.5] }, 330.35], [{ ...chassis, outputTubes: 3, volts: [9.8, 9.5, 9.6] }, 330.37],
  [{ ...chassis, outputTubes: 2, volts: [null, 9.5] }, 330.5],
  [{ ...chassis, volts: 9.8, measuredTo: undefined }, null], [{ ...chassis, volts: null }, null],
  [{ ...chassis, outputTubes: 2, volts: [null, null] }, null], [{ ...chassis, volts: 340 }, null], [{ ...chassis, volts: 350 }, null],
], (reading, voltage) => {
  assert.equal(runAgainVoltage(reading), voltage);
});

// In German: a decimal comma, the same answer.
pageLanguage.use(bundle, 'de');
cases('German', [
  [{ voltage: 340.8, dissipation: 12, ...nothing, volts: 7.2, ohms: 130, tubes: 2 },
    ['7,2\u00a0V ÷ 130\u00a0Ω ÷ 2 = 27,7\u00a0mA je Röhre', '27,7\u00a0mA bei 340,8\u00a0V: 9,44\u00a0W, 79\u00a0% von 12\u00a0W']],
], (reading, lines) => {
  assert.deepEqual(readingLines(reading).slice(0, -1), lines);
});

