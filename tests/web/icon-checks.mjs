// The hosted page's icons: the sizes the manifest and the page give, the
// tiles opaque, the maskable drawing inside the safe zone. Checks of the
// hosted suite (see checks.mjs).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { hostedContext, load } from './page-actions.mjs';
import { SUB_PATH, serveFolder } from './static-host.mjs';

// In the page: what each icon of the manifest and of the page's links is.
// An icon to use as it is has transparent corners; a tile (the maskable
// icon, the iPhone's) is opaque, and outside the circle of 40 % of its size
// that every mask keeps, it is the manifest's background colour only.
// (The page's policy lets it fetch nothing, so the test hands it the
// manifest.)
async function iconsSeen(manifest) {
  const manifestUrl = document.querySelector('link[rel=manifest]').href;
  const background = manifest.background_color.match(/[0-9a-f]{2}/g).map((hex) => parseInt(hex, 16));
  const describe = async (href, purpose, sizes) => {
    const name = new URL(href).pathname.split('/').pop();
    if (name.endsWith('.svg')) return `${name} ${purpose} ${sizes}`;
    const image = new Image();
    image.src = href;
    await image.decode();
    const size = image.naturalWidth;
    const canvas = new OffscreenCanvas(size, image.naturalHeight);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, size, image.naturalHeight).data;
    let said = `${name} ${purpose} ${size}x${image.naturalHeight}`;
    if (sizes !== undefined && sizes !== `${size}x${image.naturalHeight}`) said += ` (said ${sizes})`;
    if (purpose === 'icon') return said;
    const alpha = (x, y) => data[(y * size + x) * 4 + 3];
    if (purpose === 'any') {
      const last = size - 1;
      const clear = [alpha(0, 0), alpha(last, 0), alpha(0, last), alpha(last, last)].every((a) => a === 0);
      return `${said} corners ${clear ? 'transparent' : 'not transparent'}`;
    }
    let opaque = true;
    let outside = 0;
    let inside = 0;
    for (let y = 0; y < size; ++y) {
      for (let x = 0; x < size; ++x) {
        const at = (y * size + x) * 4;
        opaque &&= data[at + 3] === 255;
        const paper = background.every((value, channel) => data[at + channel] === value);
        if (Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > 0.4 * size) outside += !paper;
        else inside += !paper;
      }
    }
    return `${said} ${opaque ? 'opaque' : 'not opaque'}, drawn ${
      outside === 0 && inside > 0 ? 'only within 40 %' : `${outside} px outside 40 %, ${inside} px inside`}`;
  };
  const seen = [];
  for (const icon of manifest.icons) {
    seen.push(await describe(new URL(icon.src, manifestUrl).href, icon.purpose, icon.sizes));
  }
  const touch = document.querySelector('link[rel=apple-touch-icon]');
  seen.push(await describe(touch.href, 'apple-touch-icon', '180x180'));
  for (const link of document.querySelectorAll('link[rel=icon]')) {
    seen.push(await describe(link.href, 'icon', link.sizes.value || 'any'));
  }
  return seen;
}

export function iconChecks(ctx) {
  const { hosted, checks, check } = hostedContext(ctx);

  check(`served from ${SUB_PATH}: its icons of the sizes given, the tiles opaque, the maskable drawing inside the safe zone`, async (tab) => {
    const host = await serveFolder(hosted, SUB_PATH);
    try {
      await load(tab, host.url);
      const manifest = JSON.parse(fs.readFileSync(path.join(hosted, 'manifest.webmanifest'), 'utf8'));
      assert.deepEqual(await tab.eval(iconsSeen, manifest), [
        'icon-192.png any 192x192 corners transparent',
        'icon-512.png any 512x512 corners transparent',
        'icon-maskable-512.png maskable 512x512 opaque, drawn only within 40 %',
        'apple-touch-icon.png apple-touch-icon 180x180 opaque, drawn only within 40 %',
        'icon.svg icon any',
        'icon-192.png icon 192x192',
      ]);
    } finally {
      await host.stop();
    }
  });

  return checks;
}
