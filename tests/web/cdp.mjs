// A small client of the Chrome DevTools protocol over --remote-debugging-pipe: the
// browser reads commands on its fd 3 and answers on fd 4, one JSON message per
// NUL-terminated chunk. No WebSocket and no packages needed; nothing is downloaded.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';

/// The chromium to run: $CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  return null;
}

export class Browser {
  /// Starts headless chromium with WebGL 2 on SwiftShader and a fresh profile.
  static async launch({ executable = findChromium(), extraArgs = [], log = () => {} } = {}) {
    if (!executable) throw new Error('no chromium found (install it: tools/install-deps.sh web, or set CHROMIUM)');
    const profile = mkdtempSync(join(tmpdir(), 'vantorel-chromium-'));
    const args = [
      '--headless=new',
      '--remote-debugging-pipe',
      '--enable-unsafe-swiftshader',
      '--use-angle=swiftshader',
      '--ignore-gpu-blocklist',
      // This machine has no network: none of chromium's own background traffic.
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-default-apps',
      '--disable-extensions',
      // A hidden headless page must keep drawing frames at full rate.
      '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      `--user-data-dir=${profile}`,
      ...extraArgs,
    ];
    // Chromium's sandbox refuses to start as root; users are not root and keep it.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    args.push('about:blank');
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    child.stderr.on('data', (d) => log(String(d)));
    const b = new Browser(child, profile);
    await b.send('Target.setDiscoverTargets', { discover: true });
    return b;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.closed = false;
    this.exitPromise = new Promise((ok) => {
      child.once('exit', (code, signal) => ok({ code, signal }));
      // Not started at all (no such file): reported as an exit.
      child.once('error', (e) => ok({ code: null, signal: null, error: e }));
    });
    this.exitPromise.then(({ code, signal, error }) => {
      this.closed = true;
      const why = error ? `could not start: ${error.message}` : `exited (code ${code}, signal ${signal})`;
      for (const { fail } of this.pending.values()) fail(new Error(`the browser ${why}`));
      this.pending.clear();
    });
    this.out = child.stdio[3];
    // A browser that died closes its pipes: that is seen as its exit, not as an error here.
    this.out.on('error', () => {});
    child.stdio[4].on('error', () => {});
    let buffered = [];
    child.stdio[4].on('data', (chunk) => {
      let start = 0;
      for (let i = chunk.indexOf(0); i !== -1; i = chunk.indexOf(0, start)) {
        buffered.push(chunk.subarray(start, i));
        const text = Buffer.concat(buffered).toString('utf8');
        buffered = [];
        start = i + 1;
        this.dispatch(JSON.parse(text));
      }
      if (start < chunk.length) buffered.push(chunk.subarray(start));
    });
  }

  dispatch(msg) {
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.fail(new Error(`${p.method}: ${msg.error.message}`));
      else p.ok(msg.result);
      return;
    }
    for (const l of this.listeners.slice()) l(msg);
  }

  /// One command; resolves to its result. `sessionId` addresses a page.
  send(method, params = {}, sessionId = undefined, timeoutMs = 30000) {
    if (this.closed) return Promise.reject(new Error('the browser has exited'));
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((ok, fail) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        fail(new Error(`${method}: no answer in ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, {
        method,
        ok: (r) => (clearTimeout(timer), ok(r)),
        fail: (e) => (clearTimeout(timer), fail(e)),
      });
      this.out.write(JSON.stringify(msg) + '\0');
    });
  }

  on(fn) {
    this.listeners.push(fn);
    return () => (this.listeners = this.listeners.filter((l) => l !== fn));
  }

  /// A new page (tab) with its own session; `fresh`: in a browser context of its own, as a
  /// new profile has it (no storage, no service worker, nothing cached).
  async newPage({ fresh = false } = {}) {
    const context = fresh ? await this.send('Target.createBrowserContext', {}) : null;
    const { targetId } = await this.send('Target.createTarget', {
      url: 'about:blank',
      ...(context ? { browserContextId: context.browserContextId } : {}),
    });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return new Page(this, sessionId, targetId);
  }

  async close() {
    if (!this.closed) {
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await this.exitPromise;
      clearTimeout(timer);
    }
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' '));
      if (m.method === 'Runtime.exceptionThrown') this.console.push('exception: ' + m.params.exceptionDetails.text);
    });
  }
  send(method, params = {}, timeoutMs) {
    return this.browser.send(method, params, this.sessionId, timeoutMs);
  }
  /// Evaluates an expression in the page; resolves to its value (JSON-able).
  async eval(expression, timeoutMs) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, timeoutMs);
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`in the page: ${d.exception?.description || d.text}`);
    }
    return r.result.value;
  }
  /// Waits until `expression` is truthy in the page (checked every `everyMs`); throws
  /// `what` after `timeoutMs`. Resolves to the value.
  async waitFor(expression, { timeoutMs = 30000, everyMs = 50, what = expression } = {}) {
    const end = Date.now() + timeoutMs;
    let last;
    for (;;) {
      try {
        last = await this.eval(expression);
        if (last) return last;
      } catch (e) {
        last = e.message;
      }
      if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what} (last: ${JSON.stringify(last)})`);
      await new Promise((ok) => setTimeout(ok, everyMs));
    }
  }
  async touch(type, points) {
    await this.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' }, 60000);
    return Buffer.from(data, 'base64');
  }
}
