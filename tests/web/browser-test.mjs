#!/usr/bin/env node
// The browser build played in Debian's chromium, headless, as a phone would: it opens the
// page, taps PLAY and mission 1 with touch events, flies with the stick and the throttle
// held by two fingers at once, checks that the aircraft answers (through the page's test
// hook), puts three fingers on the stick, the throttle and a button and lifts them in
// every order, loses the WebGL context mid-flight and gets it back, takes screenshots,
// reloads and finds the saved progress, opens a second tab of the game (it reads the
// store, never writes, and takes over when the first closes), measures every control's
// touch box on a 640x360 phone (44 CSS pixels at least), and plays a scenario
// script inside the page. Prints what it measured: the download as served, the time to
// the first frame and the frame time.
//
//   node tests/web/browser-test.mjs [--build build/web] [--shots DIR] [--script NAME.vtest]
//
// Exits 0 when every check held, 1 with the failed step named, 2 when it could not run.
import { mkdirSync, writeFileSync, existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser } from './cdp.mjs';
import { COUNT_GL_READS, EMPTY_WEBGL2 } from './page-probes.mjs';
import { serve } from '../../tools/web-serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const opts = { build: join(root, 'build/web'), shots: '', script: 'level1_landing.vtest' };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i], v = process.argv[i + 1];
  if (a === '--build') (opts.build = resolve(v)), i++;
  else if (a === '--shots') (opts.shots = resolve(v)), i++;
  else if (a === '--script') (opts.script = v), i++;
  else {
    console.error(`browser-test: unknown option ${a}`);
    process.exit(2);
  }
}
const pageDir = join(opts.build, 'page');
if (!existsSync(join(pageDir, 'vantorel.wasm'))) {
  console.error(`browser-test: no page in ${pageDir}; build the web preset first`);
  process.exit(2);
}

// The phone: a landscape screen of 854x480 CSS pixels at 1.5 device pixels each.
const VIEW = { width: 854, height: 480, scale: 1.5 };
const figures = {};
let passed = 0;
let step = 'start';
const log = (s) => console.log(`browser-test: ${s}`);
function check(ok, what) {
  if (!ok) throw new Error(what);
  passed++;
}

let browser, page, server;
const chromiumLog = [];
async function main() {
  const srv = await serve({ dir: pageDir, mounts: { '/scenarios': join(root, 'tests/scenarios') }, quiet: true });
  server = srv.server;
  browser = await Browser.launch({ log: (s) => chromiumLog.push(s) });
  const phonePage = async (options) => {
    const p = await browser.newPage(options);
    await p.send('Runtime.enable');
    await p.send('Page.enable');
    await p.send('Emulation.setDeviceMetricsOverride', {
      width: VIEW.width,
      height: VIEW.height,
      deviceScaleFactor: VIEW.scale,
      mobile: true,
      screenOrientation: { type: 'landscapePrimary', angle: 90 },
    });
    await p.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await p.send('Page.addScriptToEvaluateOnNewDocument', { source: COUNT_GL_READS });
    return p;
  };
  page = await phonePage();

  const hook = (expr) => page.eval(`vantorelTest.${expr}`);
  const run = async (lines) => hook(`run(${JSON.stringify(lines)})`);
  // One value from the runner's "print TARGET" line.
  const value = async (target) => {
    const out = await run(`print ${target}\n`);
    const line = out.split('\n').find((l) => l.startsWith(target + ' = '));
    if (!line) throw new Error(`no value for ${target}: ${out.trim()}`);
    return line.slice(target.length + 3);
  };
  const number = async (target) => Number(await value(target));
  const vector = async (target) => (await value(target)).split(/\s+/).map(Number);
  const frames = async () => (await hook('stats()')).frames;
  const waitFrames = async (n, what = `${n} frames`) => {
    const f0 = await frames();
    await page.waitFor(`vantorelTest.stats().frames >= ${f0 + n}`, { timeoutMs: 30000, what });
  };
  const waitValue = (target, expected, timeoutMs = 30000) =>
    page.waitFor(`(vantorelTest.run(${JSON.stringify(`print ${target}\n`)}).match(/ = (.*)\\n/) || [])[1] === ${JSON.stringify(expected)}`, {
      timeoutMs,
      what: `${target} to be ${expected}`,
    });
  // The centre of a UI object in page pixels, once it is shown.
  const centre = async (name, fx = 0.5, fy = 0.5) => {
    await page.waitFor(`(vantorelTest.rect(${JSON.stringify(name)}) || {}).shown`, { timeoutMs: 30000, what: `${name} to be shown` });
    // Screens slide in: the rectangle has to stay put for a few frames first.
    let r = await hook(`rect(${JSON.stringify(name)})`);
    const end = Date.now() + 15000;
    for (let still = 0; still < 3; ) {
      await waitFrames(2, `${name} to settle`);
      const q = await hook(`rect(${JSON.stringify(name)})`);
      still = q && JSON.stringify(q) === JSON.stringify(r) ? still + 1 : 0;
      r = q;
      if (Date.now() > end) throw new Error(`${name} kept moving`);
    }
    const c = await hook('canvasRect()');
    return { x: c.x + r.x + r.w * fx, y: c.y + r.y + r.h * fy };
  };
  // A tap: a finger down, held for a few frames, lifted.
  const tap = async (name) => {
    const p = await centre(name);
    await page.touch('touchStart', [{ ...p, id: 1 }]);
    await waitFrames(3, `the frames of a tap on ${name}`);
    await page.touch('touchEnd', []);
    await waitFrames(2, `the frames after a tap on ${name}`);
  };
  // Ads come on their own time (the consent form on a fresh store, the app-open ad, an
  // interstitial after a 3-second ad break): each is answered by its buttons, as a player
  // would, until none has shown for `quietFrames` frames.
  const clearAds = async (quietFrames = 40, timeoutMs = 90000) => {
    const end = Date.now() + timeoutMs;
    let quiet = 0;
    while (quiet < quietFrames) {
      if (Date.now() > end) throw new Error('the ads did not stop coming');
      const out = await run('print shown AdConsentForm\nprint shown AdFullScreen\nprint shown adBreakCanvs\n');
      if (out.includes('shown AdConsentForm = true')) {
        await tap('AdConsentYes');
        quiet = 0;
      } else if (out.includes('shown AdFullScreen = true')) {
        await tap('AdClose');
        quiet = 0;
      } else if (out.includes('shown adBreakCanvs = true')) {
        await waitFrames(5);
        quiet = 0;
      } else {
        await waitFrames(5);
        quiet += 5;
      }
    }
  };
  // Nothing runs behind an ad (the splash waits under the app-open ad, a mission's load
  // under the interstitial before it): the ads are answered until the scene comes.
  const untilScene = async (name, timeoutMs = 90000) => {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const out = await run('print scene\nprint shown AdConsentForm\nprint shown AdFullScreen\n');
      if (out.includes(`scene = "${name}"`)) return;
      if (Date.now() > end) throw new Error(`timed out waiting for scene to be "${name}"`);
      if (out.includes('shown AdConsentForm = true')) await tap('AdConsentYes');
      else if (out.includes('shown AdFullScreen = true')) await tap('AdClose');
      else await waitFrames(5);
    }
  };
  // Driver state reads per frame over `n` frames, with the names of what was read.
  const readsOver = async (n, what) => {
    const r0 = await page.eval('JSON.stringify(vantorelGlReads)').then(JSON.parse);
    await waitFrames(n, what);
    const r1 = await page.eval('JSON.stringify(vantorelGlReads)').then(JSON.parse);
    const names = Object.keys(r1.byName).filter((k) => r1.byName[k] !== (r0.byName[k] || 0));
    return { perFrame: (r1.total - r0.total) / n, names: names.map((k) => `${k} x${r1.byName[k] - (r0.byName[k] || 0)}`) };
  };
  // From the menu into mission 1's flight, as a player taps it, the ads answered on the way.
  const startMission1 = async () => {
    await tap('play');
    await tap('select_to_level');
    if ((await value('shown level1_Button')) === 'true') await tap('level1_Button');
    await tap('start');
    await untilScene('Level1');
    await clearAds();
    await waitValue('shown gamePlay', 'true', 30000);
  };
  const shot = async (name) => {
    if (!opts.shots) return;
    mkdirSync(opts.shots, { recursive: true });
    const file = join(opts.shots, name);
    writeFileSync(file, await page.screenshot());
    log(`screenshot ${file}`);
  };
  const open = async (url, what) => {
    srv.stats.bytesSent = 0;
    srv.stats.files = {};
    const t0 = Date.now();
    await page.send('Page.navigate', { url });
    await page.waitFor('window.vantorelTest && (vantorelTest.ready || vantorelTest.errors.length)', { timeoutMs: 90000, what });
    const errors = await page.eval('vantorelTest.errors');
    if (errors.length) throw new Error(`the page failed: ${errors.join('; ')}`);
    return Date.now() - t0;
  };

  // ---- the page opens and draws ----------------------------------------------------------
  step = 'open the page';
  const openMs = await open(srv.url, 'the first frame');
  figures.openToFirstFrameMs = openMs;
  figures.download = { ...srv.stats.files };
  figures.downloadBytes = Object.values(srv.stats.files).reduce((a, f) => a + f.sent, 0);
  figures.unpackedBytes = Object.values(srv.stats.files).reduce((a, f) => a + f.size, 0);
  figures.pageFirstFrameMs = await page.eval('vantorelTest.firstFrameAt');
  let st = await hook('stats()');
  figures.mainToFirstFrameMs = st.firstFrameMs;
  figures.gl = st.gl;
  check(st.width === Math.round(VIEW.width * VIEW.scale) && st.height === Math.round(VIEW.height * VIEW.scale),
    `the canvas draws at device pixels (${st.width}x${st.height})`);

  // ---- the menu, by touch ----------------------------------------------------------------
  step = 'reach the menu';
  await untilScene('Menu');
  await clearAds();
  await shot('menu.png');
  const energyAtMenu = await number('pref health_Index');

  step = 'start mission 1 by touch';
  await tap('play');
  // The first tap asked for full screen (and the landscape lock, where there is one).
  await page.waitFor('!!document.fullscreenElement', { timeoutMs: 5000, what: 'full screen after the first tap' });
  check(true, 'full screen after the first tap');
  await tap('select_to_level');
  await shot('levels.png');
  // Mission 1 is chosen already on a fresh store (its tile lit); otherwise choose it.
  if ((await value('shown level1_Button')) === 'true') await tap('level1_Button');
  await tap('start');
  await untilScene('Level1');
  await clearAds();
  await waitValue('shown gamePlay', 'true', 30000);
  // A mission takes an energy bar, written to the save folder.
  const energyInMission = await number('pref health_Index');
  check(energyInMission === energyAtMenu - 1, `mission 1 took one energy bar (${energyAtMenu} -> ${energyInMission})`);

  // ---- fly: stick and throttle held at once by two fingers ---------------------------------
  step = 'fly with the stick and the throttle';
  const speed0 = await number('HeliController.speed');
  const pitch0 = (await vector('HeliController.rot'))[0];
  const stick = await centre('joyStick');
  const thrTop = await centre('Throttle', 0.5, 0.1);
  const thrBottom = await centre('Throttle', 0.5, 0.98);
  await page.touch('touchStart', [{ ...stick, id: 11 }]);
  await waitFrames(2);
  await page.touch('touchStart', [{ ...stick, id: 11 }, { ...thrTop, id: 12 }]);
  await waitFrames(2);
  // Stick pulled back (down the screen), throttle dragged to idle.
  const stickBack = { x: stick.x, y: stick.y + 60 };
  for (let i = 1; i <= 6; i++) {
    const f = i / 6;
    await page.touch('touchMove', [
      { x: stick.x, y: stick.y + 60 * f, id: 11 },
      { x: thrTop.x, y: thrTop.y + (thrBottom.y - thrTop.y) * f, id: 12 },
    ]);
    await waitFrames(1);
  }
  await page.touch('touchMove', [{ ...stickBack, id: 11 }, { ...thrBottom, id: 12 }]);
  await waitFrames(30, 'frames with both fingers held');
  const flightReads = await readsOver(60, 'frames with both fingers held');
  check(flightReads.perFrame === 0, `no GL state read back in flight (${flightReads.perFrame} a frame: ${flightReads.names.join(', ')})`);
  const speed1 = await number('HeliController.speed');
  const pitch1 = (await vector('HeliController.rot'))[0];
  await shot('flight.png');
  st = await hook('stats()');
  figures.flightFrame = { workMs: st.workMs, worstWorkMs: st.worstWorkMs, frameGapMs: st.frameGapMs, glReadsPerFrame: flightReads.perFrame };
  await page.touch('touchEnd', []);
  await waitFrames(2);
  log(`speed ${speed0.toFixed(3)} -> ${speed1.toFixed(3)}, pitch ${pitch0.toFixed(2)} -> ${pitch1.toFixed(2)}`);
  check(speed1 < speed0 - 0.03, `the throttle at idle slows the aircraft (speed ${speed0} -> ${speed1})`);
  check(Math.abs(pitch1 - pitch0) > 1, `the stick pitches the aircraft (pitch ${pitch0} -> ${pitch1} degrees)`);

  // ---- three fingers put down and lifted in every order --------------------------------------
  // The stick, the throttle and the boost button, each under a finger of its own: every
  // lifted finger lets go of the control it went down on, and of nothing else. The mission
  // stands still meanwhile (time scale 0) so the pushed stick flies it nowhere. A finger is
  // lifted with a touchEnd naming it: a touchMove that leaves a finger out makes Chromium
  // lift its first finger instead, whichever was left out.
  step = 'three fingers let go in every order';
  await run('set timescale 0\n');
  const controls = ['joyStick', 'Throttle', 'boostButton'];
  const fingerAt = [
    { x: stick.x + 25, y: stick.y - 25 },
    await centre('Throttle', 0.5, 0.6),
    await centre('boostButton'),
  ];
  const controlState = async () => {
    const out = await run('print position knob\nprint position joyStick\nprint HeliController.isBoost\n');
    const v = (name) => out.split('\n').find((l) => l.startsWith(name + ' = ')).slice(name.length + 3);
    const held = await page.eval(`${JSON.stringify(controls)}.map((n) => vantorelTest.holds(n))`);
    return { held, knobCentred: v('position knob') === v('position joyStick'), boost: v('HeliController.isBoost') };
  };
  const perms = [[0, 1, 2], [0, 2, 1], [1, 0, 2], [1, 2, 0], [2, 0, 1], [2, 1, 0]];
  let fingerId = 100, orders = 0;
  for (const down of perms)
    for (const up of perms) {
      const order = `down ${down.map((c) => controls[c]).join(' ')}, up ${up.map((c) => controls[c]).join(' ')}`;
      const ids = [];
      const held = [];
      for (const c of down) {
        ids[c] = fingerId++;
        held.push({ ...fingerAt[c], id: ids[c] });
        await page.touch('touchStart', held);
        await waitFrames(2);
      }
      let now = await controlState();
      check(now.held.every((h) => h) && !now.knobCentred, `${order}: every control held by its finger (${JSON.stringify(now)})`);
      const lifted = [false, false, false];
      // Every third order ends with the last two fingers cancelled at once, as a phone does
      // when the system takes the touches (a notification pulled down).
      const cancelLastTwo = orders % 3 === 2;
      for (const [k, c] of up.entries()) {
        const boostBefore = now.boost;
        if (cancelLastTwo && k === 1) {
          await page.touch('touchCancel', []);
          lifted[up[1]] = lifted[up[2]] = true;
        } else if (!(cancelLastTwo && k === 2)) {
          await page.touch('touchEnd', [{ ...fingerAt[c], id: ids[c] }]);
          lifted[c] = true;
        } else continue;
        await waitFrames(2);
        now = await controlState();
        const want = lifted.map((l) => !l);
        check(JSON.stringify(now.held) === JSON.stringify(want),
          `${order}: after lifting ${controls[c]} the controls held are ${JSON.stringify(now.held)}, not ${JSON.stringify(want)}`);
        check(now.knobCentred === lifted[0], `${order}: the stick's knob ${lifted[0] ? 'springs back' : 'stays'} after ${controls[c]} lifts`);
        const boostLifted = c === 2 || (cancelLastTwo && k === 1 && up.slice(1).includes(2));
        const clicked = boostLifted && !(cancelLastTwo && k === 1);
        check((now.boost !== boostBefore) === clicked, `${order}: boost ${clicked ? 'toggles as its finger lifts' : 'stays'} (${boostBefore} -> ${now.boost})`);
      }
      orders++;
    }
  check(orders === 36, 'every order of three fingers');
  if ((await value('HeliController.isBoost')) === 'true') await tap('boostButton');
  await run('set timescale 1\n');

  // ---- leaving the page pauses; so does the back gesture and turning the phone upright ----
  // Coming back to the foreground may bring an app-open ad over the pause screen, at its
  // own time: it is closed first, and RESUME tapped again if the ad came between.
  const resume = async () => {
    for (let attempt = 1; ; attempt++) {
      await clearAds(10);
      await tap('onResumeClick');
      try {
        await waitValue('shown pauseDialogue', 'false', 4000);
        break;
      } catch (e) {
        const state = await run('print Game_Manager.isPause\nprint timescale\nprint shown AdFullScreen\n');
        if (attempt < 3 && state.includes('shown AdFullScreen = true')) continue;
        throw new Error(`${e.message}; ${state.replace(/\n/g, ' | ')}`);
      }
    }
    check((await value('timescale')) !== '0', 'RESUME lets the mission go on');
  };
  const paused = async (what) => {
    await waitValue('shown pauseDialogue', 'true', 10000);
    check((await value('timescale')) === '0', `${what} paused the mission`);
  };
  // ---- a lost WebGL context comes back to the same flight ------------------------------------
  // Phones take the context from a page in the background. The mission pauses; when the
  // context comes back every program, mesh, texture and font is made again, the paused
  // flight is drawn as it was left, and RESUME flies on from there.
  step = 'a lost WebGL context comes back';
  // The picture drawn by the game's frame, read right after it as a grid of mean colours
  // (empty while the context is lost: there is no drawing buffer).
  const picture = () => page.eval(`new Promise((ok) => requestAnimationFrame(() => {
    const gl = Module.canvas.getContext('webgl2');
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight, px = new Uint8Array(w * h * 4);
    if (!w || !h) return ok([]);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    const cells = [], gx = 32, gy = 18;
    for (let cy = 0; cy < gy; cy++)
      for (let cx = 0; cx < gx; cx++) {
        let r = 0, g = 0, b = 0, n = 0;
        for (let y = Math.floor(cy * h / gy); y < Math.floor((cy + 1) * h / gy); y += 3)
          for (let x = Math.floor(cx * w / gx); x < Math.floor((cx + 1) * w / gx); x += 3, n++) {
            const i = (y * w + x) * 4;
            r += px[i]; g += px[i + 1]; b += px[i + 2];
          }
        cells.push([r / n, g / n, b / n]);
      }
    ok(cells);
  }))`);
  const pictureDiff = (a, b) => a.reduce((s, c, i) => s + Math.abs(c[0] - b[i][0]) + Math.abs(c[1] - b[i][1]) + Math.abs(c[2] - b[i][2]), 0) / (3 * a.length);
  const contrast = (a) => {
    const l = a.map((c) => (c[0] + c[1] + c[2]) / 3), m = l.reduce((s, v) => s + v, 0) / l.length;
    return Math.sqrt(l.reduce((s, v) => s + (v - m) * (v - m), 0) / l.length);
  };
  const flightNow = () => run('print scene\nprint position Aircraft0\nprint HeliController.speed\nprint pref health_Index\n');
  const lose = () => page.eval("(window.__loseGl = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context')).loseContext()");
  const restore = async (n) => {
    await page.eval('__loseGl.restoreContext()');
    await page.waitFor(`vantorelTest.log.filter((l) => l.includes('WebGL context came back')).length >= ${n}`, { timeoutMs: 10000, what: 'the context to come back' });
    await waitFrames(5, 'frames after the context came back');
    const errors = await page.eval('vantorelTest.errors');
    check(errors.length === 0, `no errors on the way back (${errors.join('; ')})`);
  };
  // Paused first (the back gesture), the picture drawn before the loss and after the
  // context came back are the same picture.
  await page.eval('history.back()');
  await paused('the back gesture');
  await waitFrames(40, 'the pause screen to settle');
  const before = await picture();
  await lose();
  await waitFrames(5, 'frames while the context is away');
  check((await picture()).length === 0, 'nothing is drawn while the context is lost');
  await restore(1);
  const after = await picture();
  figures.contextRestore = { pictureDiff: +pictureDiff(before, after).toFixed(2), contrastBefore: +contrast(before).toFixed(1), contrastAfter: +contrast(after).toFixed(1) };
  check(contrast(before) > 10 && pictureDiff(before, after) < 6,
    `the paused flight is drawn again as it was (${JSON.stringify(figures.contextRestore)})`);
  await resume();
  // Mid-flight: the loss itself pauses the mission, and the flight comes back where it was.
  await waitFrames(20, 'frames of flight');
  await lose();
  await paused('losing the WebGL context');
  const flightAtPause = await flightNow();
  await waitFrames(10, 'frames while the context is away');
  await restore(2);
  check((await flightNow()) === flightAtPause, `the same flight, still paused where it was (${flightAtPause.replace(/\n/g, ' | ')})`);
  check((await value('shown pauseDialogue')) === 'true', 'the pause screen is up over it');
  await shot('context-restored.png');
  const posAtPause = await vector('position Aircraft0');
  await resume();
  await waitFrames(30, 'frames of flight after the context came back');
  const posAfter = await vector('position Aircraft0');
  check(Math.hypot(...posAfter.map((v, i) => v - posAtPause[i])) > 0.5, `the flight goes on from the pause (${posAtPause} -> ${posAfter})`);

  step = 'pagehide pauses';
  await page.eval("window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }))");
  await paused('pagehide');
  await page.eval("window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }))");
  await resume();

  step = 'back gesture pauses';
  await page.eval('history.back()');
  await paused('the back gesture');
  await shot('paused.png');
  await resume();

  step = 'portrait shows the turn card and pauses';
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: VIEW.height, height: VIEW.width, deviceScaleFactor: VIEW.scale, mobile: true,
    screenOrientation: { type: 'portraitPrimary', angle: 0 },
  });
  await page.waitFor("getComputedStyle(document.getElementById('turn')).display === 'flex'", {
    timeoutMs: 10000, what: 'the "turn your phone" card',
  });
  await paused('turning the phone upright');
  await shot('portrait.png');
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: VIEW.width, height: VIEW.height, deviceScaleFactor: VIEW.scale, mobile: true,
    screenOrientation: { type: 'landscapePrimary', angle: 90 },
  });
  await page.waitFor("getComputedStyle(document.getElementById('turn')).display === 'none'", {
    timeoutMs: 10000, what: 'the card to go in landscape',
  });
  await waitFrames(3);
  st = await hook('stats()');
  check(st.width === Math.round(VIEW.width * VIEW.scale), `the canvas follows the turn back (${st.width}x${st.height})`);

  // ---- saved progress survives a reload ------------------------------------------------------
  step = 'progress survives a reload';
  await run('pref set p_Cash 4321\n');
  const t0 = Date.now();
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the save folder to reach IndexedDB' });
  figures.saveToIndexedDbMs = Date.now() - t0;
  await open(srv.url, 'the first frame after the reload');
  check((await number('pref p_Cash')) === 4321, 'the cash written before the reload is read back');
  check((await number('pref health_Index')) === energyInMission, 'the energy spent before the reload is still spent');
  // Harder: a change and at once the page reloaded, or the tab closed, with no frame between.
  await run('pref set p_Cash 4322\n');
  await open(srv.url, 'the first frame after a reload at once');
  check((await number('pref p_Cash')) === 4322, 'a change followed at once by a reload is kept');
  await run('pref set p_Cash 4323\n');
  await browser.send('Target.closeTarget', { targetId: page.targetId });
  page = await phonePage();
  await open(srv.url, 'the first frame in a new tab');
  check((await number('pref p_Cash')) === 4323, 'a change followed at once by closing the tab is kept');
  // The copy a closing tab keeps in localStorage, left from a write that landed after all,
  // never wins over what IndexedDB holds since.
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the save folder to reach IndexedDB' });
  await page.eval('Module.vantorelSave.mirror()');
  const oldCopy = await page.eval("localStorage.getItem('vantorel-save-mirror')");
  check(!!oldCopy, 'a copy is kept as at closing');
  await run('pref set p_Cash 4324\n');
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the save folder to reach IndexedDB' });
  await page.eval(`localStorage.setItem('vantorel-save-mirror', ${JSON.stringify(oldCopy)})`);
  await open(srv.url, 'the first frame with an older copy in localStorage');
  check((await number('pref p_Cash')) === 4324, 'an older copy from closing does not undo the saved progress');
  check(await page.eval("localStorage.getItem('vantorel-save-mirror') === null"), 'the older copy is dropped');

  // IndexedDB refusing the writes (its quota used up): the player is told, as of a full
  // disk; play goes on, and the change lands once IndexedDB takes writes again.
  step = 'IndexedDB refuses the writes';
  await page.eval(`(() => {
    window.__put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () { throw new DOMException('the quota is used up', 'QuotaExceededError'); };
  })()`);
  await run('pref set p_Cash 4400\n');
  await waitValue('shown SaveNoticeStrip', 'true', 10000);
  const fullText = JSON.stringify("Progress can't be saved: the disk is full");
  check((await value('text SaveNoticeText')) === fullText, `the refusal is told: ${await value('text SaveNoticeText')}`);
  check((await number('pref p_Cash')) === 4400, 'play goes on with the change');
  await page.eval('IDBObjectStore.prototype.put = window.__put');
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the refused write to land' });
  await waitValue('shown SaveNoticeStrip', 'false', 10000);
  await open(srv.url, 'the first frame after IndexedDB took the write');
  check((await number('pref p_Cash')) === 4400, 'the change refused at first is saved once IndexedDB takes it');

  // ---- a record of the save folder that IndexedDB holds but the folder cannot take back ----
  // The save file's record with contents of a type no file has, and the lock's without a
  // mode, next to the good ones: the game finds the save file damaged and goes back to its
  // last good copy, saying so, as it does with a damaged file on the desktop; nothing it
  // writes later deletes or overwrites what could not be read (it is kept aside).
  step = 'a save folder record that cannot be read back';
  // The save folder's records as IndexedDB holds them, in a short form.
  const records = () => page.eval(`new Promise((ok) => {
    const r = indexedDB.open('/save');
    r.onerror = () => ok({ error: String(r.error) });
    r.onsuccess = () => {
      const db = r.result, out = {};
      const q = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      q.onsuccess = () => {
        const c = q.result;
        if (!c) return db.close(), ok(out);
        const v = c.value, k = v && v.keptAside;
        out[c.key] = k ? { aside: true, from: v.from, contents: k.contents, mode: k.mode }
          : { size: v.contents && v.contents.length, timestamp: +v.timestamp };
        c.continue();
      };
    };
  })`);
  // Change records in place: each name maps to a function of the record (null deletes it).
  const alter = (changes) => page.eval(`new Promise((ok, no) => {
    const r = indexedDB.open('/save');
    r.onerror = () => no(String(r.error));
    r.onsuccess = () => {
      const db = r.result, tx = db.transaction('FILE_DATA', 'readwrite'), s = tx.objectStore('FILE_DATA');
      const changes = { ${Object.entries(changes).map(([k, f]) => `${JSON.stringify(k)}: ${f}`).join(', ')} };
      Object.keys(changes).forEach((key) => {
        const q = s.get(key);
        q.onsuccess = () => s.put(changes[key](q.result), key);
      });
      tx.oncomplete = () => (db.close(), ok(true));
      tx.onabort = () => no(String(tx.error));
    };
  })`);
  // A scene load keeps the last good copy (6001); the file goes on to 6002.
  await run('pref set p_Cash 6001\nscene Menu\n');
  await waitFrames(5, 'frames after the scene load');
  await run('pref set p_Cash 6002\n');
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the save folder to reach IndexedDB' });
  let stored = await records();
  check(stored['/save/progress.db.backup'] && stored['/save/progress.db.lock'], `a last good copy and a lock are kept (${Object.keys(stored).join(', ')})`);
  await alter({
    '/save/progress.db': '(v) => ({ ...v, contents: 12345 })',
    '/save/progress.db.lock': '(v) => { const w = { ...v }; delete w.mode; return w; }',
  });
  await open(srv.url, 'the first frame with records that cannot be read back');
  await waitValue('shown SaveNoticeStrip', 'true', 10000);
  const restoredText = JSON.stringify('Saved progress was damaged: the last good copy was restored');
  check((await value('text SaveNoticeText')) === restoredText, `the damage is told: ${await value('text SaveNoticeText')}`);
  check((await number('pref p_Cash')) === 6001, 'the last good copy is restored');
  await run('pref set p_Cash 6003\nscene Menu\n');
  await waitFrames(5, 'frames after the scene load');
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the save folder to reach IndexedDB' });
  stored = await records();
  const aside = (from) => Object.keys(stored).filter((k) => stored[k].aside && stored[k].from === from);
  check(aside('/save/progress.db').length === 1 && stored[aside('/save/progress.db')[0]].contents === 12345,
    `the save file's record is kept aside as it was (${aside('/save/progress.db')})`);
  check(aside('/save/progress.db.lock').length === 1 && stored[aside('/save/progress.db.lock')[0]].mode === undefined,
    `the lock's record is kept aside as it was (${aside('/save/progress.db.lock')})`);
  check(Object.keys(stored).some((k) => /^\/save\/progress\.db\.damaged-\d+$/.test(k)), `the damaged file is kept as on the desktop (${Object.keys(stored).join(', ')})`);
  const setAside = Object.keys(stored).filter((k) => stored[k].aside).sort().join(', ');
  await open(srv.url, 'the first frame after saving past records set aside');
  check((await number('pref p_Cash')) === 6003, 'what was saved since is read back');
  check((await value('shown SaveNoticeStrip')) === 'false', 'and the damage is not told again');
  stored = await records();
  check(Object.keys(stored).filter((k) => stored[k].aside).sort().join(', ') === setAside, 'what was set aside is still there');

  // IndexedDB failing the whole read: the game starts from an empty store, says progress
  // can't be saved, and writes nothing over what IndexedDB holds.
  step = 'IndexedDB fails the read';
  const failOpen = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `(() => {
    const open = IDBFactory.prototype.open;
    let first = true;
    IDBFactory.prototype.open = function (name) {
      if (name === '/save' && first) {
        first = false;
        throw new DOMException('the database could not be opened', 'UnknownError');
      }
      return open.apply(this, arguments);
    };
  })()` });
  const beforeRead = JSON.stringify(await records());
  await open(srv.url, 'the first frame with IndexedDB failing the read');
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: failOpen.identifier });
  await waitValue('shown SaveNoticeStrip', 'true', 10000);
  const unreadText = JSON.stringify("Progress can't be saved: the save file can't be opened");
  check((await value('text SaveNoticeText')) === unreadText, `the failed read is told: ${await value('text SaveNoticeText')}`);
  await run('pref set p_Cash 7\nscene Menu\n');
  await waitFrames(30, 'frames of play on a store that is not saved');
  check(JSON.stringify(await records()) === beforeRead, 'nothing reaches IndexedDB');
  await open(srv.url, 'the first frame after the failed read');
  check((await number('pref p_Cash')) === 6003, 'the saved progress is all there at the next start');

  // ---- two tabs of the game on one device ------------------------------------------------------
  // The first tab writes the store; a second one reads it, says so as a second copy on the
  // desktop does, and never writes, however it plays. When the first closes, the second
  // reads the store as the first left it (a change made at the very moment of closing too)
  // and saves from its next scene on.
  step = 'two tabs: the second reads and never writes';
  // The save file as IndexedDB holds it: a hash of its bytes.
  const storedFile = () => page.eval(`new Promise((ok) => {
    const r = indexedDB.open('/save');
    r.onerror = () => ok('no database');
    r.onsuccess = () => {
      const db = r.result, q = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/progress.db');
      q.onsuccess = () => {
        const b = q.result && q.result.contents;
        let h = 2166136261;
        for (let i = 0; b && i < b.length; i++) h = Math.imul(h ^ b[i], 16777619) >>> 0;
        db.close();
        ok(b ? b.length + ':' + h : 'no file');
      };
      q.onerror = () => ok('unreadable');
    };
  })`);
  const noticeText = 'Progress can\'t be saved: another copy of the game is running';
  await run('pref set p_Cash 5000\n');
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the first tab to save' });
  const firstTab = page;
  const secondTab = await phonePage();
  page = secondTab;
  await open(srv.url, 'the first frame in a second tab');
  check((await page.eval('Module.vantorelSave.owner()')) === false, 'the second tab does not hold the store');
  await waitValue('shown SaveNoticeStrip', 'true', 10000);
  check((await value('text SaveNoticeText')) === JSON.stringify(noticeText), `the second tab says so: ${await value('text SaveNoticeText')}`);
  check((await number('pref p_Cash')) === 5000, 'the second tab reads what the first saved');
  await shot('second-tab.png');
  const storedBefore = await storedFile();
  await run('pref set p_Cash 1\npref set level_Unlocked 7\n');
  await waitFrames(30, 'frames of the second tab playing');
  check((await storedFile()) === storedBefore, 'nothing the second tab does reaches the store');
  check((await number('pref p_Cash')) === 1, 'the second tab plays on from memory');
  page = firstTab;
  check((await number('pref p_Cash')) === 5000, 'the first tab keeps its own values');
  // A change and the first tab closed at once, with no frame between.
  await run('pref set p_Cash 5002\n');
  await browser.send('Target.closeTarget', { targetId: firstTab.targetId });
  page = secondTab;
  step = 'two tabs: the second takes over when the first closes';
  await page.waitFor('Module.vantorelSave.owner()', { timeoutMs: 15000, what: 'the second tab to take the store' });
  check((await number('pref p_Cash')) === 1, 'the second tab goes on from memory until its next scene');
  await run('scene Menu\n');
  await waitFrames(5, 'frames of the menu in the tab that took over');
  check((await number('pref p_Cash')) === 5002, 'at its next scene it reads what the first tab left, the change at closing too');
  check((await number('pref level_Unlocked')) !== 7, 'what it did while reading was not saved, as it said');
  check((await value('shown SaveNoticeStrip')) === 'false', 'and the notice is gone');
  await run('pref set p_Cash 5003\n');
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the tab that took over to save' });
  check((await storedFile()) !== storedBefore, 'it writes the store now');
  await open(srv.url, 'the first frame after reloading the tab that took over');
  check((await number('pref p_Cash')) === 5003, 'what it saved is there after a reload');
  check((await page.eval('Module.vantorelSave.owner()')) === true, 'the only tab holds the store');

  // ---- a scenario script inside the page -----------------------------------------------------
  step = `play ${opts.script} inside the page`;
  await open(`${srv.url}?script=/scenarios/${encodeURIComponent(opts.script)}`, 'the script and the first frame');
  st = await hook('stats()');
  log(st.scriptOutput.trim().split('\n').slice(-1)[0]);
  check(st.scriptExit === 0, `${opts.script} passes in the page (exit ${st.scriptExit}):\n${st.scriptOutput}`);
  await shot('script-end.png');

  // ---- the frame time with nothing held, in the menu ------------------------------------------
  step = 'measure the menu frame';
  await open(srv.url, 'the first frame');
  log(`consent ${await value('pref ads_consent_status')}, form ${await value('shown AdConsentForm')}`);
  check((await number('pref p_Cash')) === 5003, 'the store is untouched by a script played in the page');
  await untilScene('Menu');
  await waitFrames(10, 'frames to measure');
  const menuReads = await readsOver(120, 'frames to measure');
  check(menuReads.perFrame === 0, `no GL state read back in the menu (${menuReads.perFrame} a frame: ${menuReads.names.join(', ')})`);
  st = await hook('stats()');
  figures.menuFrame = { workMs: st.workMs, worstWorkMs: st.worstWorkMs, frameGapMs: st.frameGapMs, glReadsPerFrame: menuReads.perFrame };


  // ---- the last flight kept, and watched from the menu ----------------------------------------
  // A short flight of mission 1 by touch, left by the back gesture and MENU: the menu offers
  // REPLAY LAST FLIGHT; the viewer plays it a drawn frame per animation frame (the page goes
  // on drawing) to the very state the flight ended in; the back gesture leaves it part way
  // for the menu, the player's store as it was; after a reload the flight is still offered.
  step = 'the last flight: flown';
  await startMission1();
  const stickAt = await centre('joyStick');
  const thrAt = await centre('Throttle', 0.5, 0.9);
  await page.touch('touchStart', [{ ...stickAt, id: 21 }, { ...thrAt, id: 22 }]);
  for (let i = 1; i <= 5; i++) {
    await page.touch('touchMove', [{ x: stickAt.x + 8 * i, y: stickAt.y - 6 * i, id: 21 }, { x: thrAt.x, y: thrAt.y - 12 * i, id: 22 }]);
    await waitFrames(2);
  }
  await waitFrames(40, 'frames of the flight to keep');
  await page.touch('touchEnd', []);
  await waitFrames(20, 'frames of the flight to keep');
  await page.eval('history.back()');
  await waitValue('shown pauseDialogue', 'true', 10000);
  await tap('onMenuClick');
  await untilScene('Menu');
  await clearAds();
  // Back from a mission the menu opens on the level selection; the control is on the main panel.
  await tap('levelToMenu');
  await tap('storeToMenu');
  await centre('ReplayLastFlight');
  const keptDigest = (await hook('viewer()')).kept;
  check(/^[0-9a-f]{16}$/.test(keptDigest), `the flight is kept, with its digest (${keptDigest})`);
  await shot('menu-replay-last-flight.png');
  const storeBefore = await run('print pref p_Cash\nprint pref health_Index\nprint pref level_Unlocked\n');

  step = 'the last flight: watched to its end';
  const viewerTap = async (label) => {
    const b = (await hook('viewer()')).buttons.find((k) => k.label === label);
    if (!b) throw new Error(`no ${label} button in the viewer`);
    const c = await hook('canvasRect()');
    const p = { x: c.x + b.x + b.w / 2, y: c.y + b.y + b.h / 2 };
    await page.touch('touchStart', [{ ...p, id: 31 }]);
    await waitFrames(2);
    await page.touch('touchEnd', []);
    await waitFrames(2);
  };
  await tap('ReplayLastFlight');
  await page.waitFor('vantorelTest.viewer().watching', { timeoutMs: 10000, what: 'the viewer' });
  await waitFrames(30, 'frames of the replay');
  const seen = await hook('viewer()');
  check(seen.frames > 0 && seen.speed === 1 && seen.buttons.length === 7, `the viewer plays the flight (${JSON.stringify(seen)})`);
  check(seen.buttons.every((b) => b.w >= 44 && b.h >= 44), 'the viewer\'s buttons are finger-sized');
  await shot('viewer.png');
  await viewerTap('4x');
  check((await hook('viewer()')).speed === 4, 'its 4x button plays faster');
  await page.waitFor('!vantorelTest.viewer().watching', { timeoutMs: 120000, what: 'the replay to end' });
  let watched = (await hook('viewer()')).watched;
  check(watched.result === 0 && watched.digest === keptDigest && watched.expected === keptDigest,
    `the replay ends in the state the flight ended in (${JSON.stringify(watched)}, kept ${keptDigest})`);
  await waitFrames(5, 'frames of the menu after the replay');
  check((await value('scene')) === '"Menu"' && (await value('shown menu')) === 'true', 'back at the main menu after it');
  check((await run('print pref p_Cash\nprint pref health_Index\nprint pref level_Unlocked\n')) === storeBefore,
    'the player\'s store is as it was');

  step = 'the last flight: the back gesture leaves the viewer';
  await tap('ReplayLastFlight');
  await page.waitFor('vantorelTest.viewer().watching', { timeoutMs: 10000, what: 'the viewer' });
  await waitFrames(20, 'frames of the replay');
  await page.eval('history.back()');
  await page.waitFor('!vantorelTest.viewer().watching', { timeoutMs: 10000, what: 'the back gesture to leave the viewer' });
  watched = (await hook('viewer()')).watched;
  check(watched.result === -1, `left part way (${JSON.stringify(watched)})`);
  await centre('ReplayLastFlight');
  check((await value('shown menu')) === 'true', 'back at the main menu, the flight still offered');

  step = 'the last flight: kept across a reload';
  await page.waitFor('Module.vantorelFlights.pending === 0 && vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the flight to reach IndexedDB' });
  await open(srv.url, 'the first frame after a reload');
  await untilScene('Menu');
  await clearAds();
  await centre('ReplayLastFlight');
  check((await hook('viewer()')).kept === keptDigest, 'after a reload the same flight is offered');
  check((await page.eval("localStorage.getItem('vantorel-save-mirror') || ''")).indexOf('last-flight') === -1,
    'no flight in the save\'s quick copy');

  // ---- the last flight shared, and its link opened in a fresh profile --------------------------
  // SHARE in the viewer: the page's panel offers the file and copies the link. Opened in a
  // browser context of its own (a new profile: no store, no kept flights), the link plays
  // the flight in the viewer to the very state it ended in, and keeps nothing of it; a link
  // cut short or changed is refused on a card that leads on into the game, the store as it was.
  step = 'share: SHARE in the viewer';
  await tap('ReplayLastFlight');
  await page.waitFor('vantorelTest.viewer().watching', { timeoutMs: 10000, what: 'the viewer' });
  await waitFrames(10, 'frames of the replay');
  await viewerTap('share');
  await page.waitFor('!!vantorelTest.shared', { timeoutMs: 10000, what: 'the SHARE panel' });
  const shared = await page.eval('vantorelTest.shared');
  check(shared.link.startsWith(srv.url) && shared.link.indexOf('#flight=') > 0, `SHARE gives the flight's link (${shared.link.slice(0, 60)}...)`);
  check(/^flight-\d{8}-\d{6}\.vflight$/.test(shared.name) && shared.data.length > 100, `and its file (${shared.name})`);
  check(await page.eval("document.getElementById('sharePanel').classList.contains('shown')"), 'the SHARE panel shows');
  await shot('share-panel.png');
  await page.eval("document.getElementById('shareCopy').click()");
  await page.waitFor("vantorelTest.shared.copied || document.getElementById('shareLink').style.display === ''", { timeoutMs: 5000, what: 'the link copied' });
  check((await page.eval('vantorelTest.shared.copied')) || (await page.eval("document.getElementById('shareLink').value")) === shared.link,
    'COPY LINK copies the link, or shows it to copy by hand');
  await page.eval("document.getElementById('shareFile').click()");
  check((await page.eval('vantorelTest.shared.downloads')) === 1, 'DOWNLOAD offers the file');
  await page.eval("document.getElementById('shareClose').click()");
  await page.eval('history.back()');
  await page.waitFor('!vantorelTest.viewer().watching', { timeoutMs: 10000, what: 'the back gesture to leave the viewer' });

  step = 'share: the link in a fresh profile';
  const cashHere = await value('pref p_Cash');
  const fresh = await phonePage({ fresh: true });
  await fresh.send('Page.navigate', { url: shared.link });
  await fresh.waitFor('window.vantorelTest && (vantorelTest.ready || vantorelTest.errors.length)', { timeoutMs: 90000, what: 'the shared flight\'s page' });
  await fresh.waitFor('vantorelTest.viewer().watching', { timeoutMs: 20000, what: 'the shared flight in the viewer' });
  check((await fresh.eval('location.hash')) === '', 'the link is taken off the address: a reload opens the game');
  if (opts.shots) writeFileSync(join(opts.shots, 'shared-flight.png'), await fresh.screenshot());
  await fresh.waitFor('!vantorelTest.viewer().watching', { timeoutMs: 120000, what: 'the shared flight to end' });
  const sharedWatched = await fresh.eval('vantorelTest.viewer()');
  check(sharedWatched.watched.name === 'shared flight' && sharedWatched.watched.result === 0 && sharedWatched.watched.digest === keptDigest,
    `the link plays the flight to the state it ended in (${JSON.stringify(sharedWatched.watched)}, kept ${keptDigest})`);
  check(sharedWatched.kept === '', 'the fresh profile keeps no flight of it');
  const freshCash = (await fresh.eval("vantorelTest.run('print pref p_Cash\\n')")).trim();
  check(freshCash !== cashHere.trim(), `its store did not take the flight's saved values (${freshCash}, the sharer's ${cashHere})`);
  await browser.send('Target.closeTarget', { targetId: fresh.targetId });

  step = 'share: bad links refused';
  const storeBeforeLinks = await run('print pref p_Cash\nprint pref health_Index\nprint pref level_Unlocked\n');
  const at = shared.link.indexOf('#flight=') + 8 + 200;
  const badLinks = [
    ['cut short', shared.link.slice(0, shared.link.length - 40)],
    ['damaged', shared.link.slice(0, at) + (shared.link[at] === 'A' ? 'B' : 'A') + shared.link.slice(at + 1)],
  ];
  for (const [says, link] of badLinks) {
    await page.send('Page.navigate', { url: 'about:blank' });
    await open(link, 'the page with a bad link');
    await page.waitFor("document.getElementById('flightCard').classList.contains('shown')", { timeoutMs: 10000, what: 'the refusal card' });
    const why = await page.eval("document.getElementById('flightWhy').textContent");
    check(why.indexOf(says) >= 0, `a link ${says} is refused with its reason ("${why}")`);
    check(!(await hook('viewer()')).watching, 'and not played');
    if (says === 'cut short') await shot('share-refused.png');
    await page.eval("document.getElementById('flightOn').click()");
    check(!(await page.eval("document.getElementById('flightCard').classList.contains('shown')")), 'PLAY VANTOREL leads on into the game');
    await untilScene('Menu');
    await clearAds();
    check((await run('print pref p_Cash\nprint pref health_Index\nprint pref level_Unlocked\n')) === storeBeforeLinks,
      'the player\'s store is as it was');
  }

  // The flight that sets a mission's best is kept too, and the level selection offers it
  // (the completion raised by the test hook: the flight is kept, not replayed here).
  step = 'the best flight: WATCH BEST';
  await startMission1();
  await waitFrames(30, 'frames of the flight');
  await run('set Game_Manager.isComplete true\n');
  await waitValue('shown completeDialogue', 'true', 10000);
  // SHARE on the complete dialogue offers this flight, as it stands.
  await page.eval('vantorelTest.shared = null');
  await run('tap onShareClick\n');
  await page.waitFor('!!vantorelTest.shared', { timeoutMs: 10000, what: 'the SHARE panel' });
  check((await page.eval('vantorelTest.shared.link')).indexOf('#flight=') > 0, 'SHARE on the complete dialogue offers the flight');
  await page.eval("document.getElementById('shareClose').click()");
  await run('tap onMenuClick\n');
  await untilScene('Menu');
  await clearAds();
  await tap('level1_Button');
  await centre('WatchBest');
  await shot('levels-watch-best.png');
  await tap('WatchBest');
  await page.waitFor('vantorelTest.viewer().watching', { timeoutMs: 10000, what: 'the viewer' });
  check((await hook('viewer()')).name === 'flight best-time-1', 'WATCH BEST plays mission 1\'s best flight');
  await waitFrames(20, 'frames of the best flight');
  await page.eval('history.back()');
  await page.waitFor('!vantorelTest.viewer().watching', { timeoutMs: 10000, what: 'the back gesture to leave the viewer' });
  await centre('WatchBest');
  check((await value('shown levelsDialogue')) === 'true' && (await number('Menu_Manager.level_number')) === 1,
    'back at the level selection, mission 1 selected');

  // Mission 1 flown again races the ghost of its best flight, read from the browser's kept flights.
  step = 'the best flight: its ghost';
  await tap('start');
  await untilScene('Level1');
  await clearAds();
  await waitValue('shown gamePlay', 'true', 30000);
  check((await value('shown Ghost')) === 'true', 'the next flight of mission 1 flies beside its best flight\'s ghost');
  await waitFrames(20, 'frames beside the ghost');
  await shot('ghost.png');
  await run('set Game_Manager.isComplete true\n');
  await waitValue('shown completeDialogue', 'true', 10000);
  await run('tap onMenuClick\n');
  await untilScene('Menu');
  await clearAds();

  // A flight the browser will not store (its quota used up) is dropped with a log line, an
  // older one of that name with it; the save goes on being written.
  step = 'a flight the browser will not store';
  await page.eval(`(() => {
    window.__flightPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      if (this.name === 'flights') throw new DOMException('the quota is used up', 'QuotaExceededError');
      return window.__flightPut.apply(this, arguments);
    };
  })()`);
  await page.eval("Module.vantorelFlights.changed('last-flight.vrec')");
  await run('pref set p_Cash 6000\n');
  await page.waitFor("Module.vantorelFlights.dropped.includes('last-flight.vrec') && Module.vantorelFlights.pending === 0",
    { timeoutMs: 10000, what: 'the flight to be dropped' });
  check((await page.eval("vantorelTest.log.join('|')")).includes('last-flight.vrec could not be stored'), 'the drop is logged');
  await page.waitFor('vantorelTest.stats().saved', { timeoutMs: 10000, what: 'the save to be written all the same' });
  await page.eval('IDBObjectStore.prototype.put = window.__flightPut');
  await open(srv.url, 'the first frame after a flight was dropped');
  await untilScene('Menu');
  await clearAds();
  await waitFrames(20, 'the menu to settle');
  check((await number('pref p_Cash')) === 6000, 'the save was written beside the refused flight');
  check((await value('shown ReplayLastFlight')) === 'false', 'the dropped flight is not offered after a reload');

  // ---- a notched phone: the game keeps to the safe area ------------------------------------
  step = 'the safe area';
  const inset = { left: 44, right: 30, top: 0, bottom: 20 };
  await page.send('Emulation.setSafeAreaInsetsOverride', { insets: inset });
  await page.waitFor(`vantorelTest.canvasRect().x === ${inset.left}`, { timeoutMs: 10000, what: 'the canvas to leave the notch' });
  const safeW = VIEW.width - inset.left - inset.right, safeH = VIEW.height - inset.top - inset.bottom;
  await page.waitFor(`vantorelTest.stats().width === ${Math.round(safeW * VIEW.scale)}`, { timeoutMs: 10000, what: 'the drawable to follow' });
  st = await hook('stats()');
  check(st.height === Math.round(safeH * VIEW.scale), `the drawable fills the safe area (${st.width}x${st.height})`);
  await shot('safe-area.png');

  // ---- thumb-sized controls on a small phone ----------------------------------------------------
  // On a 640x360 landscape screen every control a player touches, in the menu and in
  // flight, takes touches in a box of at least 44 CSS pixels each way (the UI's own touch
  // boxes), no two controls on top share any of it, and the stick and the throttle leave
  // the middle of the screen free. A fresh store, so the consent form comes too.
  step = 'thumb-sized controls at 640x360';
  await page.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 0, right: 0, top: 0, bottom: 0 } });
  const SMALL = { width: 640, height: 360 };
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: SMALL.width, height: SMALL.height, deviceScaleFactor: 2, mobile: true,
    screenOrientation: { type: 'landscapePrimary', angle: 90 },
  });
  await page.send('Storage.clearDataForOrigin', { origin: new URL(srv.url).origin, storageTypes: 'all' });
  await open(srv.url, 'the first frame on a small phone');
  figures.smallestControlCss = {};
  const measure = async (screen) => {
    await waitFrames(20, `${screen} to settle`);
    const all = await hook('controls()');
    const c = await hook('canvasRect()');
    const seen = all.filter((b) => b.x + b.w > 1 && b.y + b.h > 1 && b.x < c.w - 1 && b.y < c.h - 1);
    check(seen.length > 0, `${screen}: controls to measure`);
    const small = seen.filter((b) => Math.min(b.w, b.h) < 44);
    figures.smallestControlCss[screen] = +Math.min(...seen.map((b) => Math.min(b.w, b.h))).toFixed(1);
    check(small.length === 0, `${screen}: every control is at least 44 CSS px (${small.map((b) => `${b.name} ${b.w.toFixed(1)}x${b.h.toFixed(1)}`).join(', ')})`);
    const top = seen.filter((b) => b.top), shared = [];
    for (let i = 0; i < top.length; i++)
      for (let k = i + 1; k < top.length; k++) {
        const a = top[i], b = top[k];
        if (a.canvas !== b.canvas) continue;
        const ox = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x), oy = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
        if (ox > 0.5 && oy > 0.5) shared.push(`${a.name}/${b.name} ${ox.toFixed(1)}x${oy.toFixed(1)}`);
      }
    check(shared.length === 0, `${screen}: no two controls share a touch box (${shared.join(', ')})`);
    return seen;
  };
  await waitValue('shown AdConsentForm', 'true', 60000);
  await measure('consent form');
  await shot('small-consent.png');
  await tap('AdConsentYes');
  await untilScene('Menu');
  await clearAds();
  await measure('menu');
  await shot('small-menu.png');
  for (const [button, screen] of [
    ['inapp_cash', 'cash offers'],
    ['Show_ad_life_dialogue', 'energy offers'],
    ['store_View', 'store'],
    ['setting', 'settings'],
  ]) {
    await clearAds(10);
    await tap(button);
    await measure(screen);
    await shot(`small-${screen.replace(/ /g, '-')}.png`);
    if (screen === 'settings') {
      await tap('showControls');
      await measure('controls');
      await tap('hideControls');
    }
    await run('scene Menu\n');
    await waitFrames(10);
  }
  await clearAds(10);
  await tap('play');
  await tap('select_to_level');
  await measure('missions');
  await shot('small-missions.png');
  if ((await value('shown level1_Button')) === 'true') await tap('level1_Button');
  await tap('start');
  await untilScene('Level1');
  await clearAds();
  await waitValue('shown gamePlay', 'true', 30000);
  const flying = await measure('flight');
  await shot('small-flight.png');
  // The middle of the screen, a third of it each way, is the picture's: no stick or throttle.
  const mid = { x: SMALL.width / 3, y: SMALL.height / 3, w: SMALL.width / 3, h: SMALL.height / 3 };
  for (const name of ['joyStick', 'Throttle']) {
    const b = flying.find((k) => k.name === name);
    check(!!b, `${name} is a control in flight`);
    const clear = b.x + b.w <= mid.x || b.x >= mid.x + mid.w || b.y + b.h <= mid.y || b.y >= mid.y + mid.h;
    check(clear, `${name} leaves the middle of the screen free (${JSON.stringify(b)})`);
  }
  await page.eval('history.back()');
  await waitValue('shown pauseDialogue', 'true', 10000);
  await measure('pause');
  await shot('small-pause.png');

  // ---- the floor: an empty WebGL 2 page of the same size, in the same chromium -------------
  step = 'measure an empty WebGL 2 page';
  await page.send('Page.navigate', { url: 'data:text/html,' + encodeURIComponent(EMPTY_WEBGL2) });
  await page.waitFor('window.emptyStats && emptyStats().frames >= 130', { timeoutMs: 30000, what: 'frames of the empty page' });
  const empty = await page.eval('emptyStats()');
  figures.emptyWebGl2Page = { frameGapMs: empty.frameGapMs };
  figures.frameGapOverEmptyPage = {
    flight: +(figures.flightFrame.frameGapMs / empty.frameGapMs).toFixed(3),
    menu: +(figures.menuFrame.frameGapMs / empty.frameGapMs).toFixed(3),
  };

  // ---- installable, and offline after one visit --------------------------------------------
  // The page's service worker keeps this version; with the server stopped a fresh tab still
  // opens the game and flies mission 1. Then a new build (another sw.js) is fetched in the
  // background, a notice says so, and the next start takes it.
  step = 'the manifest';
  await open(srv.url, 'the first frame');
  const manifest = await page.eval(`fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())`);
  check(manifest.display === 'fullscreen' && manifest.orientation === 'landscape' && !!manifest.theme_color,
    `the manifest asks for full screen in landscape (${manifest.display}, ${manifest.orientation})`);
  const iconSizes = await page.eval(`Promise.all(${JSON.stringify(manifest.icons)}.map((i) => new Promise((ok) => {
    const im = new Image(); im.onload = () => ok(i.sizes + ':' + im.naturalWidth + 'x' + im.naturalHeight); im.onerror = () => ok(i.sizes + ':none');
    im.src = i.src; })))`);
  check(iconSizes.every((t) => { const [want, got] = t.split(':'); return want === got; }) && iconSizes.some((t) => t.startsWith('512x512')),
    `the manifest's icons load at their sizes (${iconSizes.join(', ')})`);

  step = 'the service worker keeps the game';
  await page.waitFor('navigator.serviceWorker.controller && vantorelTest.offline.ready && vantorelTest.offline.version', {
    timeoutMs: 60000, what: 'the service worker to keep this version',
  });
  const version = await page.eval('vantorelTest.offline.version');
  const kept = await page.eval(`caches.open('vantorel-' + vantorelTest.offline.version).then((c) => c.keys()).then((k) => k.map((r) => new URL(r.url).pathname))`);
  check(['/index.html', '/vantorel.js', '/vantorel.wasm', '/vantorel.data', '/manifest.webmanifest'].every((f) => kept.includes(f)),
    `the worker keeps the page, the code and the data (${kept.join(' ')})`);
  log(`service worker version ${version}, ${kept.length} files kept`);

  step = 'offline: the page opens and flies mission 1 with the server stopped';
  const port = srv.port;
  await browser.send('Target.closeTarget', { targetId: page.targetId });
  await new Promise((ok) => { server.close(ok); server.closeAllConnections(); });
  server = null;
  page = await phonePage();
  const offlineStart = Date.now();
  await page.send('Page.navigate', { url: srv.url });
  await page.waitFor('window.vantorelTest && (vantorelTest.ready || vantorelTest.errors.length)', { timeoutMs: 90000, what: 'the first frame offline' });
  check((await page.eval('vantorelTest.errors')).length === 0, 'the page opens with no server');
  figures.offlineOpenToFirstFrameMs = Date.now() - offlineStart;
  await untilScene('Menu');
  await clearAds();
  await shot('offline-menu.png');
  await startMission1();
  const offSpeed0 = await number('HeliController.speed');
  const offThrTop = await centre('Throttle', 0.5, 0.1);
  const offThrBottom = await centre('Throttle', 0.5, 0.98);
  await page.touch('touchStart', [{ ...offThrTop, id: 21 }]);
  await waitFrames(2);
  await page.touch('touchMove', [{ ...offThrBottom, id: 21 }]);
  await waitFrames(90, 'frames flown offline');
  await page.touch('touchEnd', []);
  const offSpeed1 = await number('HeliController.speed');
  check(offSpeed1 < offSpeed0 - 0.03, `offline, mission 1 flies and answers the throttle (speed ${offSpeed0} -> ${offSpeed1})`);
  check((await value('collisionDetect.planeCrash')) === 'false', 'offline, the aircraft is flying');
  await shot('offline-flight.png');

  step = 'a new version is fetched in the background and taken at the next start';
  const srv2 = await serve({ dir: pageDir, port, mounts: { '/scenarios': join(root, 'tests/scenarios') }, quiet: true });
  server = srv2.server;
  const sw = readFileSync(join(pageDir, 'sw.js'), 'utf8');
  const newVersion = `${version}-next`;
  check(sw.includes(`'${version}'`), 'sw.js carries the version the page reports');
  srv2.overrides.set('/sw.js', Buffer.from(sw.replace(`'${version}'`, `'${newVersion}'`)));
  await page.eval('vantorelTest.offline.update(), true');
  await page.waitFor('vantorelTest.offline.waiting', { timeoutMs: 90000, what: 'the new version to be fetched' });
  const notices = await page.eval('vantorelTest.notices');
  check(notices.some((n) => /new version/i.test(n)), `a notice tells of the new version (${notices.join(' | ')})`);
  await shot('update-ready.png');
  check((await page.eval('vantorelTest.offline.version')) === version, 'the running game keeps its version');
  await open(srv.url, 'the first frame of the next start');
  await page.waitFor(`vantorelTest.offline.version === ${JSON.stringify(newVersion)}`, { timeoutMs: 60000, what: 'the new version to take over' });
  check(await page.eval('!!vantorelTest.offline.updated'), 'the next start runs the new version and says so');
  // The old version's cache goes as the new one takes over (its activation may still be
  // finishing as the page starts).
  await page.waitFor(`caches.keys().then((k) => k.length === 1 && k[0] === ${JSON.stringify(`vantorel-${newVersion}`)})`, {
    timeoutMs: 20000, what: "the old version's files to go",
  });
  check(true, "the old version's files are gone");
  await waitFrames(10);
  await shot('updated.png');

  // ---- tilt steering -------------------------------------------------------------------------
  // DevTools' device-orientation emulation stands for the phone's sensor: the phone held in
  // landscape (screen angle 90), tipped back from flat by PITCH and banked right by BANK,
  // reads beta = BANK and gamma = -PITCH.
  const holdPhone = async (bank, pitch) => {
    const before = await page.eval('vantorelTest.tilt.readings');
    await page.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: bank, gamma: -pitch });
    await page.waitFor(`vantorelTest.tilt.readings > ${before} && vantorelTest.tilt.last.beta === ${bank}`, {
      timeoutMs: 5000, what: `the page to read the phone held at bank ${bank}, pitch ${pitch}`,
    });
    await waitFrames(2);
  };
  const axisValue = async (name) => number(`axis ${name}`);

  // Vibrations are recorded: navigator.vibrate wrapped in this page and in those it opens.
  const recordVibrations = `(() => {
    const calls = (window.vantorelVibrations = []);
    const real = typeof navigator.vibrate === 'function' ? navigator.vibrate.bind(navigator) : null;
    navigator.vibrate = (pattern) => { calls.push(pattern); return real ? real(pattern) : true; };
  })()`;
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: recordVibrations });
  await page.eval(recordVibrations);
  const vibrations = () => page.eval('window.vantorelVibrations');

  step = 'tilt: the setting, a refused permission, and picking it';
  await untilScene('Menu');
  await clearAds();
  await holdPhone(0, 40);
  await tap('setting');
  await tap('showControls');
  check((await value('shown toggleSteering')) === 'true', 'a phone that tilts is offered the steering setting');
  check((await value('text toggleSteering')) === '"STEERING: STICK"', 'steering starts on the stick');
  check((await value('shown toggleVibration')) === 'true' && (await value('text toggleVibration')) === '"VIBRATION: ON"',
    'a browser that can vibrate is offered the vibration setting, on');
  // A browser that asks first (as iPhones' Safari does), and the player says no.
  await page.eval("DeviceOrientationEvent.requestPermission = () => Promise.resolve('denied'); vantorelTest.tilt.detect()");
  await tap('toggleSteering');
  await page.waitFor("vantorelTest.tilt.access === 'refused'", { timeoutMs: 5000, what: 'the refusal' });
  await waitFrames(3);
  check((await page.eval('vantorelTest.tilt.asked')) === 1, 'the permission is asked inside the tap on the setting');
  check((await value('text toggleSteering')) === '"STEERING: STICK"', 'refused: steering stays on the stick');
  check((await value('text tiltNote')).startsWith('"Motion access was refused'), 'refused: the panel says why');
  check((await number('pref steering')) === 0, 'refused: the stick is what is saved');
  await shot('tilt-refused.png');
  // Asked again and allowed.
  await page.eval("DeviceOrientationEvent.requestPermission = () => Promise.resolve('granted'); vantorelTest.tilt.detect()");
  await tap('toggleSteering');
  await page.waitFor("vantorelTest.tilt.access === 'open'", { timeoutMs: 5000, what: 'the permission' });
  await waitFrames(3);
  check((await value('text toggleSteering')) === '"STEERING: TILT"', 'allowed: steering by tilt');
  check((await number('pref steering')) === 1, 'tilt is saved with the other control settings');
  await shot('tilt-setting.png');
  await page.eval('delete DeviceOrientationEvent.requestPermission; vantorelTest.tilt.detect()');
  await tap('hideControls');
  await tap('backToMenu');

  step = 'tilt: bank follows, and RECENTRE sets level';
  await startMission1();
  check((await value('shown recentreTilt')) === 'true', 'RECENTRE is on the flight screen with tilt');
  check(Math.abs(await axisValue('Horizontal')) < 1e-6 && Math.abs(await axisValue('Vertical')) < 1e-6,
    'the way the phone was held at the start is level');
  const bank0 = (await vector('HeliController.rot'))[2];
  await holdPhone(20, 40);
  const right = await axisValue('Horizontal');
  check(Math.abs(right - 16 / 22) < 1e-3, `banked right 20 degrees: the stick goes right (${right})`);
  await waitFrames(45);
  const bank1 = (await vector('HeliController.rot'))[2];
  check(((bank1 - bank0 + 540) % 360) - 180 < -3, `the aircraft banks right (roll ${bank0} -> ${bank1})`);
  await shot('tilt-flight.png');
  await tap('recentreTilt');
  check(Math.abs(await axisValue('Horizontal')) < 1e-6, 'RECENTRE with the phone banked: that is level now');
  await holdPhone(0, 40);
  check(await axisValue('Horizontal') < -0.5, 'back where it started: left of the new level');
  await holdPhone(0, 20);
  check(Math.abs((await axisValue('Vertical')) - 16 / 22) < 1e-3, 'the top edge tipped away: nose down');

  step = 'tilt: diving into the ground, a crash is felt';
  await holdPhone(0, 40);
  await tap('recentreTilt');
  await run('slider Throttle 0.6\n'); // at the flying start's throttle the floor holds it up
  await holdPhone(0, 10);
  await waitValue('collisionDetect.planeCrash', 'true', 60000);
  await waitFrames(5);
  const crashed = await vibrations();
  check(crashed.includes(300), `the crash vibrates (navigator.vibrate: ${JSON.stringify(crashed)})`);

  step = 'tilt: a tilted phone flies mission 1 to the runway';
  // A new start (the last flight wandered off its route): the phone held at 50 degrees.
  await open(srv.url, 'the first frame');
  await untilScene('Menu');
  await clearAds();
  await holdPhone(0, 50);
  await startMission1();
  await run('slider Throttle 0.6\n');
  const state = async () => {
    const out = await run('print HeliController.heightVal\nprint position Aircraft0\nprint Game_Manager.isComplete\nprint Game_Manager.isFailed\nprint shown landingDownGear\n');
    const get = (k) => (out.split('\n').find((l) => l.startsWith(k + ' = ')) || '').slice(k.length + 3);
    return { height: Number(get('HeliController.heightVal')), z: Number(get('position Aircraft0').split(' ')[2]),
      complete: get('Game_Manager.isComplete') === 'true', failed: get('Game_Manager.isFailed') === 'true',
      gear: get('shown landingDownGear') === 'true' };
  };
  const flyUntil = async (what, done, timeoutMs) => {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const s = await state();
      if (s.failed) throw new Error(`the mission failed while ${what} (${JSON.stringify(s)})`);
      if (done(s)) return s;
      if (Date.now() > end) throw new Error(`timed out while ${what} (${JSON.stringify(s)})`);
      await new Promise((ok) => setTimeout(ok, 50));
    }
  };
  // The same flight as the stick's: nose down a little until the gear comes out, level
  // along the route, the long descent, level again for the touchdown.
  // Well below 40, where the gear button would slide in and out with each wobble.
  await holdPhone(0, 20);
  await flyUntil('nosing down to the gear height', (s) => s.gear && s.height <= 38, 15000);
  await holdPhone(0, 50);
  await tap('landingDownGear');
  check((await value('HeliController.isLandingGear')) === 'true', 'the gear is down');
  await flyUntil('flying level along the route', (s) => s.z >= 277, 90000);
  await holdPhone(0, 20);
  await flyUntil('descending', (s) => s.height <= 4.7, 60000);
  await holdPhone(0, 50);
  const down = await flyUntil('touching down', (s) => s.height <= 2.001, 20000);
  await run('slider Throttle 0\n');
  await shot('tilt-runway.png');
  const end = await flyUntil('rolling to a stop', (s) => s.complete, 40000);
  check(end.complete && !end.failed, `mission 1 flown with tilt steering ends on the runway (touchdown at ${down.z.toFixed(1)})`);
  check((await value('collisionDetect.planeCrash')) === 'false', 'no crash on the way');
  const felt = await vibrations();
  const count = (ms) => felt.filter((v) => v === ms).length;
  check(count(40) === 1 && count(30) === 4 && count(70) === 1 && count(300) === 0,
    `the flight vibrates for the gear locking, the four markers and the touchdown (${JSON.stringify(felt)})`);
  await waitFrames(30);
  await shot('tilt-landed.png');
}

const deadline = setTimeout(() => {
  console.error(`browser-test: FAILED at "${step}": the whole test took over 12 minutes`);
  process.exit(1);
}, 12 * 60 * 1000);
let code = 0;
try {
  await main();
  log(`figures ${JSON.stringify(figures)}`);
  console.log(`${passed} passed, 0 failed`);
} catch (e) {
  code = e.message.startsWith('no chromium') ? 2 : 1;
  console.error(`browser-test: FAILED at "${step}": ${e.message}`);
  if (page) {
    const tail = await page.eval('vantorelTest && vantorelTest.log.slice(-15).join("\\n")').catch(() => '');
    if (tail) console.error(`the page's last lines:\n${tail}`);
  }
  if (browser?.closed) console.error(`chromium exited; its last words:\n${chromiumLog.join('').split('\n').slice(-12).join('\n')}`);
  console.log(`${passed} passed, 1 failed`);
} finally {
  clearTimeout(deadline);
  if (browser) await browser.close().catch(() => {});
  if (server) server.close();
}
process.exit(code);
