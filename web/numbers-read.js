// How the program reads its two numbers, as the page follows it: each read
// skips white space, then takes an optional sign, digits with at most one
// decimal point and an optional exponent; the character that ends a number
// stays for the next read. The notes (input-note.js) and the reading's
// table (reading.js) both go by these reads.

// The characters of one number the program takes at most.
export const LONGEST = 349;

const SPACE = new Set([' ', '\t', '\n', '\v', '\f', '\r']);
const isDigit = (c) => c >= '0' && c <= '9';

// One read from position at: { start, end } of the number taken, or
// { failed } at the position where it stopped (null at the end of input).
export function readNumber(text, at) {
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

// The value the program stores from a number's text: the nearest double,
// then the nearest float.
export const numberValue = (text, { start, end }) => Math.fround(Number(text.slice(start, end)));

// A value the program stored (a float, finite) as the shortest decimal
// that it reads as the same value.
export function shortest(x) {
  for (let digits = 1; ; ++digits) {
    const number = Number(x.toPrecision(digits));
    if (Math.fround(number) === x) return number;
  }
}

// The text handed to the program in one run, up to the end of input (an
// empty piece).
export function handedText(pieces) {
  const end = pieces.indexOf('');
  return (end < 0 ? pieces : pieces.slice(0, end)).join('');
}

// The two numbers the program took from the text handed to it in one run:
// [voltage, dissipation], each the value it stored, undefined where its
// read failed or did not happen.
export function numbersRead(pieces) {
  const text = handedText(pieces);
  const voltage = readNumber(text, 0);
  if (voltage.end === undefined) return [undefined, undefined];
  const dissipation = readNumber(text, voltage.end);
  return [numberValue(text, voltage), dissipation.end === undefined ? undefined : numberValue(text, dissipation)];
}
