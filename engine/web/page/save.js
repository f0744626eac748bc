// Linked before the game's code (--pre-js). The save folder lives on IndexedDB: it is
// mounted and read back before main() runs, and every change to a file in it is written
// back to IndexedDB right after the frame that made it (and when the page is hidden or
// closed), so progress survives closing the tab.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/save';
  var dirty = false, inFlight = false, failed = false;
  var writesHeld = false; // writes held: IndexedDB holds what could not be read (below)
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
    if (!owner || writesHeld) return;
    persist();
    if (!dirty && !inFlight) return;
    mirror();
  });

  function persist() {
    if (!owner || !dirty || inFlight || writesHeld) return;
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
    held: function () { return writesHeld; },
  };

  // The folder is read back from IndexedDB record by record. IDBFS's own read fails whole at
  // the first record it cannot load (no mode, contents of a type it cannot write, a time
  // stamp that is not a date): the game would start on an empty folder, and the next write
  // would delete from IndexedDB every record that folder lacks. Here every record that loads
  // is kept. One that does not is set aside in IndexedDB, as "<name>.damaged-record-<ms>",
  // out of IDBFS's sight (with no time stamp it is neither read back nor deleted), and the
  // game finds a file in its place that is plainly not what it wrote: its own rules for a
  // damaged file take it from there (the store's last good copy restored, or what could be
  // saved saved anew, and the player told which). A record that cannot even be read, or
  // set aside, holds every write of this session, and the player is told progress can't
  // be saved: nothing is written over what could not be read.
  function loadable(v) {
    if (!v || typeof v !== 'object' || typeof v.mode !== 'number') return false;
    if (!(v.timestamp instanceof Date) || isNaN(v.timestamp.getTime())) return false;
    if (FS.isDir(v.mode)) return true;
    return FS.isFile(v.mode) && (typeof v.contents === 'string' || ArrayBuffer.isView(v.contents));
  }
  function asideOf(v) { return !!v && typeof v === 'object' && 'keptAside' in v && !('timestamp' in v); }
  function standIn(path, kept, when) {
    try {
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      var node = FS.analyzePath(path);
      if (node.exists && FS.isDir(node.object.mode)) return;
      FS.writeFile(path, 'This file of the saved progress could not be read back from the browser\'s storage. ' +
        'What the storage held is kept there as "' + kept + '".\n');
      var t = when instanceof Date && !isNaN(when.getTime()) ? when.getTime() : 0;
      FS.utime(path, t, t);
    } catch (e) {
      console.warn('Saved progress: no stand-in for ' + path + ' (' + e + ')');
    }
  }
  function readRecords(own, then) {
    var mount = FS.lookupPath(dir).node.mount;
    var unread = function (e) {
      console.warn('Saved progress: IndexedDB could not be read (' + e + '); nothing is saved over it');
      writesHeld = true;
      then();
    };
    IDBFS.getDB(dir, function (err, db) {
      if (err) return unread(err);
      var keys = [], values = {}, lost = [];
      try {
        var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        store.openKeyCursor().onsuccess = function (e) {
          var c = e.target.result;
          if (c) {
            keys.push(c.primaryKey);
            c.continue();
            return;
          }
          keys.forEach(function (key) {
            var q = store.get(key);
            q.onsuccess = function () { values[key] = q.result; };
            q.onerror = function (e) {
              e.preventDefault();
              lost.push(key);
            };
          });
        };
        tx.oncomplete = function () { place(db, keys, values, lost, own, mount, then); };
        tx.onabort = function () { unread(tx.error); };
      } catch (e) {
        unread(e);
      }
    });
  }
  function place(db, keys, values, lost, own, mount, then) {
    var seen = {}, damaged = [];
    keys.sort().forEach(function (key) {
      if (typeof key !== 'string' || !inSave(key) || lost.indexOf(key) !== -1) {
        if (lost.indexOf(key) !== -1) seen[key] = true;
        return;
      }
      var v = values[key];
      if (asideOf(v)) return;
      seen[key] = true;
      if (loadable(v)) {
        var here = FS.analyzePath(key);
        if (here.exists && FS.stat(key).mtime.getTime() === v.timestamp.getTime()) return; // as read before
        var failedHere = null;
        IDBFS.storeLocalEntry(key, v, function (e) { failedHere = e; });
        if (!failedHere) return;
      }
      damaged.push(key);
    });
    // Files of an earlier read that IndexedDB no longer holds (the other tab removed them).
    IDBFS.getLocalSet(mount, function (err, local) {
      if (err) return;
      Object.keys(local.entries).sort().reverse().forEach(function (path) {
        if (!seen[path]) IDBFS.removeLocalEntry(path, function () {});
      });
    });
    writesHeld = lost.length > 0;
    if (writesHeld) console.warn('Saved progress: IndexedDB could not read ' + lost.join(', ') + '; nothing is saved over it');
    if (!damaged.length) return then();
    var stamp = Date.now(), asides = {};
    damaged.forEach(function (key) {
      asides[key] = key + '.damaged-record-' + stamp;
      var v = values[key];
      standIn(key, own ? asides[key] : key, v && typeof v === 'object' ? v.timestamp : null);
    });
    // A tab that only reads leaves IndexedDB as it is; the one that writes sets them aside first.
    if (!own) return then();
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      damaged.forEach(function (key) {
        store.put({ keptAside: values[key], from: key, at: new Date(stamp) }, asides[key]);
        store.delete(key);
      });
      tx.oncomplete = function () {
        damaged.forEach(function (key) {
          console.warn('Saved progress: ' + key + ' could not be read back from IndexedDB; kept it there as ' + asides[key]);
        });
        then();
      };
      tx.onabort = function () {
        console.warn('Saved progress: could not set aside what IndexedDB could not read (' + tx.error + '); nothing is saved over it');
        writesHeld = true;
        then();
      };
    } catch (e) {
      console.warn('Saved progress: could not set aside what IndexedDB could not read (' + e + '); nothing is saved over it');
      writesHeld = true;
      then();
    }
  }

  function readFolder(restore, then) {
    readRecords(restore, function () {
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
