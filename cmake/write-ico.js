#!/usr/bin/env node
// Writes a Windows .ico from a text drawing: a palette of one character per
// colour, then one grid of characters per size ("16x16" and the 16 rows of
// it, and so on). Each image is stored as a 32-bit BGRA bitmap with its AND
// mask, which every Windows since XP shows.
//
//   node write-ico.js DRAWING.txt OUTPUT.ico
'use strict';
const fs = require('fs');

function fail(message) {
  process.stderr.write(`write-ico.js: ${message}\n`);
  process.exit(1);
}

function parse(text) {
  const palette = new Map();
  const images = [];
  const lines = text.split(/\r?\n/);
  for (let i = 0; i < lines.length; ++i) {
    const line = lines[i];
    if (line === '' || line.startsWith('#')) continue;
    const colour = /^(\S) (transparent|#([0-9a-fA-F]{6}))(\s|$)/.exec(line);
    if (colour) {
      palette.set(colour[1], colour[3] === undefined ? null : parseInt(colour[3], 16));
      continue;
    }
    const size = /^(\d+)x(\d+)$/.exec(line);
    if (!size) fail(`line ${i + 1}: neither a palette entry nor a size: ${line}`);
    const width = Number(size[1]);
    const height = Number(size[2]);
    if (width !== height || width < 1 || width > 256) fail(`line ${i + 1}: bad size ${line}`);
    const rows = lines.slice(i + 1, i + 1 + height);
    rows.forEach((row, y) => {
      if (row.length !== width) fail(`line ${i + 2 + y}: ${row.length} pixels, expected ${width}`);
      for (const pixel of row) {
        if (!palette.has(pixel)) fail(`line ${i + 2 + y}: "${pixel}" is not in the palette`);
      }
    });
    if (rows.length !== height) fail(`line ${i + 1}: the grid has fewer than ${height} rows`);
    images.push({ size: width, rows });
    i += height;
  }
  if (images.length === 0) fail('no grid found');
  return { palette, images };
}

// The bitmap of one image as an .ico stores it: a BITMAPINFOHEADER of twice
// the height (colour plus mask), the BGRA pixels bottom row first, then the
// 1-bit mask (1 = transparent), rows padded to 32 bits.
function bitmap({ size, rows }, palette) {
  const maskStride = Math.ceil(size / 32) * 4;
  const header = Buffer.alloc(40);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(size, 4);
  header.writeInt32LE(size * 2, 8);
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(32, 14);
  header.writeUInt32LE(0, 16);  // BI_RGB
  header.writeUInt32LE(size * size * 4 + maskStride * size, 20);
  const pixels = Buffer.alloc(size * size * 4);
  const mask = Buffer.alloc(maskStride * size);
  rows.forEach((row, y) => {
    const bottomUp = size - 1 - y;
    [...row].forEach((character, x) => {
      const rgb = palette.get(character);
      const at = (bottomUp * size + x) * 4;
      if (rgb === null) {
        mask[bottomUp * maskStride + (x >> 3)] |= 0x80 >> (x & 7);
        return;
      }
      pixels[at] = rgb & 0xff;
      pixels[at + 1] = (rgb >> 8) & 0xff;
      pixels[at + 2] = (rgb >> 16) & 0xff;
      pixels[at + 3] = 0xff;
    });
  });
  return Buffer.concat([header, pixels, mask]);
}

function ico({ palette, images }) {
  const bitmaps = images.map((image) => bitmap(image, palette));
  const directory = Buffer.alloc(6 + 16 * images.length);
  directory.writeUInt16LE(0, 0);
  directory.writeUInt16LE(1, 2);  // an icon, not a cursor
  directory.writeUInt16LE(images.length, 4);
  let offset = directory.length;
  images.forEach(({ size }, n) => {
    const entry = 6 + 16 * n;
    directory.writeUInt8(size === 256 ? 0 : size, entry);
    directory.writeUInt8(size === 256 ? 0 : size, entry + 1);
    directory.writeUInt16LE(1, entry + 4);  // planes
    directory.writeUInt16LE(32, entry + 6);  // bits per pixel
    directory.writeUInt32LE(bitmaps[n].length, entry + 8);
    directory.writeUInt32LE(offset, entry + 12);
    offset += bitmaps[n].length;
  });
  return Buffer.concat([directory, ...bitmaps]);
}

// The drawing's reader is shared with write-png.js.
module.exports = { parse };

if (require.main === module) {
  if (process.argv.length !== 4) fail('usage: write-ico.js DRAWING.txt OUTPUT.ico');
  fs.writeFileSync(process.argv[3], ico(parse(fs.readFileSync(process.argv[2], 'utf8'))));
}
