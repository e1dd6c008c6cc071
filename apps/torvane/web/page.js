// The page's side of the game in a browser, run before the program starts: the canvas, the console, the
// address's query as the command line, the save folder in IndexedDB, and sound after the first touch.
(function () {
  var statusLine = document.getElementById('status');  // "Loading…" until the program runs
  function showStatus(text) {
    if (!statusLine) return;
    statusLine.textContent = text;
    statusLine.style.display = text ? 'flex' : 'none';
  }

  Module.canvas = document.getElementById('canvas');

  // Standard output and error, one console message a line (log:, error:, analytics:, traces, inspections).
  Module.print = function (line) { console.log(line); };
  Module.printErr = function (line) {
    if (/^torvane: first interactive frame/.test(line)) {
      // With --timing: the page's own clock (from the navigation) at the first animation frame after the
      // first picture, for the benchmark.
      requestAnimationFrame(function () { Module.firstInteractiveFrameMs = performance.now(); });
    } else if (/^(torvane: (?!saved )|content error: |script:)/.test(line)) {
      // What stops the game (no WebGL2, broken content, a bad script or flag) is shown, not only logged.
      showStatus((statusLine && statusLine.style.display !== 'none' ? statusLine.textContent + '\n' : '') + line);
    }
    console.error(line);
  };

  // ?args=WORDS (URL-encoded, split on spaces) become the program's arguments; ?script=TEXT (URL-encoded
  // commands, one a line) becomes a script file given to --script. The built-in content is preloaded at
  // /content; an explicit --content in args comes later and wins.
  // These hooks can write the player's save (--save /save/save.db with a script of `save` commands), so a
  // page served to others honours them only from this machine: a crafted link cannot edit a visitor's game.
  var query = new URLSearchParams(window.location.search);
  var local = /^(localhost|127(\.\d+){3}|\[::1\])$/.test(window.location.hostname);
  if (!local && (query.has('args') || query.has('script'))) {
    console.warn('torvane: the address\'s args= and script= are honoured only on a page served from this machine');
    query = new URLSearchParams();
  }
  var args = ['--content', '/content'];
  if (query.has('args')) {
    query.get('args').split(' ').forEach(function (word) { if (word) args.push(word); });
  }
  var scriptText = query.get('script');
  var scriptFile = '/tmp/page-script.txt';
  if (scriptText !== null) args.push('--script', scriptFile);
  Module.arguments = args;

  // The save folder lives in IndexedDB: /save is loaded from it before main runs, and copied back whenever the
  // page is hidden or closed. Each committed save reaches IndexedDB at once on its own (save-mirror.js).
  var saveFolder = '/save';
  var loaded = false, syncing = false, again = false;
  Module.torvanePersist = function () {
    if (!loaded) return;  // a copy before the load would replace the stored save with an empty folder
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (!err) Module.savesCopied = (Module.savesCopied || 0) + 1;
      if (err) console.error('error: the save could not be copied to IndexedDB: ' + err);
      if (again) { again = false; Module.torvanePersist(); }
    });
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.torvanePersist();
  });
  window.addEventListener('pagehide', function () { Module.torvanePersist(); });
  // For tests: whether a copy to IndexedDB is running or asked for.
  Module.savesPending = function () { return syncing || again; };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.TORVANE_SAVE = saveFolder + '/save.db';
    FS.mkdir(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    addRunDependency('torvane-save');
    FS.syncfs(true, function (err) {
      if (err) console.error('error: the saved game could not be read from IndexedDB: ' + err);
      loaded = true;
      removeRunDependency('torvane-save');
    });
    if (scriptText !== null) FS.writeFile(scriptFile, scriptText);
  });
  Module.onRuntimeInitialized = function () { showStatus(''); };

  // For tests: the middle of a control (an object path) in CSS pixels from the canvas's top-left, or null.
  Module.torvaneControlAt = function (path) {
    var answer = ccall('torvane_control_centre', 'string', ['string'], [path]);
    if (!answer) return null;
    var xy = answer.split(' ').map(Number), canvas = Module.canvas;
    return { x: xy[0] * canvas.clientWidth / canvas.width, y: (canvas.height - xy[1]) * canvas.clientHeight / canvas.height };
  };
  Module.onAbort = function (what) { showStatus('Torvane stopped: ' + what); };

  // Browsers start audio only from a user gesture; touchend and pointerup are the ones a phone counts.
  function resumeAudio() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id];
      if (ctx && ctx.audioCtx && ctx.audioCtx.state === 'suspended') ctx.audioCtx.resume();
    }
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });
})();
