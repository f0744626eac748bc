// Linked before the game's code (--pre-js), after save.js. The flights the game keeps (the
// last mission flight, and the flights that set a mission's best time and best landing:
// app/FlightStore.h) are files in the folder /flights, read back from IndexedDB before
// main() runs and stored there each time the game changes one. They have a database of
// their own, apart from the save's: a flight (up to 8 MiB) never goes into the save's
// quick localStorage copy, and one the browser will not store (its quota used up) is
// dropped with a log line, while the save goes on being written as before. Like the save, a
// second tab of the game reads them and stores none.
Module.preRun.push(function () {
  var dir = '/flights';
  var dbName = 'vantorel-flights', storeName = 'flights';
  FS.mkdir(dir);
  var db = null;
  var flights = Module.vantorelFlights = {
    pending: 0,   // stores under way (tests wait for 0)
    dropped: [],  // the files the browser refused (tests)
    changed: changed,
  };

  // The page's way to play a flight's text (a recording, from a shared link or file) in
  // the game's replay viewer: the player's saved progress and kept flights are not touched,
  // and the viewer's BACK (or the back key) returns to the main menu. True when it started;
  // false, with the reason in the log and on the screen, when the text was refused.
  // Flights are large: the text goes through the heap, not the stack ccall would use.
  Module.vantorelWatchFlight = function (text) {
    if (typeof text !== 'string' || typeof Module._vantorel_watch_flight !== 'function') return false;
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    if (!p) return false;
    try {
      stringToUTF8(text, p, n);
      return Module._vantorel_watch_flight(p) === 1;
    } finally {
      _free(p);
    }
  };

  // The page's own log (the console, and the test hook's lines).
  function warn(text) {
    if (typeof Module.printErr === 'function') Module.printErr(text);
    else console.warn(text);
  }

  function owner() { return !Module.vantorelSave || Module.vantorelSave.owner(); }
  function finished() { flights.pending = Math.max(0, flights.pending - 1); }
  function dropped(file, err) {
    flights.dropped.push(file);
    warn('Kept flights: ' + file + ' could not be stored (' + err + '); it is dropped');
    // An older flight under that name would be offered at the next start as if it were this one.
    try {
      db.transaction(storeName, 'readwrite').objectStore(storeName).delete(file);
    } catch (e) { /* nothing more to do */ }
  }

  // The game changed /flights/FILE (written, replaced or removed): IndexedDB follows.
  function changed(file) {
    if (!db || !owner() || typeof file !== 'string' || file.indexOf('/') !== -1) return;
    var bytes = null;
    try {
      bytes = FS.readFile(dir + '/' + file);
    } catch (e) { bytes = null; /* removed */ }
    var tx;
    try {
      tx = db.transaction(storeName, 'readwrite');
      var store = tx.objectStore(storeName);
      if (bytes) store.put(bytes, file); else store.delete(file);
    } catch (e) {
      if (bytes) dropped(file, e);
      return;
    }
    flights.pending++;
    var said = false;
    tx.oncomplete = finished;
    var failed = function () {
      if (said) return;
      said = true;
      finished();
      if (bytes) dropped(file, tx.error || 'refused');
      else warn('Kept flights: ' + file + ' could not be removed (' + (tx.error || 'refused') + ')');
    };
    tx.onabort = failed;
    tx.onerror = function (e) { e.preventDefault(); failed(); };
  }

  if (typeof indexedDB === 'undefined') {
    warn('Kept flights: this browser has no IndexedDB; flights are kept until the page closes');
    return;
  }
  addRunDependency('vantorel-flights');
  var done = false;
  var started = function () {
    if (done) return;
    done = true;
    removeRunDependency('vantorel-flights');
  };
  var request;
  try {
    request = indexedDB.open(dbName, 1);
  } catch (e) {
    warn('Kept flights: IndexedDB could not be opened (' + e + '); none are kept');
    started();
    return;
  }
  request.onupgradeneeded = function () { request.result.createObjectStore(storeName); };
  request.onerror = function (e) {
    e.preventDefault();
    warn('Kept flights: IndexedDB could not be opened (' + request.error + '); none are kept');
    started();
  };
  request.onsuccess = function () {
    db = request.result;
    var read = db.transaction(storeName, 'readonly').objectStore(storeName).openCursor();
    read.onsuccess = function () {
      var cursor = read.result;
      if (!cursor) return started();
      var file = String(cursor.key);
      // The game checks each flight before offering it (a damaged one is not).
      if (file.indexOf('/') === -1 && cursor.value instanceof Uint8Array)
        FS.writeFile(dir + '/' + file, cursor.value);
      cursor.continue();
    };
    read.onerror = function (e) {
      e.preventDefault();
      warn('Kept flights: IndexedDB could not be read (' + read.error + '); starting with none');
      started();
    };
  };
});
