// Runs before the game's main: the player's folder /save/ is the browser's IndexedDB, read back
// into memory first. mdPersist(path) makes a change last: the written file goes to IndexedDB at
// once, in a transaction started right away (so a save made as the tab closes still lands), and a
// full sync follows for removals and renames (one at a time; a change during one makes another).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('merryden-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Save: cannot read the stored progress: ' + err);
    removeRunDependency('merryden-save');
  });
});

(function () {
  var syncing = false, again = false, writing = 0;
  Module.mdSyncCount = 0;

  // The entry IDBFS itself stores for a file, put under its path.
  function storeFile(path) {
    var db = IDBFS.dbs['/save'];
    if (!db || !path) return;
    try {
      var stat = FS.stat(path);
      if (!FS.isFile(stat.mode)) return;
      var node = FS.lookupPath(path).node;
      var entry = { timestamp: stat.mtime, mode: stat.mode, contents: MEMFS.getFileDataAsTypedArray(node) };
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      writing++;
      tx.oncomplete = tx.onerror = tx.onabort = function () { writing--; };
      tx.objectStore(IDBFS.DB_STORE_NAME).put(entry, path);
      if (tx.commit) tx.commit();
    } catch (e) {
      console.warn('Save: cannot store ' + path + ': ' + e);
    }
  }

  function syncAll() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Save: cannot store the progress: ' + err);
      else Module.mdSyncCount++;
      if (again) { again = false; syncAll(); }
    });
  }

  Module.mdPersist = function (path) {
    storeFile(path);
    syncAll();
  };
  Module.mdSynced = function () { return !syncing && !again && writing === 0; };
})();
