// What the page says when the program could not read what was typed as it
// was meant. The program reads two numbers from its input, each an optional
// sign, digits with at most one decimal point and an optional exponent,
// after any white space; the character that ends a number stays for the
// next read. This follows those two reads over the text handed to the
// program in one run and names three mistakes that give a wrong table
// without a word:
//
// - a decimal comma ("6,5" is read as 6, and as the plate voltage "640,5"
//   leaves the dissipation unreadable);
// - text after the plate voltage that the dissipation's read stops at
//   ("640V": every value of the table is "NaN");
// - a point or a space between a voltage's thousands, 1 kV to 9.999 kV
//   ("1.200" is read as 1.2 V; "1 200" as 1 V and 200 W, the two numbers
//   on one line);
// - the two numbers the wrong way round: both positive and the voltage less
//   than the dissipation (25, then 450: a current of 18000 mA).
//
// Everything the program reads whole and as meant gets no note: signs and
// exponents, empty lines, both numbers on one line, a number longer than the
// program takes at once (the rest is the next number), and text after the
// dissipation (the table is right).
//
// Each note is a message of the page's language (pageText; web/messages/),
// its numbers written as the program reads them.

import { pageText } from './page-language.js';

// The two numbers the program took from the text handed to it in one run:
// [voltage, dissipation], each the value it stored, undefined where its read
// failed or did not happen (set below, where the reads are).
export let numbersRead;

export const inputNote = (() => {
  const LONGEST = 349; // characters of one number the program takes
  const SPACE = new Set([' ', '\t', '\n', '\v', '\f', '\r']);
  const isDigit = (c) => c >= '0' && c <= '9';

  // One read from position at: { start, end } of the number taken, or
  // { failed } at the position where it stopped (null at the end of input).
  function read(text, at) {
    let i = at;
    while (i < text.length && SPACE.has(text[i])) ++i;
    if (i === text.length) return { failed: null };
    const start = i;
    const take = (accept) => {
      if (i < text.length && i - start < LONGEST && accept(text[i])) {
        ++i;
        return true;
      }
      return false;
    };
    take((c) => c === '+' || c === '-');
    let digits = 0;
    let point = false;
    for (;;) {
      if (take(isDigit)) ++digits;
      else if (!point && take((c) => c === '.')) point = true;
      else break;
    }
    // What was taken goes back: the next read would start here.
    if (digits === 0) return { failed: start };
    const mantissa = i;
    if (take((c) => c === 'e' || c === 'E')) {
      take((c) => c === '+' || c === '-');
      if (!take(isDigit)) i = mantissa;
      while (take(isDigit));
    }
    return { start, end: i };
  }

  // The value the program reads from a number's text: the nearest double,
  // then the nearest float.
  const value = (text, { start, end }) => Math.fround(Number(text.slice(start, end)));

  // "6,5" after a number of digits alone: the number with a point instead.
  function decimalComma(text, { start, end }) {
    const number = text.slice(start, end);
    const after = /^,(\d+)/.exec(text.slice(end, end + LONGEST));
    if (!after || !/^[+-]?\d+$/.test(number)) return null;
    const typed = `${number},${after[1]}`;
    const point = `${number}.${after[1]}`;
    // Three digits after the comma may be thousands: 1,200 is 1200 or 1.2.
    const meant = after[1].length === 3
      ? pageText('note.thousands', { point, thousands: `${number}${after[1]}` }) : point;
    return { number, typed, meant };
  }

  numbersRead = (pieces) => {
    const end = pieces.indexOf('');
    const text = (end < 0 ? pieces : pieces.slice(0, end)).join('');
    const voltage = read(text, 0);
    if (voltage.end === undefined) return [undefined, undefined];
    const dissipation = read(text, voltage.end);
    return [value(text, voltage), dissipation.end === undefined ? undefined : value(text, dissipation)];
  };

  // The note for the text handed to the program in one run, or null. An
  // empty piece of text is the end of input: nothing after it is read.
  return (pieces) => {
    const end = pieces.indexOf('');
    const text = (end < 0 ? pieces : pieces.slice(0, end)).join('');
    const voltage = read(text, 0);
    if (voltage.end === undefined) return null;
    const dissipation = read(text, voltage.end);
    const comma = decimalComma(text, voltage);
    if (comma) return pageText('note.commaVoltage', comma);
    if (dissipation.end !== undefined) {
      const second = decimalComma(text, dissipation);
      if (second) return pageText('note.commaDissipation', second);
      // A point or a space between thousands of volts: "1.200", or "1 200"
      // read as two numbers (1 V and 200 W); "25 450" is the wrong way round.
      const voltageText = text.slice(voltage.start, voltage.end);
      const typed = voltageText.includes('.') ? voltageText : text.slice(voltage.start, dissipation.end);
      const [, before, gap, rest] = /^(\d)(\.|[ \t]+)(\d{3})$/.exec(typed) ?? [];
      if (gap) {
        return pageText(gap === '.' ? 'note.pointThousands' : 'note.spaceThousands',
          { typed, number: `${+typed}`, voltage: before, dissipation: rest, thousands: before + rest });
      }
      const [volts, watts] = [value(text, voltage), value(text, dissipation)];
      if (volts > 0 && volts < watts) {
        return pageText('note.swapped', { voltage: text.slice(voltage.start, voltage.end),
          dissipation: text.slice(dissipation.start, dissipation.end) });
      }
      return null;
    }
    const stop = dissipation.failed;
    // Stopped on the voltage's own line: text typed after the voltage.
    if (stop === null || text.slice(voltage.end, stop).includes('\n')) return null;
    const number = text.slice(voltage.start, voltage.end);
    const extra = /^[^\s]*/.exec(text.slice(stop, stop + 40))[0];
    return pageText(/^\p{L}+$/u.test(extra) ? 'note.unitAfterVoltage' : 'note.textAfterVoltage',
      { typed: text.slice(voltage.start, stop + extra.length), number, text: extra });
  };
})();
