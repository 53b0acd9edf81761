// The page around the game: the download's progress, the browser's storage for saves, sound after the
// first touch, the service worker, and window.seatmates for tools and tests.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const progress = document.getElementById('progress');
  const statusLine = document.getElementById('loading-status');
  const noticeBox = document.getElementById('notice');

  function notice(text) {
    noticeBox.textContent = text;
    noticeBox.hidden = false;
  }

  // ---- Saves: /save is IndexedDB (emscripten's IDBFS), read once at start. The game writes its store
  // there; after every write the page copies the folder to IndexedDB at once, in one transaction issued
  // before the page's code returns (no read of IndexedDB first), so nothing waits on a later task.
  // Transactions on one store run in the order they were made, so the last copy always wins. The page
  // going away (hidden, or closed, reloaded or navigated away) first asks the game to write what it
  // holds back and copies again.
  let storage = 'starting';  // 'ok' or 'refused'
  const STORE = 'FILE_DATA';  // IDBFS's object store: path -> {timestamp, mode, contents}
  let stored = new Set();  // the paths IndexedDB holds
  function refuse(why) {
    if (storage === 'refused') return;
    storage = 'refused';
    console.warn('Saves are off in this browser: ' + why);
    notice('This browser does not let the game keep its saves (' + why + '). You can play, but progress, ' +
           'coins and settings are lost when the page closes.');
  }
  function localEntries() {
    const FS = Module.FS;
    const out = new Map();
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const st = FS.stat(path);
        if (FS.isDir(st.mode)) {
          out.set(path, { timestamp: st.mtime, mode: st.mode });
          walk(path);
        } else if (FS.isFile(st.mode)) {
          out.set(path, { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) });
        }
      }
    };
    walk('/save');
    return out;
  }
  function copyStore() {
    if (storage !== 'ok') return;
    const db = Module.IDBFS.dbs['/save'];
    if (!db) return;
    let tx;
    try {
      const local = localEntries();
      // strict: complete only once the copy is on disk, not just in the browser's memory.
      tx = db.transaction([STORE], 'readwrite', { durability: 'strict' });
      const files = tx.objectStore(STORE);
      for (const [path, entry] of local) files.put(entry, path);
      // What the game deleted (a rollback journal after its transaction) goes too: a stale journal
      // beside a newer store would undo the newer store at the next start.
      for (const path of stored) if (!local.has(path)) files.delete(path);
      stored = new Set(local.keys());
      tx.onerror = (e) => {
        e.preventDefault();
        refuse('the storage refused the save: ' + ((tx.error && (tx.error.message || tx.error.name)) || 'unknown'));
      };
      tx.oncomplete = () => { window.seatmates.saves += 1; };
      if (tx.commit) tx.commit();  // sent now, not when this task ends
    } catch (e) {
      refuse('the storage refused the save: ' + (e.message || e.name || e));
    }
  }
  // ---- Files the designer saves in the level editor (?editor): kept in the page's storage with the
  // store (/save/levels) and offered as a download, so the level can be taken out of the browser.
  // The folder's order lists the build's own levels too (copied there for the editor). The order the
  // designer downloads lists only the levels that are theirs: a level whose file is the build's,
  // unchanged, is left out, so the order plays from a folder holding just the designer's downloads.
  function designersOrder(path, text) {
    const FS = Module.FS;
    const folder = path.slice(0, path.lastIndexOf('/'));
    let names;
    try {
      names = JSON.parse(text);
    } catch (e) {
      return text;
    }
    if (!Array.isArray(names)) return text;
    const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
    const mine = names.filter((n) => {
      if (typeof n !== 'string') return true;
      try {
        return !same(FS.readFile(folder + '/' + n), FS.readFile('/content/levels/' + n));
      } catch (e) {
        return true;  // not one of the build's levels
      }
    });
    return '[\n' + mine.map((n) => '  ' + JSON.stringify(n)).join(',\n') + (mine.length ? '\n' : '') + ']\n';
  }
  function fileWritten(path) {
    copyStore();
    let text;
    try {
      text = Module.FS.readFile(path, { encoding: 'utf8' });
    } catch (e) {
      return;
    }
    const name = path.split('/').pop();
    if (name === 'order.json') text = designersOrder(path, text);
    const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    window.seatmates.downloads.push(name);
  }
  const editorLink = document.getElementById('mode-link');
  if (editorLink && new URLSearchParams(location.search).has('editor')) {
    editorLink.textContent = 'Play the game';
    editorLink.href = './';
  }

  function pageGoesAway() {
    if (Module.calledRun && Module._seatmates_page_hidden) Module.ccall('seatmates_page_hidden', null, [], []);
    copyStore();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') pageGoesAway();
  });
  window.addEventListener('pagehide', pageGoesAway);

  function openStorage() {
    const FS = Module.FS;
    FS.mkdir('/save');
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      refuse('no IndexedDB');
      return;
    }
    try {
      FS.mount(Module.IDBFS, {}, '/save');
    } catch (e) {
      refuse('IndexedDB cannot be used: ' + e);
      return;
    }
    Module.addRunDependency('seatmates-saves');
    FS.syncfs(true, (err) => {
      if (err) {
        refuse('IndexedDB cannot be read: ' + (err.message || err.name || err));
      } else {
        storage = 'ok';
        stored = new Set(localEntries().keys());
      }
      Module.removeRunDependency('seatmates-saves');
    });
  }

  // ---- Sound: browsers start audio only after a touch or click; the first one resumes it.
  function resumeAudio() {
    const sdl = Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }
  for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown']) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  }

  // ---- The download's progress (emscripten reports "Downloading data... (done/total)").
  function setStatus(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m && Number(m[2]) > 0) {
      progress.value = Number(m[1]) / Number(m[2]);
      statusLine.textContent = 'Downloading… ' + Math.round(100 * progress.value) + '%';
    } else if (text) {
      statusLine.textContent = text.replace(/\.\.\./g, '…');
    }
  }

  // Tools and tests: run("state") runs runner lines and returns its JSON lines as text; lines(text)
  // returns them parsed.
  let readyResolve;
  window.seatmates = {
    ready: new Promise((resolve) => { readyResolve = resolve; }),
    firstFrameAt: null,
    saves: 0,
    downloads: [],  // the files the level editor offered as downloads, by name
    storage: () => storage,
    run(text) {
      return Module.ccall('seatmates_run', 'string', ['string'], [String(text)]);
    },
    lines(text) {
      return window.seatmates.run(text).split('\n').filter((l) => l).map((l) => JSON.parse(l));
    },
    // The page's sound: 'suspended' (browsers hold it back until the first touch, click or key),
    // 'running', or 'none' before the game has opened it.
    sound() {
      const sdl = Module.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
    },
    // Plays every level by its solution in the page's own frames (the benchmark).
    autoplay() {
      Module.ccall('seatmates_autoplay', null, [], []);
    },
    // What the page's frames cost so far: {frames, meanMs, worstMs, overBudget, slowest: [{frame, ms,
    // stepMs, paintMs, jobsMs, what, jobStepMs, job, newTextures, uploadedBytes}]} (what: "scene load",
    // "level start" or ""; job: the name of the background job whose step was the frame's longest;
    // newTextures, uploadedBytes: what its paint made and uploaded); reset starts again.
    frameCost(reset) {
      return JSON.parse(Module.ccall('seatmates_frame_cost', 'string', ['number'], [reset ? 1 : 0]));
    },
  };

  window.Module = {
    canvas: canvas,
    preRun: [openStorage],
    // A hook for tools that change the packed files before the game starts (e.g. a broken level).
    // It runs once the packed files are in place: before that, a file it wrote would be in the
    // packer's way ("FS error" on the packed copy) whenever the data arrives after preRun.
    onRuntimeInitialized: function () {
      if (typeof window.seatmatesBeforeStart === 'function') window.seatmatesBeforeStart(Module.FS);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus: setStatus,
    seatmatesSaved: copyStore,
    seatmatesFileWritten: fileWritten,
    seatmatesFirstFrame: () => {
      window.seatmates.firstFrameAt = performance.now();
      loading.classList.add('done');
      canvas.focus();
      readyResolve();
    },
    onAbort: (what) => {
      statusLine.textContent = 'The game stopped: ' + what;
      loading.classList.remove('done');
    },
  };
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    notice('The browser took the game\'s graphics away; reload the page to go on.');
  });
  if (!('WebAssembly' in window)) {
    statusLine.textContent = 'This browser cannot run the game (it has no WebAssembly).';
  }

  // ---- Installable and offline: the service worker keeps this build's files.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('No offline copy: ' + e));
    });
  }
})();
