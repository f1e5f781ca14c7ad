// The page around the show: the canvas, the sound, the keyboard, opening show files, full
// screen and playing again. The show itself runs in intro.wasm (web_main.cpp).
'use strict';

(() => {
  const screen = document.getElementById('screen');
  const picture = document.getElementById('picture');
  const overlay = document.getElementById('overlay');
  const playButton = document.getElementById('play');
  const fileInput = document.getElementById('file');
  const builtinButton = document.getElementById('builtin');
  const fullscreenButton = document.getElementById('fullscreen');
  const message = document.getElementById('message');

  // KeyboardEvent.code to the key's USB HID usage, the numbering the keystroke rule works in.
  const usageOfCode = (() => {
    const map = {};
    'ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('').forEach((c, i) => { map['Key' + c] = 4 + i; });
    '1234567890'.split('').forEach((c, i) => { map['Digit' + c] = 30 + i; });
    for (let i = 1; i <= 12; ++i) map['F' + i] = 57 + i;
    const named = [
      ['Enter', 40], ['Escape', 41], ['Backspace', 42], ['Tab', 43], ['Space', 44],
      ['Minus', 45], ['Equal', 46], ['BracketLeft', 47], ['BracketRight', 48],
      ['Backslash', 49], ['Semicolon', 51], ['Quote', 52], ['Backquote', 53], ['Comma', 54],
      ['Period', 55], ['Slash', 56], ['CapsLock', 57], ['PrintScreen', 70], ['ScrollLock', 71],
      ['Pause', 72], ['Insert', 73], ['Home', 74], ['PageUp', 75], ['Delete', 76], ['End', 77],
      ['PageDown', 78], ['ArrowRight', 79], ['ArrowLeft', 80], ['ArrowDown', 81],
      ['ArrowUp', 82], ['NumLock', 83], ['NumpadDivide', 84], ['NumpadMultiply', 85],
      ['NumpadSubtract', 86], ['NumpadAdd', 87], ['NumpadEnter', 88], ['Numpad1', 89],
      ['Numpad2', 90], ['Numpad3', 91], ['Numpad4', 92], ['Numpad5', 93], ['Numpad6', 94],
      ['Numpad7', 95], ['Numpad8', 96], ['Numpad9', 97], ['Numpad0', 98],
      ['NumpadDecimal', 99], ['IntlBackslash', 100], ['ContextMenu', 101],
      ['ControlLeft', 224], ['ShiftLeft', 225], ['AltLeft', 226], ['MetaLeft', 227],
      ['ControlRight', 228], ['ShiftRight', 229], ['AltRight', 230], ['MetaRight', 231],
    ];
    for (const [code, usage] of named) map[code] = usage;
    return map;
  })();

  let module = null;
  let state = 'loading';  // loading, ready, playing, ended
  let showName = 'built-in show';
  let pendingStart = null;  // a show to start as soon as the one playing has stopped
  let audio = null;  // {context, node} once sound has started

  // ---- the picture: each refresh into a canvas of its own size, then shown at 4:3, sharp ----
  // The visible canvas holds the refresh enlarged by whole multiples with nearest neighbour; the
  // browser scales that the rest of the way to the 4:3 rectangle, smoothly. Sharp pixels at any
  // size, without the uneven columns of plain nearest neighbour, and one copy per frame.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  const pictureContext = picture.getContext('2d');
  let rect = {width: 1, height: 1};  // the 4:3 rectangle in device pixels
  let dirty = false;

  function layout() {
    const w = screen.clientWidth, h = screen.clientHeight;
    let pw = w, ph = Math.floor(w * 3 / 4);
    if (ph > h) { ph = h; pw = Math.floor(h * 4 / 3); }
    pw = Math.max(pw, 1); ph = Math.max(ph, 1);
    const ratio = window.devicePixelRatio || 1;
    picture.style.left = Math.floor((w - pw) / 2) + 'px';
    picture.style.top = Math.floor((h - ph) / 2) + 'px';
    picture.style.width = pw + 'px';
    picture.style.height = ph + 'px';
    rect = {width: Math.round(pw * ratio), height: Math.round(ph * ratio)};
    dirty = true;
  }

  function draw() {
    requestAnimationFrame(draw);
    if (!dirty || source.width === 0) return;
    dirty = false;
    const kx = Math.max(1, Math.floor(rect.width / source.width));
    const ky = Math.max(1, Math.floor(rect.height / source.height));
    if (picture.width !== kx * source.width || picture.height !== ky * source.height) {
      picture.width = kx * source.width;
      picture.height = ky * source.height;
    }
    pictureContext.imageSmoothingEnabled = false;
    pictureContext.drawImage(source, 0, 0, picture.width, picture.height);
  }

  function presentFrame(rgba, width, height) {
    if (source.width !== width || source.height !== height) {
      source.width = width;
      source.height = height;
    }
    sourceContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    dirty = true;
  }

  // ---- sound: an AudioWorklet fed with the show's samples, started by a gesture ----
  async function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = {context: null, node: null};
    try {
      const context = new AudioContext({sampleRate: module._web_audio_rate()});
      audio.context = context;
      context.resume();
      await context.audioWorklet.addModule('speaker_worklet.js');
      const node = new AudioWorkletNode(context, 'speaker-player', {outputChannelCount: [1]});
      node.connect(context.destination);
      audio.node = node;
    } catch (e) {
      console.warn('intro: no sound:', e);
    }
  }

  const sound = {samples: 0, peak: 0};  // what has gone to the speaker (for the browser test)
  function playSamples(samples) {
    if (audio && audio.node && audio.context.state === 'running') {
      audio.node.port.postMessage(samples.slice());
      sound.samples += samples.length;
      for (const v of samples) sound.peak = Math.max(sound.peak, Math.abs(v));
    }
  }

  // ---- the self-check hold (used by the browser test) ----
  let held = null;
  function heldRefresh(n) {
    const display = module.HEAPU8.slice(
        module._web_held_display(), module._web_held_display() + module._web_held_display_size());
    const dac = module.HEAPU8.slice(module._web_held_dac(), module._web_held_dac() + 768);
    held = {n, mode: module._web_held_mode() === 0x13 ? 'graphics' : 'text', display, dac};
  }

  // ---- playing ----
  function setMessage(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', !!isError);
  }

  function showOverlay(label) {
    playButton.textContent = label;
    playButton.disabled = false;
    overlay.hidden = false;
  }

  async function play() {
    if (state === 'playing') return;
    state = 'playing';
    overlay.hidden = true;
    screen.focus();
    setMessage('Playing ' + showName + '. Any key ends the show.');
    if (audio && audio.node) audio.node.port.postMessage('flush');
    const code = await module.ccall('web_play', 'number', [], [], {async: true});
    state = 'ended';
    if (pendingStart) {
      const start = pendingStart;
      pendingStart = null;
      start();
      return;
    }
    setMessage(code < 0 ? 'The show was stopped.' : 'The show has ended.');
    showOverlay('Play again');
  }

  // Starts the chosen show now, or as soon as the one playing has stopped.
  function startChosenShow() {
    if (state === 'playing') {
      pendingStart = () => play();
      module._web_stop();
    } else {
      play();
    }
  }

  // Makes these file bytes the show; a file that is not a show gives the command line's message
  // and changes nothing.
  function chooseShowBytes(bytes, name) {
    // Direct calls, not ccall: while a show sleeps, ccall would hand back a promise.
    const data = new Uint8Array(bytes);
    const ptr = module._malloc(Math.max(1, data.length));
    module.HEAPU8.set(data, ptr);
    const nameSize = module.lengthBytesUTF8(name) + 1;
    const namePtr = module._malloc(nameSize);
    module.stringToUTF8(name, namePtr, nameSize);
    const failed = module._web_load_show(ptr, data.length, namePtr);
    module._free(namePtr);
    module._free(ptr);
    if (failed) {
      setMessage(module.UTF8ToString(module._web_last_error()), true);
      return false;
    }
    showName = name;
    return true;
  }

  async function openFile(file) {
    if (!file || !module) return;
    let bytes;
    try {
      bytes = await file.arrayBuffer();
    } catch (e) {
      setMessage(file.name + ': cannot be read', true);
      return;
    }
    if (chooseShowBytes(bytes, file.name)) {
      startAudio();
      startChosenShow();
    }
  }

  async function openUrl(url, autoplay) {
    const name = decodeURIComponent(url.split(/[?#]/)[0].split('/').pop() || 'show');
    let bytes;
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error('HTTP ' + response.status);
      bytes = await response.arrayBuffer();
    } catch (e) {
      setMessage(name + ': cannot be fetched (' + e.message + ')', true);
      showOverlay('Play');
      return;
    }
    if (!chooseShowBytes(bytes, name)) {
      showOverlay('Play');
      return;
    }
    if (autoplay) play(); else showOverlay('Play');
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
  }

  // The live player's rule: Shift, Ctrl, Alt, the lock keys, F11 and F12 alone end no show;
  // F11 and Alt+Enter toggle full screen.
  function onKeyDown(e) {
    if (!module) return;
    const usage = usageOfCode[e.code] ?? -1;
    if (usage === 68 || (e.altKey && (usage === 40 || usage === 88))) {
      e.preventDefault();
      toggleFullScreen();
      return;
    }
    if (state !== 'playing') return;
    if (audio && audio.context) audio.context.resume();
    const character = e.key.length === 1 ? e.key.toLowerCase().codePointAt(0) : 0;
    const taken = module._web_key_down(usage < 0 ? 255 : usage, character, e.shiftKey ? 1 : 0,
                                       e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0);
    if (taken) e.preventDefault();
  }

  playButton.addEventListener('click', () => { startAudio(); play(); });
  fileInput.addEventListener('change', () => { openFile(fileInput.files[0]); fileInput.value = ''; });
  builtinButton.addEventListener('click', () => {
    if (!module) return;
    module._web_use_builtin_show();
    showName = 'built-in show';
    startAudio();
    startChosenShow();
  });
  fullscreenButton.addEventListener('click', toggleFullScreen);
  screen.addEventListener('dragover', (e) => { e.preventDefault(); screen.classList.add('dragging'); });
  screen.addEventListener('dragleave', () => screen.classList.remove('dragging'));
  screen.addEventListener('drop', (e) => {
    e.preventDefault();
    screen.classList.remove('dragging');
    openFile(e.dataTransfer.files[0]);
  });
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  // The page that embeds this one in a frame may hand over a show:
  // frame.contentWindow.postMessage({type: 'intro-show', bytes: arrayBuffer, name}, '*').
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (e.source !== window.parent || window.parent === window) return;
    if (!module || !d || d.type !== 'intro-show' || !(d.bytes instanceof ArrayBuffer)) return;
    if (chooseShowBytes(d.bytes, String(d.name || 'show'))) startChosenShow();
  });

  layout();
  requestAnimationFrame(draw);

  // What the browser test looks at and drives.
  window.introPage = {
    get state() { return state; },
    get message() { return message.textContent; },
    holdAtRefresh(n) { held = null; module._web_hold_at_refresh(n); },
    release() { module._web_release_hold(); },
    get held() { return held; },
    get sound() { return {...sound, state: audio && audio.context ? audio.context.state : 'none'}; },
    sourcePixels() {
      return {width: source.width, height: source.height,
              data: Array.from(sourceContext.getImageData(0, 0, source.width, source.height).data)};
    },
  };

  createIntroModule().then((m) => {
    module = m;
    module.introPage = {presentFrame, playSamples, heldRefresh};
    const params = new URLSearchParams(location.search);
    const autoplay = params.get('autoplay') === '1';
    if (params.has('hold')) module._web_hold_at_refresh(Number(params.get('hold')));
    if (params.get('show')) {
      openUrl(params.get('show'), autoplay);
    } else if (autoplay) {
      play();
    } else {
      showOverlay('Play');
    }
    state = state === 'loading' ? 'ready' : state;
  });
})();
