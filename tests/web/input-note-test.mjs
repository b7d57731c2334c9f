// The page's note on what the program could not read, against the program
// itself: for each typed input, the note the page gives (or none), and an
// input that the real program (under node's WASI) answers with the same
// output. Where there is no note, that input is the one the user meant, so
// the program read it whole; where there is one, it is what the note says
// the program took.
//
//   input-note-test.mjs INPUT_NOTE_JS PROGRAM.wasm PAGE_LANGUAGE_JS MESSAGES.json
//
// The notes are the page's English messages (the bundle of the page's
// texts, MESSAGES.json).

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const [script, program, language, messages] = process.argv.slice(2);
const inputNote = vm.runInNewContext(`${fs.readFileSync(language, 'utf8')}
${fs.readFileSync(script, 'utf8')}
pageLanguage.use(bundle, 'en');
inputNote;`, { bundle: JSON.parse(fs.readFileSync(messages, 'utf8')) });
const runner = fileURLToPath(new URL('../../cmake/run-wasi.mjs', import.meta.url));
const output = (input) => {
  const run = spawnSync(process.execPath, [runner, program], { input, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
};

const nan = 'the table is NaN.';
const CASES = [
  // What the program reads whole: no note.
  ['640\n81\n', null, '640\n81\n'],
  ['-4.5e2\n25\n', null, '-450\n25\n'],
  ['+.5\n1E+1\n', null, '0.5\n10\n'],
  ['\n\n  \n450\n\n25\n', null, '450\n25\n'],
  ['450 25\n', null, '450\n25\n'],
  ['450\t25\n', null, '450\n25\n'],
  [`${' '.repeat(1500)}${'0'.repeat(345)}450025\n`, null, '4500\n25\n'],
  ['450\n81W\n', null, '450\n81\n'],
  ['450\n25\n6,5\n', null, '450\n25\n'],
  ['0\n0\n', null, '0\n0\n'],
  // Reads that fail before any number: nothing to name.
  ['V640\n81\n', null, ''],
  ['', null, ''],
  // Text after the plate voltage: the dissipation's read stops at it.
  ['640V\n81\n', `“640V”: the program took 640 as the plate voltage and could not read “V” after it as the plate dissipation; ${nan} Type 640 without the unit “V”, then the dissipation.`, '640\n'],
  ['640 volts\n', '“640 volts”: the program took 640 as the plate voltage and could not read “volts” after it', '640\n'],
  ['4.5e2V 25\n', '“4.5e2V”: the program took 4.5e2 as the plate voltage', '450\n'],
  ['640;\n81\n', 'Type 640 without “;”, then', '640\n'],
  ['1e\n25\n', 'Type 1 without the unit “e”', '1\n'],
  // A decimal comma.
  ['450\n6,5\n', '“6,5”: the program reads no decimal comma, so it took 6 as the plate dissipation; the table is for 6 W. Type 6.5, not 6,5.', '450\n6\n'],
  ['450 -12,25\n', 'so it took -12 as the plate dissipation; the table is for -12 W. Type -12.25, not -12,25.', '450\n-12\n'],
  ['640,5\n81\n', `“640,5”: the program reads no decimal comma, so it took 640 as the plate voltage and could not read the plate dissipation; ${nan} Type 640.5, not 640,5 (two numbers on one line: a space between them).`, '640\n'],
  ['1,200\n25\n', 'Type 1.200 or 1200, not 1,200', '1\n'],
];

let failed = 0;
for (const [typed, note, same] of CASES) {
  try {
    const got = inputNote([typed]);
    if (note === null) assert.equal(got, null);
    else assert.ok(got?.includes(note), `the note: ${got}`);
    assert.equal(output(typed), output(same), `the program's output is that for ${JSON.stringify(same)}`);
    console.log(`ok ${JSON.stringify(typed.slice(0, 40))}: ${got ?? 'no note'}`);
  } catch (error) {
    ++failed;
    console.log(`FAILED ${JSON.stringify(typed.slice(0, 40))}: ${error.message}`);
  }
}
// Ctrl-D on an empty line ends the input: nothing after it is read.
assert.equal(inputNote(['640', '', 'V\n']), null);
assert.equal(inputNote(['640', 'V\n']), inputNote(['640V\n']));
if (failed > 0) process.exitCode = 1;
