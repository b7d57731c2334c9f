#!/usr/bin/env node
// Writes a square PNG of the given size from the text drawing that
// write-ico.js reads (the .exe's icon): the largest grid whose size divides
// SIZE, each of its pixels drawn as a square block, transparent where the
// drawing is. 8-bit RGBA, no ancillary chunks: the same drawing gives the
// same bytes.
//
//   node write-png.js DRAWING.txt SIZE OUTPUT.png
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const { parse } = require('./write-ico.js');

function fail(message) {
  process.stderr.write(`write-png.js: ${message}\n`);
  process.exit(1);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function png({ palette, images }, size) {
  const image = images.filter((i) => size % i.size === 0).sort((a, b) => b.size - a.size)[0];
  if (!image) fail(`no grid whose size divides ${size}`);
  const scale = size / image.size;
  const stride = 1 + size * 4;
  const raw = Buffer.alloc(stride * size); // filter type 0 (none) on every row
  for (let y = 0; y < size; ++y) {
    const row = image.rows[Math.floor(y / scale)];
    for (let x = 0; x < size; ++x) {
      const rgb = palette.get(row[Math.floor(x / scale)]);
      if (rgb === null) continue;
      const at = y * stride + 1 + x * 4;
      raw[at] = (rgb >> 16) & 0xff;
      raw[at + 1] = (rgb >> 8) & 0xff;
      raw[at + 2] = rgb & 0xff;
      raw[at + 3] = 0xff;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.writeUInt8(8, 8); // bits per channel
  header.writeUInt8(6, 9); // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

if (process.argv.length !== 5) fail('usage: write-png.js DRAWING.txt SIZE OUTPUT.png');
const size = Number(process.argv[3]);
if (!Number.isInteger(size) || size < 1) fail(`bad size ${process.argv[3]}`);
fs.writeFileSync(process.argv[4], png(parse(fs.readFileSync(process.argv[2], 'utf8')), size));
