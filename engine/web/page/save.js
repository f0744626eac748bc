// Linked before the game's code (--pre-js). The save folder lives on IndexedDB: it is
// mounted and read back before main() runs, and every change to a file in it is written
// back to IndexedDB right after the frame that made it (and when the page is hidden or
// closed), so progress survives closing the tab.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/save';
  var dirty = false, inFlight = false, failed = false;
  // Two tabs of the game share the folder. The one holding the browser's lock on it writes;
  // another reads it and never writes (the game says "another copy of the game is
  // running"), until the first closes: then it takes the lock, reads the folder again as the
  // first left it, and the game writes from its next scene on. Without Web Locks (an
  // address that is neither https nor localhost) every tab writes, as before.
  var lockName = 'vantorel-save';
  var owner = true;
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

  // IndexedDB writes finish after the page's last event handler: a tab closed right after
  // a change could lose it. When the page goes away with a write pending, the folder's
  // files (a few kilobytes) are also kept in localStorage, which is written at once; the
  // next start restores them, and the copy goes as soon as IndexedDB holds everything.
  var mirrorKey = 'vantorel-save-mirror';
  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text), bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }
  // The copy carries the time stamp of its newest file, the same stamp IndexedDB keeps
  // with that file once its write lands: a copy no newer than what IndexedDB holds is old
  // (that write landed after all, or another tab saved since) and must never win.
  function newestStamp(names) {
    var newest = 0;
    names.forEach(function (name) {
      if (name === '.' || name === '..' || /\.lock$|-shm$/.test(name)) return;
      try {
        var st = FS.stat(dir + '/' + name);
        if (FS.isFile(st.mode)) newest = Math.max(newest, st.mtime.getTime());
      } catch (e) { /* gone */ }
    });
    return newest;
  }
  function mirror() {
    try {
      stamp();
      var files = {};
      var names = FS.readdir(dir);
      names.forEach(function (name) {
        var path = dir + '/' + name;
        if (name === '.' || name === '..' || /\.lock$|-shm$/.test(name) || !FS.isFile(FS.stat(path).mode)) return;
        files[name] = toBase64(FS.readFile(path));
      });
      localStorage.setItem(mirrorKey, JSON.stringify({ files: files, stamp: newestStamp(names) }));
    } catch (e) {
      console.warn('Saved progress: no quick copy at closing (' + e + ')');
    }
  }
  function dropMirror() {
    try {
      if (localStorage.getItem(mirrorKey) !== null) localStorage.removeItem(mirrorKey);
    } catch (e) { /* storage off: nothing kept either */ }
  }
  function restoreMirror() {
    var kept = null;
    try {
      kept = JSON.parse(localStorage.getItem(mirrorKey) || 'null');
    } catch (e) { kept = null; }
    if (!kept || !kept.files) return;
    // A copy of an earlier build has no stamp: it may only fill an empty folder.
    var held = newestStamp(FS.readdir(dir));
    if (held > 0 && !(typeof kept.stamp === 'number' && kept.stamp > held)) {
      console.log('Saved progress: the copy kept at closing is not newer than the saved progress; dropped');
      dropMirror();
      return;
    }
    Object.keys(kept.files).forEach(function (name) {
      if (name.indexOf('/') !== -1) return;
      var path = dir + '/' + name;
      FS.writeFile(path, fromBase64(kept.files[name]));
      touched.add(path);
    });
    // A rollback journal kept beside a store restored whole would undo it.
    FS.readdir(dir).forEach(function (name) {
      if (/-journal$/.test(name) && !(name in kept.files)) FS.unlink(dir + '/' + name);
    });
    dirty = true; // written to IndexedDB at the first frame; the copy goes after that
  }
  window.addEventListener('pagehide', function () {
    if (!owner) return;
    persist();
    if (!dirty && !inFlight) return;
    mirror();
  });

  function persist() {
    if (!owner || !dirty || inFlight) return;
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
        if (!dirty) dropMirror();
      }
      if (dirty) setTimeout(persist, failed ? 2000 : 0);
    });
  }
  Module.vantorelSave = {
    persist: persist,
    settled: function () { return !dirty && !inFlight; },
    owner: function () { return owner; },
    mirror: mirror, // what closing the tab keeps in localStorage (tests)
    refused: function () { return failed; },
  };

  function readFolder(restore, then) {
    FS.syncfs(true, function (err) {
      if (err) console.warn('Saved progress: IndexedDB could not be read (' + err + '); starting fresh');
      if (restore) restoreMirror();
      then();
    });
  }
  var forever = function () { return new Promise(function () {}); }; // held until the page goes
  addRunDependency('vantorel-save');
  var begun = false;
  var started = function () {
    if (begun) return;
    begun = true;
    removeRunDependency('vantorel-save');
  };
  if (!(navigator.locks && navigator.locks.request)) {
    readFolder(true, started);
    return;
  }
  navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
    if (lock) {
      readFolder(true, started);
      return forever();
    }
    owner = false;
    console.log('Saved progress: another tab of the game is open; this one reads and does not save');
    readFolder(false, started);
    navigator.locks.request(lockName, function () {
      // The other tab closed: what it wrote last (or kept at closing) is read, then saved here.
      dirty = false;
      readFolder(true, function () {
        owner = true;
        console.log('Saved progress: the other tab closed; this one saves from its next scene on');
        persist();
      });
      return forever();
    });
  }).catch(function (e) {
    console.warn('Saved progress: no lock on the save folder (' + e + '); saving anyway');
    owner = true;
    readFolder(true, started);
  });
});
