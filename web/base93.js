// The single page's packed bytes as text: 13 bits in every two characters
// of 93 ("!" to "~" without "<", which could end the script element that
// holds them), 8 % fewer bytes than base64. The build writes them
// (pack.mjs), the page reads them back.

const character = (value) => String.fromCharCode(value + (value > 26 ? 34 : 33));

// The bytes as text: two characters for each 13 bits, the last 1 to 6
// bits as one character.
export function toBase93(bytes) {
  let text = '';
  let bits = 0;
  let count = 0;
  for (const byte of bytes) {
    bits |= byte << count;
    count += 8;
    if (count >= 13) {
      const value = bits & 8191;
      text += character(value % 93) + character(Math.floor(value / 93));
      bits >>= 13;
      count -= 13;
    }
  }
  if (count > 6) text += character(bits % 93) + character(Math.floor(bits / 93));
  else if (count > 0) text += character(bits);
  return text;
}

// The bytes of such text; the bits short of a byte at its end are the
// padding. (Whole in itself: the start's benchmark puts its source into its
// reference page.)
export function fromBase93(text) {
  const digit = (code) => code - (code > 60 ? 34 : 33);
  const bytes = new Uint8Array(Math.ceil((text.length * 13) / 16));
  let length = 0;
  let bits = 0;
  let count = 0;
  for (let i = 0; i < text.length; i += 2) {
    if (i + 1 < text.length) {
      bits |= (digit(text.charCodeAt(i)) + 93 * digit(text.charCodeAt(i + 1))) << count;
      count += 13;
    } else {
      bits |= digit(text.charCodeAt(i)) << count;
      count += 6;
    }
    for (; count >= 8; count -= 8) {
      bytes[length++] = bits & 255;
      bits >>= 8;
    }
  }
  return bytes.subarray(0, length);
}
