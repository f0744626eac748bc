// Linked before the game's code (--pre-js). The save folder lives on IndexedDB: it is
// mounted and read back before main() runs, and every change to a file in it is written
// back to IndexedDB right after the frame that made it (and when the page is hidden or
// closed), so progress survives closing the tab.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/save';
  var dirty = false, inFlight = false, failed = false;
  var touched = new Set();
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);

  function inSave(path) { return typeof path === 'string' && path.indexOf(dir + '/') === 0; }
  // Every way a file in the folder changes goes through one of these.
  function watch(name, pathOf) {
    var original = FS[name];
    if (typeof original !== 'function') return;
    FS[name] = function () {
      var r = original.apply(this, arguments);
      var p = pathOf.apply(null, arguments);
      if (inSave(p)) {
        dirty = true;
        touched.add(p);
      }
      return r;
    };
  }
  watch('write', function (stream) { return stream && stream.path; });
  watch('truncate', function (path) { return typeof path === 'string' ? path : ''; });
  watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  watch('rename', function (from, to) { return inSave(from) ? from : to; });
  watch('unlink', function (path) { return path; });

  // IndexedDB keeps a file when its time stamp differs from the stored one, and the
  // clock counts milliseconds: two commits in one millisecond would look like one. Each
  // changed file gets a stamp later than the last one written.
  var lastStamp = 0;
  function stamp() {
    touched.forEach(function (p) {
      try {
        var node = FS.lookupPath(p).node;
        lastStamp = Math.max(Date.now(), lastStamp + 1);
        node.timestamp = lastStamp;
      } catch (e) { /* removed since */ }
    });
    touched.clear();
  }

  function persist() {
    if (!dirty || inFlight) return;
    dirty = false;
    inFlight = true;
    stamp();
    FS.syncfs(false, function (err) {
      inFlight = false;
      if (err) {
        if (!failed) console.warn('Saved progress: IndexedDB refused a write (' + err + '); retrying');
        failed = true;
        dirty = true;
      } else {
        failed = false;
      }
      if (dirty) setTimeout(persist, failed ? 2000 : 0);
    });
  }
  Module.vantorelSave = {
    persist: persist,
    settled: function () { return !dirty && !inFlight; },
  };

  addRunDependency('vantorel-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Saved progress: IndexedDB could not be read (' + err + '); starting fresh');
    removeRunDependency('vantorel-save');
  });
});
