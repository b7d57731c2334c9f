// What the page says when the program could not read what was typed as it
// was meant: it follows the program's two reads (numbers-read.js) over the
// text handed to it in one run and names the four mistakes that give a
// wrong table without a word (a decimal comma, a unit after the voltage, a
// thousands separator, the numbers the wrong way round), in the page's
// language. Which cases get a note and which none: doc/page-design.md,
// "The note".

import { LONGEST, handedText, numberValue as value, readNumber as read } from './numbers-read.js';
import { pageText } from './page-language.js';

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

// The note for the text handed to the program in one run, or null. An
// empty piece of text is the end of input: nothing after it is read.
export function inputNote(pieces) {
  const text = handedText(pieces);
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
}
