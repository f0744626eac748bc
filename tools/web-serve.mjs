#!/usr/bin/env node
// Serves the browser build's page folder over HTTP (or HTTPS), gzip-compressed where that
// helps, as a web host would, with what the page's service worker and manifest need: their
// types, and an ETag on every file so the worker's checks for a new version are answered
// "not changed" without the body. No packages beyond Node's own.
//   node tools/web-serve.mjs [--dir build/web/page] [--host 127.0.0.1] [--port 8080]
//                            [--mount /PREFIX=FOLDER]... [--cert CERT.pem --key KEY.pem]
// Prints "Vantorel: http://HOST:PORT/" once it listens. Also imported by the browser test,
// which counts the bytes each page load takes.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { createServer as createSecureServer } from 'node:https';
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
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

/// Starts the server; resolves to { server, url, stats, overrides } once it listens.
/// `mounts` maps URL prefixes ("/scenarios") to folders; everything else comes from `dir`.
/// `overrides` (a Map of URL path to Buffer, changeable while it runs) serves other bytes
/// for a file, as a new build would. `tls` ({ cert, key }, PEM) serves HTTPS.
export async function serve({ dir, host = '127.0.0.1', port = 0, mounts = {}, quiet = false, tls = null }) {
  const overrides = new Map();
  const roots = [...Object.entries(mounts).map(([p, d]) => [p.replace(/\/$/, ''), resolve(d)]), ['', resolve(dir)]];
  const cache = new Map(); // path -> { mtime, raw, gz }
  const stats = { requests: 0, bytesSent: 0, files: {} };

  async function load(path) {
    const st = await stat(path);
    if (!st.isFile()) return null;
    const hit = cache.get(path);
    if (hit && hit.mtime === st.mtimeMs) return hit;
    const entry = pack(await readFile(path));
    entry.mtime = st.mtimeMs;
    cache.set(path, entry);
    return entry;
  }
  function pack(raw) {
    const gz = gzipSync(raw, { level: 9 });
    const etag = `"${createHash('sha256').update(raw).digest('hex').slice(0, 20)}"`;
    return { raw, gz: gz.length < raw.length * 0.95 ? gz : null, etag };
  }

  const handler = async (req, res) => {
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
      if (overrides.has(pathname)) entry = pack(overrides.get(pathname));
      else entry = file && (await load(file));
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
      'Content-Type': types[extname(pathname)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
      ETag: entry.etag,
      Vary: 'Accept-Encoding',
    };
    if (gzip) headers['Content-Encoding'] = 'gzip';
    if (req.headers['if-none-match'] === entry.etag) {
      delete headers['Content-Length'];
      res.writeHead(304, headers).end();
      return;
    }
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    res.end(body);
    stats.bytesSent += body.length;
    const name = pathname.replace(/^\//, '');
    stats.files[name] = { sent: body.length, size: entry.raw.length, gzip: !!gzip };
  };
  const server = tls ? createSecureServer(tls, handler) : createServer(handler);
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });
  const address = server.address();
  const shownHost = host.includes(':') ? `[${host}]` : host;
  const url = `${tls ? 'https' : 'http'}://${shownHost}:${address.port}/`;
  if (!quiet) console.log(`Vantorel: ${url}`);
  return { server, url, stats, overrides, port: address.port };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opts = { dir: 'build/web/page', host: process.env.VANTOREL_WEB_HOST || '127.0.0.1', port: 8080, mounts: {} };
  const pem = {};
  for (let i = 0; i < args.length; i++) {
    const a = args[i], v = args[i + 1];
    if (a === '--dir') opts.dir = v, i++;
    else if (a === '--host') opts.host = v, i++;
    else if (a === '--port') opts.port = Number(v), i++;
    else if (a === '--mount') {
      const [p, d] = String(v).split('=');
      opts.mounts[p] = d;
      i++;
    } else if (a === '--cert' || a === '--key') {
      pem[a.slice(2)] = v;
      i++;
    } else {
      console.error(`web-serve: unknown option ${a}`);
      process.exit(2);
    }
  }
  if (pem.cert || pem.key) {
    if (!pem.cert || !pem.key) {
      console.error('web-serve: HTTPS takes both --cert and --key');
      process.exit(2);
    }
    try {
      opts.tls = { cert: await readFile(pem.cert), key: await readFile(pem.key) };
    } catch (e) {
      console.error(`web-serve: ${e.message}`);
      process.exit(2);
    }
  }
  serve(opts).catch((e) => {
    console.error(`web-serve: ${e.message}`);
    process.exit(1);
  });
}
