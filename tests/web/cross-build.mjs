#!/usr/bin/env node
// A flight recorded by one build replays to the same end state in the other: every
// scenario script is played and recorded (--record) by the desktop build and replayed by
// the browser's Node build, and the other way round; a replay checks its own digest, so
// each must pass. This is what lets a flight be shared between a desktop and a browser.
//
//   node tests/web/cross-build.mjs [--desktop PATH] [--node PATH] [--jobs N] [SCRIPT ...]
//
// The desktop build defaults to build/headless/vantorel, else build/release/vantorel; the
// Node build to build/web/vantorel_node.js. Exits 0 when every replay agrees, 1 listing
// those that do not, 2 when a build is missing.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir, cpus } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const opts = { desktop: '', node: join(root, 'build/web/vantorel_node.js'), jobs: Math.max(1, Math.min(8, cpus().length)) };
const scripts = [];
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--desktop') opts.desktop = resolve(process.argv[++i]);
  else if (a === '--node') opts.node = resolve(process.argv[++i]);
  else if (a === '--jobs') opts.jobs = Number(process.argv[++i]);
  else scripts.push(resolve(a));
}
if (!opts.desktop)
  opts.desktop = [join(root, 'build/headless/vantorel'), join(root, 'build/release/vantorel')].find((p) => existsSync(p)) || '';
if (!opts.desktop || !existsSync(opts.desktop) || !existsSync(opts.node)) {
  console.error(`cross-build: need the desktop build (${opts.desktop || 'build/headless or build/release'}) and the Node build (${opts.node})`);
  process.exit(2);
}
if (!scripts.length) {
  const dir = join(root, 'tests/scenarios');
  for (const f of readdirSync(dir).sort()) if (f.endsWith('.vtest')) scripts.push(join(dir, f));
}

const builds = {
  desktop: (args) => [opts.desktop, args],
  node: (args) => [process.execPath, [opts.node, ...args]],
};
const env = { ...process.env, NODE_PATH: process.env.NODE_PATH || '/usr/share/nodejs', SDL_AUDIODRIVER: 'dummy' };
function run(build, args) {
  const [cmd, argv] = builds[build](args);
  return new Promise((ok) => {
    const child = spawn(cmd, argv, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (out += d));
    child.on('close', (code) => ok({ code, out }));
  });
}

const work = mkdtempSync(join(tmpdir(), 'vantorel-cross-'));
const pairs = [];
for (const s of scripts) for (const [from, to] of [['desktop', 'node'], ['node', 'desktop']]) pairs.push({ s, from, to });
const bad = [];
let done = 0, skipped = 0;
async function one({ s, from, to }) {
  const rec = join(work, `${basename(s, '.vtest')}.${from}.vrec`);
  const made = await run(from, ['--headless', '--script', s, '--prefs', ':memory:', '--record', rec]);
  // Scripts that are meant to fail (exit 1 or 2) still record what they played.
  if (!existsSync(rec) || statSync(rec).size === 0) {
    skipped++;
    return;
  }
  const played = await run(to, ['--headless', '--script', rec, '--prefs', ':memory:']);
  done++;
  if (played.code !== 0 || !/ 0 failed/.test(played.out))
    bad.push(`${basename(s)}: recorded by the ${from} build, replayed by the ${to} build: exit ${played.code}\n  ${played.out.trim().split('\n').slice(-3).join('\n  ')}`);
}
const queue = [...pairs];
await Promise.all(Array.from({ length: opts.jobs }, async () => { while (queue.length) await one(queue.shift()); }));
rmSync(work, { recursive: true, force: true });
for (const b of bad) console.error(`cross-build: ${b}`);
console.log(`cross-build: ${done - bad.length} of ${done} replays agree across the desktop and Node builds (${scripts.length} scripts, both ways${skipped ? `, ${skipped} recorded nothing` : ''})`);
process.exit(bad.length ? 1 : 0);
