// What a terminal shows for a transcript typed at the page's keyboard, shared
// by the browser tests of every engine.

import assert from 'node:assert/strict';

export const VOLTAGE_PROMPT = 'Type Plate Voltage (V): ';
export const DISSIPATION_PROMPT = 'Type Plate Disipation (W): ';
export const PAUSE_PROMPT = 'Press any key to continue . . . ';

// Run in the page: selects the whole console, as a user's drag would, and
// gives the selection's text.
export function selectConsole() {
  const range = document.createRange();
  range.selectNodeContents(document.getElementById('console'));
  document.getSelection().removeAllRanges();
  document.getSelection().addRange(range);
  return document.getSelection().toString();
}

// What a terminal shows for a transcript's input typed line by line, and the
// keys that type it. The first read waits through lines until one holds
// something; so does the second, unless the first one's line has more after
// its number. A line without a newline is handed over with Ctrl-D, and a
// second Ctrl-D ends the input for the number still open; a read that finds
// no line left gets Ctrl-D, the end of input.
export function typedSession(input, banner, table, pause) {
  const lines = input.match(/[^\n]*\n|[^\n]+$/g) ?? [];
  const number = /^[ \t\v\f\r]*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?/;
  const echoes = ['', ''];
  const keys = [];
  let next = 0;
  let rest = '';
  let over = false;
  for (const read of [0, 1]) {
    if (over) break;
    if (rest.trim() !== '') {
      const match = rest.match(number);
      over = !match;
      rest = match ? rest.slice(match[0].length) : rest;
      continue;
    }
    for (;;) {
      if (next === lines.length) {
        keys.push({ text: '', end: 'ctrl-d' });
        over = true;
        break;
      }
      const line = lines[next++];
      const ended = line.endsWith('\n');
      keys.push({ text: line.replace('\n', ''), end: ended ? 'enter' : 'ctrl-d' });
      echoes[read] += line;
      if (line.trim() === '') continue;
      const match = line.match(number);
      if (!match) {
        over = true;
      } else if (!ended && match[0].length === line.length) {
        keys.push({ text: '', end: 'ctrl-d' });
        over = true;
      }
      rest = match ? line.slice(match[0].length) : '';
      break;
    }
  }
  const [, afterPrompts] = table.split(VOLTAGE_PROMPT + DISSIPATION_PROMPT);
  assert.ok(afterPrompts !== undefined, 'the table starts with both prompts');
  const session = banner + VOLTAGE_PROMPT + echoes[0] + DISSIPATION_PROMPT + echoes[1]
    + afterPrompts + pause;
  return { session, keys };
}
