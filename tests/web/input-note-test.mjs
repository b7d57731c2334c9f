// The page's notes on what the program could not read, or read whole but
// not as a tube's figures, against the program itself: for each typed
// input, the notes the page gives, a line each (or none), and an input that
// the real program (under node's WASI) answers with the same output. Where
// there is no note, that input is the one the user meant, so the program
// read it whole; where there is one, it is what the notes say the program
// took, and a value they say the whole table is, the program wrote.
//
//   input-note-test.mjs PROGRAM.wasm MESSAGES.json
//
// The notes are the page's English messages (the bundle of the page's
// texts, MESSAGES.json).

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { inputNote } from '../../web/input-note.js';
import { numbersRead } from '../../web/numbers-read.js';
import { pageLanguage } from '../../web/page-language.js';

const [program, messages] = process.argv.slice(2);
pageLanguage.use(JSON.parse(fs.readFileSync(messages, 'utf8')), 'en');
const runner = fileURLToPath(new URL('../../cmake/run-wasi.mjs', import.meta.url));
const output = (input) => {
  const run = spawnSync(process.execPath, [runner, program], { input, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
};

const nan = 'it had no number for the plate dissipation, so every value of the table is “NaN” (not a number).';
const CASES = [
  // What the program reads whole and as meant: no note.
  ['640\n81\n', null, '640\n81\n'],
  ['\n\n  \n450\n\n25\n', null, '450\n25\n'],
  ['450 25\n', null, '450\n25\n'],
  ['450\t25\n', null, '450\n25\n'],
  ['+450\n+.5\n', null, '450\n0.5\n'],
  [`${' '.repeat(1500)}${'0'.repeat(345)}450025\n`, null, '4500\n25\n'],
  ['450\n25\n6,5\n', null, '450\n25\n'],
  ['450\n25\n', null, '450\n25\n'],
  // Text on the line after the dissipation's is never read.
  ['450\n30\nW\n', null, '450\n30\n'],
  // Not the wrong way round: equal, or equal as the program reads them (to
  // the nearest float).
  ['25\n25\n', null, '25\n25\n'],
  ['25\n25.0000001\n', null, '25\n25\n'],
  // Read whole, but no tube's figures, each named, all that apply, in
  // this order: no number, 0 V, below 0, an exponent, 0 W, a unit after
  // the dissipation.
  ['abc\n', ['“abc” is not a number, so the program has no plate voltage and every value of the table is “NaN” (not a number). Type the voltage as a number, such as 450.'], ''],
  ['V640\n81\n', ['“V640” is not a number, so the program has no plate voltage'], ''],
  ['640\nW81\n', ['“W81” is not a number, so the program has no plate dissipation and every value of the table is “NaN” (not a number). Type the dissipation as a number, such as 25.'], '640\n'],
  ['0\n25\n', ['At 0 V every value of the table is “Infinity”: the program divides by the plate voltage. Type a voltage above 0.'], '0\n25\n'],
  ['-0\n25\n', ['At 0 V every value of the table is “-Infinity”'], '-0\n25\n'],
  ['0\n-25\n', ['At 0 V every value of the table is “-Infinity”', '“-25” is below 0: the table is for -25 W'], '0\n-25\n'],
  ['0\n0\n', ['At 0 V every value of the table is “-NaN”'], '0\n0\n'],
  ['-25\n450\n', ['“-25” is below 0: the table is for -25 V, which no tube has. Type 25.'], '-25\n450\n'],
  ['25\n-450\n', ['“-450” is below 0: the table is for -450 W, which no tube has. Type 450.'], '25\n-450\n'],
  ['-450\n-25\n', ['“-450” is below 0: the table is for -450 V', '“-25” is below 0: the table is for -25 W'], '-450\n-25\n'],
  ['1e9\n25\n', ['“1e9” was read as 1000000000 V.'], '1000000000\n25\n'],
  ['4.5e2\n25\n', ['“4.5e2” was read as 450 V.'], '450\n25\n'],
  ['4.5E2\n2.5e+1\n', ['“4.5E2” was read as 450 V.', '“2.5e+1” was read as 25 W.'], '450\n25\n'],
  ['1E+1\n+.5\n', ['“1E+1” was read as 10 V.'], '10\n0.5\n'],
  ['1e-3\n1e39\n', ['“1e-3” and “1e39”: the plate voltage comes first', '“1e-3” was read as 0.001 V.', '“1e39” was read as Infinity W.'], '0.001\n1e39\n'],
  ['450\n0\n', ['At 0 W every current of the table is 0. Type a dissipation above 0.'], '450\n0\n'],
  ['450\n1e-50\n', ['“1e-50” was read as 0 W.', 'At 0 W every current of the table is 0.'], '450\n0\n'],
  ['450\n30W\n', ['“30W” was read as 30 W; the table is right.'], '450\n30\n'],
  ['450 30 watts\n', ['“30 watts” was read as 30 W; the table is right.'], '450\n30\n'],
  ['-4.5e2\n0W\n', ['“-4.5e2” is below 0', '“-4.5e2” was read as -450 V.', 'At 0 W every current', '“0W” was read as 0 W; the table is right.'], '-450\n0\n'],
  // Nothing typed before the end of input: nothing to name.
  ['', null, ''],
  // Text after the plate voltage: the dissipation's read stops at it.
  ['640V\n81\n', `“640V”: the program took 640 as the plate voltage, then stopped at “V”: ${nan} Type 640 without the unit “V”, then the dissipation.`, '640\n'],
  ['640 volts\n', '“640 volts”: the program took 640 as the plate voltage, then stopped at “volts”', '640\n'],
  ['4.5e2V 25\n', '“4.5e2V”: the program took 4.5e2 as the plate voltage', '450\n'],
  ['640;\n81\n', 'Type 640 without “;”, then', '640\n'],
  ['1e\n25\n', 'Type 1 without the unit “e”', '1\n'],
  // The unit is letters only; the rest is named as typed.
  ['640V;\n81\n', 'Type 640 without “V;”, then the dissipation.', '640\n'],
  // The read that fails gives back its sign, or its point: it stopped there.
  ['640 -V\n81\n', '“640 -V”: the program took 640 as the plate voltage, then stopped at “-V”:', '640\n'],
  ['6.5.\n25\n', '“6.5.”: the program took 6.5 as the plate voltage, then stopped at “.”:', '6.5\n'],
  // A decimal comma.
  ['450\n6,5\n', '“6,5”: the program reads no decimal comma, so it took 6 as the plate dissipation; the table is for 6 W. Type 6.5, not 6,5.', '450\n6\n'],
  ['450 -12,25\n', ['so it took -12 as the plate dissipation; the table is for -12 W. Type -12.25, not -12,25.', '“-12” is below 0'], '450\n-12\n'],
  ['640,5\n81\n', '“640,5”: the program reads no decimal comma. It took 640 as the plate voltage and had no number for the plate dissipation, so every value of the table is “NaN” (not a number). Type 640.5, not 640,5 (two numbers on one line: a space between them).', '640\n'],
  ['1,200\n25\n', 'Type 1.200 or 1200, not 1,200', '1\n'],
  ['1,2000\n25\n', 'Type 1.2000, not 1,2000', '1\n'],
  ['25\n450,5\n', '“450,5”: the program reads no decimal comma, so it took 450 as the plate dissipation', '25\n450\n'],
  // The longest number the program takes: the next read starts after it.
  [`${'0'.repeat(349)}5,5\n`, ['“5,5”: the program reads no decimal comma, so it took 5 as the plate dissipation; the table is for 5 W. Type 5.5, not 5,5.',
    'At 0 V every value of the table is “Infinity”'], '0\n5\n'],
  // A point or a space between a voltage's thousands: 1.2 V, or 1 V and
  // 200 W; no note of numbers the wrong way round. More than one digit
  // before the point or the space, or a fourth after it, are no thousands
  // (25 450: the wrong way round).
  ['1.200\n25\n', '“1.200” was read as 1.2 V: the point is a decimal point. For 1200 V, type 1200, without a separator.', '1.2\n25\n'],
  ['9.999 25\n', '“9.999” was read as 9.999 V: the point is a decimal point. For 9999 V, type 9999,', '9.999\n25\n'],
  ['12.500 25\n', '“12.500” and “25”: the plate voltage comes first', '12.5\n25\n'],
  ['1 200\n', '“1 200” was read as two numbers: 1 V and 200 W. For 1200 V, type 1200, without a space.', '1\n200\n'],
  ['1\t200\n', '“1\t200” was read as two numbers: 1 V and 200 W.', '1\n200\n'],
  ['450.000\n25\n', null, '450\n25\n'],
  ['450 250\n', null, '450\n250\n'],
  ['1.2000\n25\n', '“1.2000” and “25”: the plate voltage comes first', '1.2\n25\n'],
  ['1 2000\n', '“1” and “2000”: the plate voltage comes first', '1\n2000\n'],
  // The numbers the wrong way round: both positive, the voltage the smaller.
  ['25\n450\n', '“25” and “450”: the plate voltage comes first, then the plate dissipation; the table is for 25 V and 450 W. For 450 V and 25 W, type 450, then 25.', '25\n450\n'],
  ['25 450\n', '“25” and “450”: the plate voltage comes first', '25\n450\n'],
  ['2.5e1\n+4.5E2W\n', ['“2.5e1” and “+4.5E2”: the plate voltage comes first, then the plate dissipation; the table is for 2.5e1 V and +4.5E2 W. For +4.5E2 V and 2.5e1 W, type +4.5E2, then 2.5e1.',
    '“2.5e1” was read as 25 V.', '“+4.5E2” was read as 450 W.', '“+4.5E2W” was read as 450 W; the table is right.'], '25\n450\n'],
  ['6.5\n25\n', '“6.5” and “25”', '6.5\n25\n'],
];

let failed = 0;
for (const [typed, note, same] of CASES) {
  try {
    const got = inputNote([typed]);
    if (note === null) assert.equal(got, null);
    // The notes a line each, in their order, and no other.
    else {
      const parts = [note].flat();
      const lines = got?.split('\n') ?? [];
      assert.equal(lines.length, parts.length, `the notes: ${got}`);
      parts.forEach((part, i) => assert.ok(lines[i].includes(part), `note ${i + 1}: ${lines[i]}\nholds: ${part}`));
    }
    const answer = output(typed);
    assert.equal(answer, output(same), `the program's output is that for ${JSON.stringify(same)}`);
    // The value a note says the whole table is: the one the program wrote.
    const table = / every value of the table is “([^”]*)”/.exec(got ?? '')?.[1];
    if (table) assert.match(answer, new RegExp(`Max\\. Plate Current \\(mA\\): ${table.replace('+', '\\+')}\n`), 'the value named');
    // The numbers the page takes the program to have read (for the reading
    // checked against the table): those of the input of the same output.
    const [voltage, dissipation] = same.split('\n').slice(0, 2).map((n) => (n === '' ? undefined : Math.fround(Number(n))));
    assert.deepEqual(numbersRead([typed]), [voltage, dissipation], 'the numbers read');
    console.log(`ok ${JSON.stringify(typed.slice(0, 40))}: ${got ?? 'no note'}`);
  } catch (error) {
    ++failed;
    console.log(`FAILED ${JSON.stringify(typed.slice(0, 40))}: ${error.message}`);
  }
}
// Ctrl-D on an empty line ends the input: nothing after it is read.
assert.equal(inputNote(['640', '', 'V\n']), null);
assert.equal(inputNote(['640', 'V\n']), inputNote(['640V\n']));
assert.deepEqual(numbersRead(['450', '', '25\n']), [450, undefined]);
assert.deepEqual(numbersRead(['450\n', '25', '']), [450, 25]);
if (failed > 0) process.exitCode = 1;
