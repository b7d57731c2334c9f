// The single page's packed bytes (web/base93.js) under node: every length
// of bytes and every byte comes back exactly, with no byte more (gzip
// refuses anything after its end), in the fewest characters, each of the 93.

import assert from 'node:assert/strict';
import { fromBase93, toBase93 } from '../../web/base93.js';
import { cases, failedCases } from './table-cases.mjs';

// Bytes of a length, the same on every run: a pattern, all ones, all zeros.
const pattern = (length, seed) => Uint8Array.from({ length }, (_, i) => (i * 167 + seed * 31 + (i >> 3)) & 255);
const lengths = Array.from({ length: 60 }, (_, length) => length);
const samples = [
  ...lengths.map((length) => pattern(length, length)),
  ...lengths.map((length) => new Uint8Array(length).fill(255)),
  ...lengths.map((length) => new Uint8Array(length)),
  Uint8Array.from({ length: 256 * 3 }, (_, i) => i & 255),
  pattern(65537, 7),
];

// Two characters a 13 bits, and the last 1 to 6 bits in one.
const fewest = (length) => {
  const bits = length * 8;
  const rest = bits % 13;
  return 2 * Math.floor(bits / 13) + (rest > 6 ? 2 : rest > 0 ? 1 : 0);
};

cases('back exactly, no byte more, in the fewest characters of the 93', samples.map((bytes) => [bytes]), (bytes) => {
  const text = toBase93(bytes);
  assert.match(text, /^[!-;=-~]*$/, 'only "!" to "~", without "<"');
  assert.equal(text.length, fewest(bytes.length), `${bytes.length} bytes: the characters`);
  assert.deepEqual(Buffer.from(fromBase93(text)), Buffer.from(bytes), `${bytes.length} bytes: back`);
});

// The characters themselves: the lowest digit "!", "<" skipped ("="
// follows ";"), the highest 13 bits "(z", the low bits first, and the last
// bit of five bytes alone in one character.
cases('known texts', [
  [[], ''],
  [[0], '!!'],
  [[0x3f], 'a!'],
  [[0x1a, 0], ';!!'],
  [[0x1b, 0], '=!!'],
  [[0xff, 0x1f], '(z!'],
  [[0xff], 'g#'],
  [[0xff, 0xff, 0xff, 0xff, 0xff], '(z(z(z"'],
], (bytes, text) => {
  assert.equal(toBase93(bytes), text);
  assert.deepEqual([...fromBase93(text)], bytes);
});

if (failedCases() > 0) console.log(`${failedCases()} case(s) failed`);
else console.log('every length and byte came back exactly, in the fewest characters');
