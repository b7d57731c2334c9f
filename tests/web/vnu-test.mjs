// Both pages are valid HTML by the Nu HTML Checker (the vnu-jar package's
// vnu.jar, run by Debian's Java; the package's own launcher would fetch a
// Java when none is found, so it is not used): no error in either. The
// checker's CSS module predates container queries; each of its messages that
// is a gap of its own, not a fault of the page, is named below and left out,
// and the test says how many it left out.
//
//   vnu-test.mjs JAVA PAGE...

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [java, ...pages] = process.argv.slice(2);
const jar = String(createRequire(import.meta.url)('vnu-jar'));

// What the checker does not know yet, each with the declaration it is about,
// where the message points on the page's line (the page's style is one
// line: its declarations between "{", ";" and "}").
const GAPS = [
  {
    reason: 'container queries: the checker knows no container-type property',
    message: /^CSS: “container-type”: Property “container-type” doesn't exist\.$/,
    line: /(^|[{;])container-type:inline-size([;}]|$)/,
  },
  {
    reason: 'container queries: the checker parses no cqi unit (100cqi, in font-size)',
    message: /^CSS: “font-size”: Parse Error\.$/,
    line: /(^|[{;])font-size:(clamp|min)\([^;{}]*\b\d+cqi\b[^;{}]*\)([;}]|$)/,
  },
];

const { stdout } = await new Promise((resolve, reject) => {
  // The checker exits non-zero when it finds an error; its report says which.
  execFile(java, ['-jar', jar, '--format', 'json', '--stdout', ...pages],
    { maxBuffer: 64 * 1024 * 1024 }, (error, out, err) => {
      if (error && !out) reject(new Error(`vnu.jar: ${err || error.message}`));
      else resolve({ stdout: out });
    });
});
const { messages } = JSON.parse(stdout);
const lines = new Map(pages.map((page) => [path.resolve(page), fs.readFileSync(page, 'utf8').split('\n')]));
const left = GAPS.map(() => 0);
const errors = messages.filter((message) => {
  if (message.type !== 'error' && message.type !== 'non-document-error') return false;
  const page = message.url ? fileURLToPath(message.url) : '';
  // The text the message points at: where it ends on its line, and what
  // comes before it there.
  const end = message.lastColumn ?? Infinity;
  const line = (lines.get(page)?.[message.lastLine - 1] ?? '').slice(Math.max(0, end - 200), end + 1);
  const gap = GAPS.findIndex((g) => g.message.test(message.message) && g.line.test(line));
  if (gap < 0) return true;
  left[gap] += 1;
  return false;
}).map((message) => `${message.url}:${message.lastLine}: ${message.message}`);

for (const [n, gap] of GAPS.entries()) console.log(`left out ${left[n]}: ${gap.reason}`);
assert.deepEqual(errors, [], 'no errors from the Nu HTML Checker');
console.log(`ok no errors from the Nu HTML Checker in ${pages.join(" and ")}`);
