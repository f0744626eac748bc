#!/usr/bin/env node
// Serves the browser build's page folder over HTTP, gzip-compressed where that helps, as
// a web host would. No packages beyond Node's own.
//   node tools/web-serve.mjs [--dir build/web/page] [--host 127.0.0.1] [--port 8080]
//                            [--mount /PREFIX=FOLDER]...
// Prints "Vantorel: http://HOST:PORT/" once it listens. Also imported by the browser test,
// which counts the bytes each page load takes.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
  '.vtest': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

/// Starts the server; resolves to { server, url, stats } once it listens. `mounts` maps
/// URL prefixes ("/scenarios") to folders; everything else comes from `dir`.
export async function serve({ dir, host = '127.0.0.1', port = 0, mounts = {}, quiet = false }) {
  const roots = [...Object.entries(mounts).map(([p, d]) => [p.replace(/\/$/, ''), resolve(d)]), ['', resolve(dir)]];
  const cache = new Map(); // path -> { mtime, raw, gz }
  const stats = { requests: 0, bytesSent: 0, files: {} };

  async function load(path) {
    const st = await stat(path);
    if (!st.isFile()) return null;
    const hit = cache.get(path);
    if (hit && hit.mtime === st.mtimeMs) return hit;
    const raw = await readFile(path);
    const gz = gzipSync(raw, { level: 9 });
    const entry = { mtime: st.mtimeMs, raw, gz: gz.length < raw.length * 0.95 ? gz : null };
    cache.set(path, entry);
    return entry;
  }

  const server = createServer(async (req, res) => {
    stats.requests++;
    let url;
    try {
      url = new URL(req.url, 'http://x');
    } catch {
      res.writeHead(400).end();
      return;
    }
    let pathname = decodeURIComponent(url.pathname);
    if (pathname.endsWith('/')) pathname += 'index.html';
    let file = null;
    for (const [prefix, root] of roots) {
      if (prefix && !pathname.startsWith(prefix + '/')) continue;
      const rel = normalize(pathname.slice(prefix.length)).replace(/^([/\\])+/, '');
      const full = join(root, rel);
      if (full !== root && !full.startsWith(root + sep)) break; // no way out of the folder
      file = full;
      break;
    }
    let entry = null;
    try {
      entry = file && (await load(file));
    } catch {
      entry = null;
    }
    if (!entry) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const gzip = entry.gz && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const body = gzip ? entry.gz : entry.raw;
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    if (gzip) headers['Content-Encoding'] = 'gzip';
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    res.end(body);
    stats.bytesSent += body.length;
    const name = pathname.replace(/^\//, '');
    stats.files[name] = { sent: body.length, size: entry.raw.length, gzip: !!gzip };
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });
  const address = server.address();
  const shownHost = host.includes(':') ? `[${host}]` : host;
  const url = `http://${shownHost}:${address.port}/`;
  if (!quiet) console.log(`Vantorel: ${url}`);
  return { server, url, stats };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opts = { dir: 'build/web/page', host: process.env.VANTOREL_WEB_HOST || '127.0.0.1', port: 8080, mounts: {} };
  for (let i = 0; i < args.length; i++) {
    const a = args[i], v = args[i + 1];
    if (a === '--dir') opts.dir = v, i++;
    else if (a === '--host') opts.host = v, i++;
    else if (a === '--port') opts.port = Number(v), i++;
    else if (a === '--mount') {
      const [p, d] = String(v).split('=');
      opts.mounts[p] = d;
      i++;
    } else {
      console.error(`web-serve: unknown option ${a}`);
      process.exit(2);
    }
  }
  serve(opts).catch((e) => {
    console.error(`web-serve: ${e.message}`);
    process.exit(1);
  });
}
