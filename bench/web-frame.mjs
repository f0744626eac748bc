#!/usr/bin/env node
// The browser frame measured against its floor: an empty WebGL 2 page of the same size, in
// the same headless chromium (WebGL 2 on SwiftShader), one after the other in one run. For
// each page folder given it opens the menu and then mission 1 in flight (throttle at 0.8,
// stick held) at the phone size the browser test uses, and prints the time between frames,
// the work of a frame on the main thread (ours), and the WebGL calls a frame that read state
// back (getParameter, isEnabled, getError, ...). Several folders compare builds side by
// side, e.g. the page of an older commit against today's.
//
//   node bench/web-frame.mjs [--rounds N] PAGE_DIR [PAGE_DIR ...]
//
// Measures only; nothing is asserted.
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Browser } from '../tests/web/cdp.mjs';
import { COUNT_GL_READS, EMPTY_WEBGL2 } from '../tests/web/page-probes.mjs';
import { serve } from '../tools/web-serve.mjs';

const dirs = [];
let rounds = 2;
for (let i = 2; i < process.argv.length; i++) {
  if (process.argv[i] === '--rounds') rounds = Number(process.argv[++i]);
  else dirs.push(resolve(process.argv[i]));
}
if (!dirs.length || !dirs.every((d) => existsSync(join(d, 'vantorel.wasm')))) {
  console.error('usage: node bench/web-frame.mjs [--rounds N] PAGE_DIR [PAGE_DIR ...] (each with vantorel.wasm)');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const browser = await Browser.launch({});
const page = await browser.newPage();
await page.send('Runtime.enable');
await page.send('Page.enable');
await page.send('Emulation.setDeviceMetricsOverride', {
  width: 854,
  height: 480,
  deviceScaleFactor: 1.5,
  mobile: true,
  screenOrientation: { type: 'landscapePrimary', angle: 90 },
});
await page.send('Page.addScriptToEvaluateOnNewDocument', { source: COUNT_GL_READS });

async function emptyPage() {
  await page.send('Page.navigate', { url: 'data:text/html,' + encodeURIComponent(EMPTY_WEBGL2) });
  await page.waitFor('window.emptyStats && emptyStats().frames >= 200', { timeoutMs: 30000 });
  return { frameGapMs: (await page.eval('emptyStats()')).frameGapMs };
}

// The mean over 120 frames the game reports, after the scene has settled.
async function measure(settle) {
  await page.eval(`vantorelTest.run(${JSON.stringify(settle)})`);
  await sleep(2000);
  const r0 = await page.eval('vantorelGlReads.total');
  const f0 = (await page.eval('vantorelTest.stats()')).frames;
  await page.waitFor(`vantorelTest.stats().frames >= ${f0 + 120}`, { timeoutMs: 60000 });
  const st = await page.eval('vantorelTest.stats()');
  const reads = (await page.eval('vantorelGlReads.total')) - r0;
  return { frameGapMs: st.frameGapMs, workMs: st.workMs, glReadsPerFrame: reads / (st.frames - f0) };
}

async function game(dir) {
  const srv = await serve({ dir, quiet: true });
  try {
    await page.send('Page.navigate', { url: srv.url });
    await page.waitFor('window.vantorelTest && vantorelTest.ready', { timeoutMs: 90000 });
    // No consent form or app-open ad over the measured frames.
    await page.eval(`vantorelTest.run("pref set ads_consent_status 3\\nscene Menu\\nwait 6\\nads close\\n")`);
    const menu = await measure('ads close\n');
    const flight = await measure('scene Level1\nwait 3\nslider Throttle 0.8\naxis Vertical 0.2\n');
    return { menu, flight };
  } finally {
    srv.server.close();
  }
}

const f = (x) => x.toFixed(2).padStart(7);
const rows = [];
for (let r = 1; r <= rounds; r++) {
  const empty = await emptyPage();
  rows.push({ round: r, what: 'empty WebGL 2 page', gap: empty.frameGapMs });
  for (const dir of dirs) {
    const g = await game(dir);
    for (const [what, m] of Object.entries(g))
      rows.push({ round: r, what: `${dir} ${what}`, gap: m.frameGapMs, work: m.workMs, reads: m.glReadsPerFrame, floor: empty.frameGapMs });
  }
}
console.log('round  frame gap ms  ÷ empty  work ms  GL reads/frame  page');
for (const x of rows)
  console.log(
    `${String(x.round).padStart(5)}  ${f(x.gap)}       ${x.floor ? (x.gap / x.floor).toFixed(3) : '  -  '}  ${x.work !== undefined ? f(x.work) : '      -'}  ${x.reads !== undefined ? x.reads.toFixed(1).padStart(14) : '             -'}  ${x.what}`,
  );
await browser.close();
process.exit(0);
