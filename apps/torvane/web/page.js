// The page's side of the game in a browser, run before the program starts: the download of the program and its
// first content with a progress bar, the late files after the first frame, the canvas, the console, the
// address's query as the command line, the save folder in IndexedDB, sound after the first touch, and the
// service worker that makes a second visit work offline.
(function () {
  var build = window.torvaneBuild;  // the build's files (index.html, written by tools/web/pack.mjs)
  var loading = document.getElementById('loading');
  var bar = document.getElementById('bar');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var stopped = false;
  // What stops the game is shown on the loading screen, brought back for it, in place of the progress.
  function showProblem(text) {
    stopped = true;
    loading.style.display = 'flex';
    bar.style.display = 'none';
    statusLine.textContent = (statusLine.dataset.problem ? statusLine.textContent + '\n' : '') + text;
    statusLine.dataset.problem = '1';
  }

  // --- the first download: the program and the first screen's content, with the bytes received of the total ---
  var received = { js: build.js.size, wasm: 0, pack: 0 };  // the script has arrived when this runs
  var total = build.js.size + build.wasm.size + build.pack.size;
  Module.torvaneProgress = [];  // each step of the bar, for tests: [bytes received, total]
  // The bar is drawn once a frame, not at each chunk: the program compiles and starts on this thread meanwhile.
  var drawing = false;
  function drawProgress() {
    drawing = false;
    var got = received.js + received.wasm + received.pack;
    var percent = Math.min(100, Math.floor(100 * got / total));
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
  }
  function progress(key, bytes) {
    received[key] += bytes;
    Module.torvaneProgress.push([received.js + received.wasm + received.pack, total]);
    if (!drawing) {
      drawing = true;
      requestAnimationFrame(drawProgress);
    }
  }
  function counted(response, key) {
    if (!response.ok) throw new Error(response.url + ': ' + response.status + ' ' + response.statusText);
    return response.body.pipeThrough(new TransformStream({
      transform: function (chunk, out) { progress(key, chunk.length); out.enqueue(chunk); },
    }));
  }
  function failed(what) {
    return function (error) { showProblem('Torvane could not load ' + what + ': ' + (error && error.message || error)); };
  }

  // The downloads index.html began with the script's, or (a page without them) begun here.
  var begun = window.torvaneDownloads || {};
  function download(key) {
    var started = begun[key];
    begun[key] = null;
    return started || fetch(build[key].url);
  }

  // The program compiles while it downloads.
  Module.instantiateWasm = function (imports, receive) {
    download('wasm')
      .then(function (response) {
        var body = new Response(counted(response, 'wasm'), { headers: { 'Content-Type': 'application/wasm' } });
        return WebAssembly.instantiateStreaming(body, imports);
      })
      .then(function (result) { receive(result.instance, result.module); }, failed('the program'));
    return {};
  };

  // The pack: "TVPK", the index's length, the index ([[path, size], ...]), the files one after another.
  var packBytes = download('pack')
    .then(function (response) { return new Response(counted(response, 'pack')).arrayBuffer(); });
  function unpack(buffer) {
    var view = new DataView(buffer);
    var bytes = new Uint8Array(buffer);
    if (String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== 'TVPK') throw new Error('the content pack is damaged');
    var indexLength = view.getUint32(4, true);
    var index = JSON.parse(new TextDecoder().decode(bytes.subarray(8, 8 + indexLength)));
    var at = 8 + indexLength;
    index.forEach(function (entry) {
      writeContent(entry[0], bytes.subarray(at, at + entry[1]));
      at += entry[1];
    });
  }
  var contentFolder = '/content';
  function writeContent(path, bytes) {
    var file = contentFolder + '/' + path;
    FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
    FS.writeFile(file, bytes);
  }

  // --- the late files: fetched after the first frame, two at a time, a file the game asks for first ---
  var late = build.late.slice();
  var missing = {};
  late.forEach(function (item) { missing[item.path] = true; });
  var fetching = 0;
  Module.torvaneLateDone = late.length === 0;
  Module.torvaneWant = function (path) {  // FrameLoop.cpp: the game needs this file now
    for (var i = 0; i < late.length; ++i)
      if (late[i].path === path) { late.unshift(late.splice(i, 1)[0]); break; }
  };
  function next() {
    --fetching;
    fetchLate();
  }
  function fetchLate() {
    while (!stopped && fetching < 2 && late.length) {
      var item = late.shift();
      ++fetching;
      fetch(item.url)
        .then(function (response) {
          if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
          return response.arrayBuffer();
        })
        .then(arrived.bind(null, item), function (error) {
          // Offline or the host gone for a moment: that file is tried again a little later.
          console.warn('torvane: ' + item.path + ' did not arrive (' + (error && error.message || error) + '); trying again');
          setTimeout(function () { late.push(item); fetchLate(); }, 2000);
        })
        .then(next, next);
    }
    if (!fetching && !late.length && !Module.torvaneLateDone) {
      Module.torvaneLateDone = true;
      registerWorker();
    }
  }
  function arrived(item, buffer) {
    if (stopped) return;
    writeContent(item.path, new Uint8Array(buffer));
    delete missing[item.path];
    // The folder's list stays true, so an app started again (a restart) waits only for what is still missing.
    FS.writeFile(contentFolder + '/late-files.txt', Object.keys(missing).map(function (p) { return p + '\n'; }).join(''));
    ccall('torvane_content_arrived', 'number', ['string'], [item.path]);
  }

  // --- a second visit without the network: the worker keeps this build's files (over HTTPS or from this
  // machine; a page served over plain HTTP from a network address plays as it is, without one) ---
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () { Module.torvaneOfflineReady = true; }, function (error) {
      console.warn('torvane: the page will not work offline: ' + error);
    });
  }

  Module.canvas = document.getElementById('canvas');

  // Standard output and error, one console message a line (log:, error:, analytics:, traces, inspections).
  Module.print = function (line) { console.log(line); };
  Module.printErr = function (line) {
    if (/^torvane: first interactive frame/.test(line)) {
      // With --timing: the page's own clock (from the navigation) at the first animation frame after the
      // first picture, for the benchmark.
      requestAnimationFrame(function () { Module.firstInteractiveFrameMs = performance.now(); });
    }
    // Timings and notes are the game's own lines; the rest of standard error is a problem, and what stops the
    // game (broken content, a bad script or flag) is shown, not only logged.
    if (/^torvane: (first interactive frame|scene scale|saved |\d+ frames in)/.test(line)) {
      console.log(line);
      return;
    }
    if (/^(torvane: |content error: |script:)/.test(line)) showProblem(line);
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
  // #replay=CODE, a shared match: a fragment, so it never reaches a server. A replay holds only a match's
  // inputs and plays on a store of its own, so every page honours it; the game follows it.
  var replayCode = /(?:^#|&)replay=([A-Za-z0-9_-]*)/.exec(window.location.hash);
  var replayFile = '/tmp/page-replay.txt';
  if (replayCode && scriptText === null) args.push('--replay', replayFile);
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
    if (replayCode && scriptText === null) FS.writeFile(replayFile, replayCode[1]);
    addRunDependency('torvane-content');
    packBytes.then(function (buffer) {
      unpack(buffer);
      removeRunDependency('torvane-content');
    }).catch(failed('its content'));
  });
  // The first frame is out (the program says so through FrameLoop.cpp; its start-up runs in slices after main
  // has returned): the loading screen goes, the late files come, and the page asks that the save is kept even
  // when the phone runs short of space.
  Module.torvaneStarted = function () {
    if (stopped) return;
    loading.style.display = 'none';
    fetchLate();
    if (Module.torvaneLateDone) registerWorker();
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) { Module.storagePersisted = granted; });
    }
  };

  // For tests: the middle of a control (an object path) in CSS pixels from the canvas's top-left, or null.
  Module.torvaneControlAt = function (path) {
    var answer = ccall('torvane_control_centre', 'string', ['string'], [path]);
    if (!answer) return null;
    var xy = answer.split(' ').map(Number), canvas = Module.canvas;
    return { x: xy[0] * canvas.clientWidth / canvas.width, y: (canvas.height - xy[1]) * canvas.clientHeight / canvas.height };
  };
  Module.onAbort = function (what) { showProblem('Torvane stopped: ' + what); };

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
