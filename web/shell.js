// The page around the web build of Longshot: loads the game with a progress bar, keeps the
// saved data in the browser's IndexedDB, asks for a tap (which unlocks sound and, where the
// browser allows, goes full screen in landscape), shows a "turn your phone" panel in portrait,
// holds the sound while the page is hidden and shows why the game stopped if it does.
(function () {
  'use strict';

  const DataDir = '/data';        // the game's data directory, kept in IndexedDB
  const ContentDir = '/content';  // packed into longshot.data at build time
  const TracePath = '/trace.jsonl';
  // The 3D view's cost grows with the canvas's pixels: phones draw at most twice their CSS
  // resolution and about 2.6 megapixels, which keeps a phone's GPU at its frame rate.
  const MaxPixelRatio = 2;
  const MaxCanvasPixels = 2.6e6;

  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const state = {
    navigationStart: performance.timeOrigin,
    runtimeReadyAt: null,   // ms after navigation: the program started
    interactiveAt: null,    // ms after navigation: the first frame with the level in view
    exitStatus: null,
    persistErrors: 0,
  };

  // --- Pixel ratio: the canvas follows its CSS size times this ---------------------------
  const realRatio = window.devicePixelRatio || 1;
  function cappedRatio() {
    const cssPixels = Math.max(1, window.innerWidth * window.innerHeight);
    return Math.max(1, Math.min(realRatio, MaxPixelRatio, Math.sqrt(MaxCanvasPixels / cssPixels)));
  }
  try {
    Object.defineProperty(window, 'devicePixelRatio', { get: cappedRatio, configurable: true });
  } catch (e) { /* an older browser keeps its own ratio */ }

  // --- Panels ----------------------------------------------------------------------------
  function show(id, visible) { $(id).classList.toggle('hidden', !visible); }
  function setProgress(fraction, text) {
    $('loading-fill').style.width = (Math.max(0, Math.min(1, fraction)) * 100).toFixed(1) + '%';
    if (text) $('loading-text').textContent = text;
  }
  function fail(message) {
    show('loading', false);
    show('tap', false);
    $('failure-text').textContent = message;
    show('failure', true);
  }
  const portrait = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  function updateRotate() { show('rotate', portrait.matches); }
  portrait.addEventListener('change', updateRotate);
  updateRotate();

  // --- Downloads with progress -----------------------------------------------------------
  async function download(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !response.body.getReader) {
      const buffer = await response.arrayBuffer();
      onBytes(buffer.byteLength, buffer.byteLength);
      return buffer;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      onBytes(received, total);
    }
    const bytes = new Uint8Array(received);
    let offset = 0;
    for (const chunk of chunks) { bytes.set(chunk, offset); offset += chunk.length; }
    return bytes.buffer;
  }

  // --- Saved data: IndexedDB behind the data directory -----------------------------------
  let persisting = false;
  let persistAgain = false;
  function persist() {
    const FS = Module.FS;
    if (!FS || !Module.longshotIdb) return;
    if (persisting) { persistAgain = true; return; }
    persisting = true;
    FS.syncfs(false, (error) => {
      persisting = false;
      if (error) {
        // A full or refused store costs the saving, not the game; say it once.
        if (state.persistErrors++ === 0) console.warn('longshot: progress could not be kept in this browser (' + error + ')');
      }
      if (persistAgain) { persistAgain = false; persist(); }
    });
  }

  function mountData() {
    const FS = Module.FS;
    FS.mkdir(DataDir);
    try {
      FS.mount(FS.filesystems.IDBFS, {}, DataDir);
      Module.longshotIdb = true;
    } catch (e) {
      console.warn('longshot: this browser keeps no saved data (' + e + ')');
      return;
    }
    Module.addRunDependency('longshot-data');
    FS.syncfs(true, (error) => {
      if (error) console.warn('longshot: the saved data could not be read (' + error + '); the game starts fresh');
      Module.removeRunDependency('longshot-data');
    });
  }

  // --- Sound: held while hidden, unlocked by the first tap -------------------------------
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function resumeAudio() { const c = audioContext(); if (c && c.state !== 'running') c.resume().catch(() => {}); }
  document.addEventListener('visibilitychange', () => {
    const c = audioContext();
    if (document.hidden) {
      if (c && c.state === 'running') c.suspend().catch(() => {});
      persist();
    } else if (!$('tap').classList.contains('hidden')) {
      // still waiting for the first tap: sound stays locked until then
    } else {
      resumeAudio();
    }
  });
  window.addEventListener('pagehide', persist);

  function onTap(event) {
    event.preventDefault();
    show('tap', false);
    resumeAudio();
    canvas.focus();
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (request && !document.fullscreenElement && params.get('fullscreen') !== '0') {
      Promise.resolve(request.call(root, { navigationUI: 'hide' }))
        .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock('landscape') : null)
        .catch(() => { /* the browser said no: the page plays where it is */ });
    }
  }
  $('tap').addEventListener('pointerup', onTap);

  // --- The game's arguments --------------------------------------------------------------
  function gameArguments() {
    const args = ['--content', ContentDir, '--data-dir', DataDir,
                  '--window', Math.max(1, window.innerWidth) + 'x' + Math.max(1, window.innerHeight)];
    const seed = params.get('seed');
    if (seed !== null && /^[0-9]{1,19}$/.test(seed)) args.push('--seed', seed);
    if (params.get('trace') === '1') args.push('--trace', TracePath, '--trace-no-real-time');
    // The 3D view's resolution: automatic unless asked (a fraction from 0.25 to 1, or "auto").
    const scale = params.get('render-scale');
    if (scale !== null && /^(auto|0?\.[0-9]{1,3}|1(\.0{1,3})?)$/.test(scale)) args.push('--render-scale', scale);
    return args;
  }

  // --- Start -----------------------------------------------------------------------------
  async function start() {
    const sizes = { wasm: [0, 0], data: [0, 0] };
    const report = () => {
      const received = sizes.wasm[0] + sizes.data[0];
      const total = Math.max(1, sizes.wasm[1] + sizes.data[1]);
      setProgress(received / total, 'Loading… ' + (received / 1048576).toFixed(1) + ' of ' + (total / 1048576).toFixed(1) + ' MB');
    };
    let wasm, data;
    try {
      [wasm, data] = await Promise.all([
        download('longshot.wasm', (r, t) => { sizes.wasm = [r, t || r]; report(); }),
        download('longshot.data', (r, t) => { sizes.data = [r, t || r]; report(); }),
      ]);
    } catch (e) {
      fail('The game could not be downloaded: ' + e.message);
      return;
    }
    setProgress(1, 'Starting…');

    window.Module = {
      canvas,
      arguments: gameArguments(),
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      preRun: [mountData],
      print: (text) => console.log(text),
      printErr: (text) => {
        if (text.startsWith('[error]') || text.startsWith('longshot:')) console.error(text);
        else if (text.startsWith('[warning]')) console.warn(text);
        else console.log(text);
      },
      onRuntimeInitialized: () => { state.runtimeReadyAt = performance.now(); },
      longshotPersist: persist,
      longshotInteractive: () => {
        if (state.interactiveAt !== null) return;
        state.interactiveAt = performance.now();
        show('loading', false);
        show('tap', params.get('tap') !== '0');
      },
      longshotExit: (status) => {
        state.exitStatus = status;
        persist();
        if (status !== 0) fail('It stopped with status ' + status + '; the browser console says why.');
      },
      onAbort: (what) => fail('It stopped: ' + what),
    };
    const script = document.createElement('script');
    script.src = 'longshot.js';
    script.onerror = () => fail('longshot.js could not be loaded');
    document.body.appendChild(script);
  }

  // For the page's tests and tools.
  window.longshot = {
    state,
    readTrace: () => {
      const FS = window.Module && Module.FS;
      return FS && FS.analyzePath(TracePath).exists ? FS.readFile(TracePath, { encoding: 'utf8' }) : '';
    },
    readData: (name) => Module.FS.readFile(DataDir + '/' + name, { encoding: 'utf8' }),
    writeData: (name, text) => {
      const FS = Module.FS;
      const file = DataDir + '/' + name;
      FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
      FS.writeFile(file, text);
      persist();
    },
    persist,
    persisting: () => persisting || persistAgain,
    // The centre of an interface object (a path as scripts name it) in CSS pixels from the
    // canvas's top left, or null.
    pointOf: (path) => {
      const at = Module.ccall('longshot_screen_point', 'number', ['string'], [path]) >> 2;
      if (Module.HEAPF32[at] !== 1) return null;
      const x = Module.HEAPF32[at + 1];
      const y = Module.HEAPF32[at + 2];
      return { x: x * canvas.clientWidth / canvas.width, y: (canvas.height - y) * canvas.clientHeight / canvas.height };
    },
  };

  start();
})();
