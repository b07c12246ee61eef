// Runs before the game's main. Two jobs:
//
// One tab plays. A Web Lock held for the page's life marks the tab that plays; a second tab of
// the same site waits (the page shows "MerryDen is open in another tab" with a button to play
// there) and starts when the lock comes free. Its button asks the playing tab, over a broadcast
// channel, to save, stop and let go. So two tabs never write over each other's progress.
//
// The player's folder /save/ lives in IndexedDB (emscripten's IDBFS) and is read back into memory
// once the tab may play. mdPersist(path) makes a change last: the whole folder (a few small
// files) goes to IndexedDB in one transaction started on the spot, so a save made as the tab
// closes still lands and a failed write (storage full: the transaction aborts) changes nothing
// stored. The connection is reopened when the browser closes it (site data cleared) and closed at
// once when another page deletes or upgrades the database, which would otherwise wait for ever.
// The first failure of a session is shown to the player (mdShowSaveProblem, from the page).
//
// A replay asked for with ?replay=URL is fetched into /replay/play.replay before main runs; it
// plays in a scratch folder of its own, so that tab neither waits for the others nor reads or
// writes the stored progress. The level editor (?editor=N) plays its tries on a record kept in
// memory: it neither waits for the playing tab nor touches the stored progress either.
//
// The editor's bot workers (bot-worker.js) load this same program without a page: none of this
// is theirs.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (typeof window !== 'object') return;
  FS.mkdir('/replay');
  FS.mkdir('/save');
  if (new URLSearchParams(location.search).has('editor')) return;
  FS.mount(IDBFS, {}, '/save');
  var replayUrl = new URLSearchParams(location.search).get('replay');
  if (replayUrl !== null) {
    addRunDependency('merryden-replay');
    fetch(replayUrl).then(function (res) {
      if (!res.ok) throw new Error('the server answered ' + res.status);
      return res.arrayBuffer();
    }).then(function (bytes) {
      FS.writeFile('/replay/play.replay', new Uint8Array(bytes));
    }).catch(function (e) {
      console.error('Replay: [' + replayUrl + '] cannot be fetched: ' + (e && e.message ? e.message : e));
    }).finally(function () {
      removeRunDependency('merryden-replay');
    });
    return;
  }
  addRunDependency('merryden-save');
  Module.mdTab.whenPlaying(function () {
    Module.mdStorage.watch();
    FS.syncfs(true, function (err) {
      if (err) Module.mdStorage.failed(err, 'read');
      else Module.mdStorage.loaded();
      removeRunDependency('merryden-save');
    });
  });
});

Module.mdStorage = (function () {
  var MOUNT = '/save';
  var pending = 0;        // transactions started and not yet finished
  var stored = {};        // paths IndexedDB holds, as far as this tab knows
  var readOk = false;     // the stored progress was read: writing cannot lose any of it
  var told = false;
  var self = { failures: 0, lastError: '' };

  function reason(err) {
    var name = err && err.name ? err.name : '';
    if (name === 'QuotaExceededError') return 'the storage the browser allows this site is full.';
    if (name === 'SecurityError' || name === 'NotAllowedError' || name === 'UnknownError' || name === 'InvalidAccessError')
      return 'the browser does not let this site store data (private mode or blocked site data).';
    return 'the browser refused to store it (' + (err && err.message ? err.message : String(err)) + ').';
  }

  self.failed = function (err, what) {
    self.failures++;
    self.lastError = (err && err.name) || String(err);
    console.warn('Save: cannot ' + (what || 'store') + ' the progress: ' + (err && err.message ? err.message : err));
    if (told) return;
    told = true;
    var text = "Your progress can't be saved in this browser: " + reason(err);
    if (Module.mdShowSaveProblem) Module.mdShowSaveProblem(text);
  };

  // The database connection IDBFS keeps, watched: closed by the browser (site data cleared), it
  // is forgotten and reopened by the next save; asked to make way (another page deletes it), it
  // closes at once.
  function forget(db) {
    if (IDBFS.dbs[MOUNT] === db) delete IDBFS.dbs[MOUNT];
  }
  function watchDb(db) {
    if (!db || db.mdWatched) return db;
    db.mdWatched = true;
    db.addEventListener('close', function () {
      console.warn('Save: the browser closed the storage; it is opened again for the next save');
      forget(db);
      stored = {};
    });
    db.addEventListener('versionchange', function () {
      console.warn('Save: another page replaces the storage; this tab lets go of it');
      db.close();
      forget(db);
      stored = {};
    });
    return db;
  }
  self.watch = function () {
    var getDB = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      getDB(name, function (err, db) { callback(err, watchDb(db)); });
    };
  };

  // Every file and folder under /save/ as IDBFS stores it.
  function localEntries() {
    var out = {};
    var walk = function (dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          out[path] = { timestamp: stat.mtime, mode: stat.mode };
          walk(path);
        } else if (FS.isFile(stat.mode)) {
          var node = FS.lookupPath(path).node;
          out[path] = { timestamp: stat.mtime, mode: stat.mode, contents: MEMFS.getFileDataAsTypedArray(node) };
        }
      });
    };
    walk(MOUNT);
    return out;
  }

  self.loaded = function () {
    readOk = true;
    stored = {};
    Object.keys(localEntries()).forEach(function (p) { stored[p] = true; });
  };

  function write(db, retry) {
    var entries = localEntries();
    var tx;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      // "The database connection is closing": open it again once.
      forget(db);
      if (retry) return open(false);
      return self.failed(e);
    }
    pending++;
    var done = false;
    var finish = function (err) {
      if (done) return;
      done = true;
      pending--;
      if (err) return self.failed(err);
      stored = {};
      Object.keys(entries).forEach(function (p) { stored[p] = true; });
    };
    // Storage full makes the transaction abort (the requests themselves succeeded): listen there.
    tx.oncomplete = function () { finish(null); };
    tx.onabort = function () { finish(tx.error || new Error('the write was aborted')); };
    tx.onerror = function (e) { e.preventDefault(); };
    try {
      var files = tx.objectStore(IDBFS.DB_STORE_NAME);
      Object.keys(entries).forEach(function (p) { files.put(entries[p], p); });
      Object.keys(stored).forEach(function (p) { if (!entries[p]) files.delete(p); });
      if (tx.commit) tx.commit();
    } catch (e) {
      try { tx.abort(); } catch (ignored) {}
      finish(e);
    }
  }

  function open(retry) {
    var db = IDBFS.dbs[MOUNT];
    if (db) return write(db, retry);
    pending++;
    IDBFS.getDB(MOUNT, function (err, db) {
      pending--;
      if (err) return self.failed(err);
      write(db, false);
    });
  }

  self.persist = function () {
    // Progress that could not be read is not written over: it may still be there for a later visit.
    if (!readOk || Module.mdTab.yielded) return;
    open(true);
  };
  self.synced = function () { return pending === 0; };
  return self;
})();

Module.mdPersist = function () { Module.mdStorage.persist(); };
Module.mdSynced = function () { return Module.mdStorage.synced(); };

Module.mdTab = (function () {
  var LOCK = 'merryden-play', TAKE_FLAG = 'merryden-take';
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('merryden') : null;
  var self = { playing: false, yielded: false };
  var release = null;

  function hold(start) {
    return function (lock) {
      if (!lock) return null;
      self.playing = true;
      if (Module.mdHideOtherTab) Module.mdHideOtherTab();
      start();
      return new Promise(function (resolve) { release = resolve; });
    };
  }

  // Another tab wants to play: save, stop and let go once the save has reached IndexedDB.
  function yieldToOther() {
    if (!self.playing || self.yielded) return;
    if (Module._md_page_hidden) Module._md_page_hidden();
    self.yielded = true;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    if (Module.mdAudio && Module.mdAudio.ctx) Module.mdAudio.ctx.suspend();
    var letGo = function () {
      if (!Module.mdSynced()) return setTimeout(letGo, 20);
      self.playing = false;
      if (release) release();
    };
    letGo();
    showOther(function () {
      // The game in memory is behind the other tab's: start again from the stored progress.
      try { sessionStorage.setItem(TAKE_FLAG, '1'); } catch (e) {}
      location.reload();
    });
  }

  function showOther(playHere) {
    if (Module.mdShowOtherTab) Module.mdShowOtherTab(playHere);
  }

  self.whenPlaying = function (start) {
    if (!navigator.locks) { // not a secure context: nothing to coordinate with
      console.warn('Tabs: this page cannot see other tabs (no Web Locks here); it plays on its own');
      self.playing = true;
      start();
      return;
    }
    if (channel) channel.onmessage = function (e) { if (e.data === 'take') yieldToOther(); };
    var take = false;
    try { take = sessionStorage.getItem(TAKE_FLAG) === '1'; sessionStorage.removeItem(TAKE_FLAG); } catch (e) {}
    var wait = function () { navigator.locks.request(LOCK, hold(start)); };
    var askOther = function () { if (channel) channel.postMessage('take'); };
    if (take) {
      askOther();
      wait();
      return;
    }
    navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
      if (lock) return hold(start)(lock);
      // Another tab plays: offer to play here, and start by ourselves once it closes.
      showOther(askOther);
      wait();
      return null;
    });
  };
  return self;
})();
