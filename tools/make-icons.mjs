#!/usr/bin/env node
// Draws the browser build's app icons from the desktop package's icon
// (packaging/vantorel.svg) in headless chromium, into engine/web/page/icons/:
//   icon-192.png, icon-512.png   the icon as it is, its corners transparent
//   maskable-512.png             the same art on a full square of sky, inside the middle
//                                80% that every launcher's mask keeps
//   apple-touch-icon.png         180 px, full square (iOS rounds the corners itself)
// The PNGs are kept in the repository, like the sound clips; run this again after
// changing the SVG:  node tools/make-icons.mjs
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser } from '../tests/web/cdp.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const svg = readFileSync(join(root, 'packaging/vantorel.svg'), 'utf8');
const out = join(root, 'engine/web/page/icons');
mkdirSync(out, { recursive: true });
const dataUrl = (text) => `data:image/svg+xml;base64,${Buffer.from(text).toString('base64')}`;
// The full-square variant: sky and ground out to the edges, and the aircraft and the name
// scaled by `art` around the middle.
function square(art) {
  const body = svg.replace(/<rect x="8" y="8"[^>]*\/>/, '<rect width="256" height="256" fill="url(#sky)"/>')
    .replace(/<path d="M8 188[^"]*"/, '<path d="M0 186 Q128 166 256 186 L256 256 L0 256 Z"');
  const open = body.indexOf('<g transform'), close = body.lastIndexOf('</svg>');
  const inner = body.slice(open, close);
  return body.slice(0, open) + `<g transform="translate(128 128) scale(${art}) translate(-128 -128)">${inner}</g></svg>`;
}

// `full`: the full-square variant, its art scaled to `art`; else the icon as it is.
const icons = [
  { file: 'icon-192.png', size: 192, full: false, art: 1 },
  { file: 'icon-512.png', size: 512, full: false, art: 1 },
  { file: 'maskable-512.png', size: 512, full: true, art: 0.8 },
  { file: 'apple-touch-icon.png', size: 180, full: true, art: 0.92 },
];

const browser = await Browser.launch();
try {
  const page = await browser.newPage();
  await page.send('Page.enable');
  await page.send('Emulation.setDefaultBackgroundColorOverride', { color: { r: 0, g: 0, b: 0, a: 0 } });
  for (const icon of icons) {
    const s = icon.size;
    const src = dataUrl(icon.full ? square(icon.art) : svg);
    const html = `<html><body style="margin:0;background:transparent">
      <img src="${src}" style="position:absolute;left:0;top:0;width:${s}px;height:${s}px"></body></html>`;
    await page.send('Emulation.setDeviceMetricsOverride', { width: s, height: s, deviceScaleFactor: 1, mobile: false });
    await page.send('Page.navigate', { url: `data:text/html;base64,${Buffer.from(html).toString('base64')}` });
    await page.waitFor('document.images.length && document.images[0].complete', { what: 'the icon to load' });
    const { data } = await page.send('Page.captureScreenshot', {
      format: 'png',
      clip: { x: 0, y: 0, width: s, height: s, scale: 1 },
    });
    writeFileSync(join(out, icon.file), Buffer.from(data, 'base64'));
    console.log(`make-icons: ${icon.file}`);
  }
} finally {
  await browser.close();
}
