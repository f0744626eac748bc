// Pieces the browser tests put into pages: a counter of the WebGL calls that read state
// back, and an empty WebGL 2 page, the floor a frame interval is measured against.

// Test-only: every WebGL call that reads state back (each one waits for the GPU process)
// counted by name, in every document the phone pages open.
export const COUNT_GL_READS = `(() => {
  const reads = (window.vantorelGlReads = { total: 0, byName: {} });
  for (const C of [self.WebGL2RenderingContext, self.WebGLRenderingContext]) {
    if (!C) continue;
    for (const name of Object.getOwnPropertyNames(C.prototype)) {
      if (!/^(get|is[A-Z]|check|readPixels)/.test(name) || /^(getContextAttributes|getExtension|getSupportedExtensions|isContextLost)$/.test(name)) continue;
      const d = Object.getOwnPropertyDescriptor(C.prototype, name);
      if (!d || typeof d.value !== 'function') continue;
      const f = d.value;
      C.prototype[name] = function (...a) {
        reads.total++;
        reads.byName[name] = (reads.byName[name] || 0) + 1;
        return f.apply(this, a);
      };
    }
  }
})();`;

// The floor for the frame interval: an empty WebGL 2 page of the same size in the same
// chromium, clearing its canvas every animation frame.
export const EMPTY_WEBGL2 = `<!doctype html><meta name=viewport content="width=device-width">
<style>html,body{margin:0;height:100%;overflow:hidden;background:#000}canvas{width:100vw;height:100vh;display:block}</style>
<canvas id=c></canvas><script>
const c = document.getElementById('c');
c.width = Math.round(innerWidth * devicePixelRatio); c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext('webgl2', { antialias: false });
const gaps = []; let last = 0;
function f(t) { if (last) gaps.push(t - last); last = t; gl.clearColor(0.5, 0.7, 0.9, 1); gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT); requestAnimationFrame(f); }
requestAnimationFrame(f);
window.emptyStats = () => { const g = gaps.slice(-120); return { frames: gaps.length, frameGapMs: g.reduce((a, b) => a + b, 0) / Math.max(1, g.length) }; };
</script>`;
