// The save store's mirror in IndexedDB (src/platform/save/BrowserMirror.cpp writes it). The store's file lives
// in the page's memory and reaches IndexedDB only when the page copies its folder there, which a tab that is
// closed or killed may never do; so every commit of the store also goes to IndexedDB at once, as a transaction of
// its own holding the entries it changed (a few dozen bytes, not the file), and the store reads it back when it
// opens. One record per save path and key: {path, key (hex), type, value, seq}, seq the commit that wrote it.
//
// A commit counts as kept once its transaction completes; transactions complete in the order they were made, so
// Module.savesKept (the newest kept commit) only grows towards Module.savesWritten (the newest handed over), and
// each completion is announced to the page as a 'torvane-save-kept' event with the commit's number. Nothing waits in the page: each transaction is committed
// as soon as it is made, so hiding or closing the page has nothing of the mirror's left to flush.
(function () {
  if (typeof indexedDB === 'undefined') return;  // the store then keeps only its file
  var kDatabase = 'torvane-save', kEntries = 'entries';
  var database = null;
  var held = {};  // path -> hex key -> record: what IndexedDB holds, with the writes handed to it since
  Module.savesKept = 0;
  Module.savesWritten = 0;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('torvane-save-mirror');
    var finished = false;
    function finish() {
      if (finished) return;
      finished = true;
      removeRunDependency('torvane-save-mirror');
    }
    var request;
    try {
      request = indexedDB.open(kDatabase, 1);
    } catch (e) {
      console.error('error: save: IndexedDB cannot be opened (' + e + '); the save is kept only in its file');
      finish();
      return;
    }
    request.onupgradeneeded = function () { request.result.createObjectStore(kEntries, { keyPath: ['path', 'key'] }); };
    request.onerror = function () {
      console.error('error: save: IndexedDB cannot be opened (' + request.error + '); the save is kept only in its file');
      finish();
    };
    request.onsuccess = function () {
      var db = request.result;
      var all = db.transaction(kEntries, 'readonly').objectStore(kEntries).getAll();
      all.onsuccess = function () {
        all.result.forEach(function (r) { (held[r.path] = held[r.path] || {})[r.key] = r; });
        database = db;
        finish();
      };
      all.onerror = function () {
        console.error('error: save: the copy in IndexedDB cannot be read (' + all.error + '); the file alone counts');
        finish();
      };
    };
  });

  Module.torvaneSaveMirror = {
    available: function () { return database !== null; },
    // The records of a save path as its store opens (a store may open more than once in a page's life).
    load: function (path) {
      var records = held[path] || {};
      return JSON.stringify(Object.keys(records).map(function (k) {
        var r = records[k];
        return { key: r.key, type: r.type, value: r.value, seq: r.seq };
      }));
    },
    // One commit: its entries ([[hexKey, type, value], ...]) put in one transaction; with reset, everything of
    // the path is replaced by them.
    write: function (path, seq, entriesJson, reset) {
      var entries = JSON.parse(entriesJson);
      var tx;
      try {
        tx = database.transaction(kEntries, 'readwrite', { durability: 'strict' });
      } catch (e) {
        console.error('error: save: commit ' + seq + ' could not be written to IndexedDB (' + e + ')');
        return;
      }
      Module.savesWritten = Math.max(Module.savesWritten, seq);
      var store = tx.objectStore(kEntries);
      if (reset) {
        store.delete(IDBKeyRange.bound([path, ''], [path, '\uffff']));
        held[path] = {};
      }
      var records = held[path] = held[path] || {};
      entries.forEach(function (e) {
        var record = { path: path, key: e[0], type: e[1], value: e[2], seq: seq };
        store.put(record);
        records[record.key] = record;
      });
      tx.oncomplete = function () {
        Module.savesKept = Math.max(Module.savesKept, seq);
        window.dispatchEvent(new CustomEvent('torvane-save-kept', { detail: seq }));
      };
      tx.onabort = function () {
        console.error('error: save: commit ' + seq + ' could not be written to IndexedDB (' + tx.error + ')');
      };
      if (tx.commit) tx.commit();
    },
  };
})();
