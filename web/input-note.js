// What the page says when the program could not read what was typed as it
// was meant, or read it whole but not as a tube's figures: it follows the
// program's two reads (numbers-read.js) over the text handed to it in one
// run and names, in the page's language, the mistakes that give a wrong
// table without a word (a decimal comma, a unit after the voltage, a
// thousands separator, the numbers the wrong way round), then every one of
// these: text that is no number, 0 V, a figure below 0, an exponent, 0 W,
// a unit after the dissipation. Which cases get a note and which none:
// doc/page-design.md, "The note".

import { LONGEST, handedText, numberValue as value, readNumber as read, shortest } from './numbers-read.js';
import { pageLanguage, pageText } from './page-language.js';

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

// The text that a read stopped at, up to white space.
const word = (text, at) => /^\S*/.exec(text.slice(at, at + 40))[0];

// The one note of a mistake that gives a wrong table without a word, or
// null.
function misread(text, voltage, dissipation) {
  if (voltage.end === undefined) {
    return voltage.failed === null ? null : pageText('note.voltageNotNumber', { typed: word(text, voltage.failed) });
  }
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
  if (stop === null) return null;
  // On a later line the dissipation itself is no number; on the voltage's
  // own line, text typed after the voltage stopped it.
  if (text.slice(voltage.end, stop).includes('\n')) {
    return pageText('note.dissipationNotNumber', { typed: word(text, stop) });
  }
  const number = text.slice(voltage.start, voltage.end);
  const extra = word(text, stop);
  return pageText(/^\p{L}+$/u.test(extra) ? 'note.unitAfterVoltage' : 'note.textAfterVoltage',
    { typed: text.slice(voltage.start, stop + extra.length), number, text: extra });
}

// The value a number's text stores, as the program's reads write it: in
// decimal with a point and no exponent, or the program's word for
// infinity.
function stored(x) {
  if (Number.isFinite(x)) {
    return new Intl.NumberFormat('en', { useGrouping: false, maximumSignificantDigits: 21 }).format(String(shortest(x)));
  }
  return pageLanguage.programWords[x > 0 ? 'infinity' : 'minusInfinity'];
}

// The notes on two numbers read whole, in their order: 0 V (the program
// divides by it: every value infinite, or not a number with 0 W too, which
// the program writes "-NaN"), a figure below 0, an exponent (what was
// read), 0 W at another voltage (a table of zeros), and letters after the
// dissipation on its line (the table is right).
function figures(text, voltage, dissipation) {
  const typed = (number) => text.slice(number.start, number.end);
  const [volts, watts] = [value(text, voltage), value(text, dissipation)];
  const words = pageLanguage.programWords;
  const notes = [];
  if (volts === 0) {
    const negative = Object.is(volts, -0) !== (watts < 0 || Object.is(watts, -0));
    notes.push(pageText('note.zeroVoltage',
      { table: watts === 0 ? words.minusNan : words[negative ? 'minusInfinity' : 'infinity'] }));
  }
  if (volts < 0) notes.push(pageText('note.negativeVoltage', { typed: typed(voltage), number: typed(voltage).slice(1) }));
  if (watts < 0) notes.push(pageText('note.negativeDissipation', { typed: typed(dissipation), number: typed(dissipation).slice(1) }));
  if (/e/i.test(typed(voltage))) notes.push(pageText('note.exponentVoltage', { typed: typed(voltage), number: stored(volts) }));
  if (/e/i.test(typed(dissipation))) {
    notes.push(pageText('note.exponentDissipation', { typed: typed(dissipation), number: stored(watts) }));
  }
  if (watts === 0 && volts !== 0) notes.push(pageText('note.zeroDissipation'));
  const unit = /^[ \t]*\p{L}+/u.exec(text.slice(dissipation.end, dissipation.end + 40))?.[0];
  if (unit) {
    notes.push(pageText('note.unitAfterDissipation',
      { typed: text.slice(dissipation.start, dissipation.end) + unit, number: stored(watts) }));
  }
  return notes;
}

// The notes for the text handed to the program in one run, a line each,
// or null. An empty piece of text is the end of input: nothing after it
// is read.
export function inputNote(pieces) {
  const text = handedText(pieces);
  const voltage = read(text, 0);
  const dissipation = voltage.end === undefined ? null : read(text, voltage.end);
  const notes = [misread(text, voltage, dissipation)];
  if (dissipation?.end !== undefined) notes.push(...figures(text, voltage, dissipation));
  const said = notes.filter((note) => note !== null);
  return said.length > 0 ? said.join('\n') : null;
}
