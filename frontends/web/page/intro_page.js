// The page around the show: the canvas, the sound and its volume, keys, clicks and taps, opening
// show files (picker, drop, ?show= URL, a page that embeds this one), the "about this show"
// panel, full screen and playing again. The show itself runs in intro.wasm (web_main.cpp).
import {Embedding} from './page_embedding.js';
import {keyAction, usageOfCode} from './page_keys.js';

const $ = (id) => document.getElementById(id);
const screen = $('screen');
const picture = $('picture');
const start = $('start');
const playButton = $('play');
const hint = $('hint');
const fileInput = $('file');
const muteButton = $('mute');
const volumeSlider = $('volume');
const message = $('message');
const about = $('about');

const kSpace = {usage: 44, character: 32};  // what a click or tap on the picture presses

// Origins besides the page's own that the site allows shows from (intro_config.js).
const allowedOrigins = new Set();
for (const o of (window.introConfig && window.introConfig.showOrigins) || []) {
  try { allowedOrigins.add(new URL(String(o)).origin); } catch { /* not an origin: ignored */ }
}
const originAllowed = (origin) => origin === location.origin || allowedOrigins.has(origin);

let module = null;
let state = 'loading';  // loading, ready, playing, ended
let showName = 'built-in show';
let pendingStart = null;  // a show to start as soon as the one playing has stopped
// Each choice of a show (a file, a download, a show handed over) takes a number; one that took
// a while to read gives way to any made since.
let choices = 0;

// ---- settings the browser keeps for the next visit ----
const settings = {
  get(key, fallback) {
    try { return localStorage.getItem('intro.' + key) ?? fallback; } catch { return fallback; }
  },
  set(key, value) {
    try { localStorage.setItem('intro.' + key, String(value)); } catch { /* not kept */ }
  },
};

// ---- the picture: each refresh that looks different, at its own size ----
// The pixels are read straight from the WebAssembly memory, through an ImageData kept for as
// long as the memory and the picture's place in it stay the same.
const offscreen = picture.transferControlToOffscreen ? picture.transferControlToOffscreen() : picture;
const pictureContext = offscreen.getContext('2d', {alpha: false});
let frame = {buffer: null, at: 0, image: null};
let framesDrawn = 0;  // for the browser test
function presentFrame(buffer, at, width, height) {
  ++framesDrawn;
  if (offscreen.width !== width || offscreen.height !== height) {
    offscreen.width = width;
    offscreen.height = height;
  }
  const image = frame.image;
  if (frame.buffer !== buffer || frame.at !== at || !image || image.width !== width ||
      image.height !== height) {
    frame = {buffer, at, image: new ImageData(
        new Uint8ClampedArray(buffer, at, width * height * 4), width, height)};
  }
  pictureContext.putImageData(frame.image, 0, 0);
}

// ---- sound: an AudioWorklet fed with the show's samples ----
// The context is made when the page starts and runs only while a show plays: between shows the
// page gives the sound device back, so that a page left open after the end costs nothing.
// Where the browser wants a gesture first, it stays suspended, and the hint on the picture says
// so, until a gesture of any kind the browser accepts for sound (a key, a click, the end of a
// tap); from then on the page may start it again by itself. The default volume is the native
// player's (--volume 50).
const kDefaultVolume = 50;
let volume = Math.min(100, Math.max(0, Number(settings.get('volume', kDefaultVolume))));
if (!Number.isFinite(volume)) volume = kDefaultVolume;
let muted = settings.get('muted', '0') === '1';
let audio = null;  // {context, node (once its module has loaded)}
// What has gone to the speaker, and how often the sound started (for the browser test).
const sound = {samples: 0, peak: 0, runs: 0};

const soundRunning = () => !!(audio && audio.context.state === 'running');
const gain = () => (muted ? 0 : volume / 100);

function startAudio() {
  if (!window.AudioContext || !window.AudioWorkletNode) return;
  try {
    const context = new AudioContext({sampleRate: module._web_audio_rate()});
    audio = {context, node: null};
    context.addEventListener('statechange', () => {
      if (context.state === 'running') ++sound.runs;
      showHint();
    });
    context.audioWorklet.addModule('speaker_worklet.js').then(() => {
      audio.node = new AudioWorkletNode(context, 'speaker-player', {outputChannelCount: [1]});
      audio.node.connect(context.destination);
      audio.node.port.postMessage({gain: gain()});
    }).catch((e) => console.warn('intro: no sound:', e));
    syncSound();
  } catch (e) {
    audio = null;
    console.warn('intro: no sound:', e);
  }
}

// Runs the sound device while a show plays, and gives it back otherwise.
function syncSound() {
  if (!audio) return;
  const wanted = state === 'playing';
  if (wanted && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
  if (!wanted && audio.context.state === 'running') audio.context.suspend().catch(() => {});
  showHint();
}

// A gesture the browser may accept for sound. It does whatever else it does as well: a key on
// the picture of an autoplay link both turns the sound on and goes to the show.
function onGesture(e) {
  if (e.isTrusted) syncSound();
}

// The hint sits on the picture while a show plays without sound for want of a gesture: until
// the sound first runs (later the page suspends it itself, and starts it again without one).
const hintShowing = () => !hint.hidden;
function showHint() {
  hint.hidden = !(state === 'playing' && audio && audio.context.state === 'suspended' &&
                  sound.runs === 0);
}
if (window.matchMedia && matchMedia('(hover: none) and (pointer: coarse)').matches) {
  hint.textContent = 'Tap here for sound';  // a phone or a tablet
}

function playSamples(samples) {
  if (soundRunning() && audio.node) {
    audio.node.port.postMessage(samples.slice());
    sound.samples += samples.length;
    for (const v of samples) sound.peak = Math.max(sound.peak, Math.abs(v));
  }
}

function applyVolume() {
  volumeSlider.value = String(volume);
  muteButton.textContent = muted ? 'Unmute' : 'Mute';
  muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
  if (audio && audio.node) audio.node.port.postMessage({gain: gain()});
}
muteButton.addEventListener('click', () => {
  muted = !muted;
  settings.set('muted', muted ? 1 : 0);
  applyVolume();
});
volumeSlider.addEventListener('input', () => {
  volume = Number(volumeSlider.value);
  if (muted && volume > 0) muted = false;  // moving the slider is asking for sound
  settings.set('volume', volume);
  settings.set('muted', muted ? 1 : 0);
  applyVolume();
});
applyVolume();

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
  if (isError) embedding.post('intro-error', {message: text});
}

function setShowName(name) {
  showName = name;
  document.title = name + ' – intro';
}

function showStart(label) {
  playButton.textContent = label;
  playButton.disabled = false;
  start.hidden = false;
}

async function play() {
  if (state === 'playing' || !module) return;
  state = 'playing';
  start.hidden = true;
  syncSound();
  screen.focus({preventScroll: true});
  paused = false;
  heldByVisitor = false;
  module._web_hold_player(0);
  showPlaying();
  if (audio && audio.node) audio.node.port.postMessage('flush');
  const name = showName;
  embedding.post('intro-playing', {name});
  const code = await module.ccall('web_play', 'number', [], [], {async: true});
  state = 'ended';
  embedding.post('intro-ended', {name, stopped: code < 0});
  paused = false;
  heldByVisitor = false;
  document.title = showName + ' – intro';
  if (pendingStart) {
    const next = pendingStart;
    pendingStart = null;
    next();
    return;
  }
  setMessage((code < 0 ? 'The show was stopped.' : 'The show has ended.') +
             ' Any key, click or tap plays it again.');
  showStart('Play again');
  syncSound();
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

const tooLarge = (name) => name + ': is far too large to be a show';

// Makes the file's bytes (one buffer, or the pieces of a download) the show; a file that is not
// a show gives the command line's message and changes nothing.
function chooseShowBytes(pieces, name) {
  // Direct calls, not ccall: while a show sleeps, ccall would hand back a promise.
  const size = pieces.reduce((n, p) => n + p.byteLength, 0);
  if (size > module._web_max_show_file_size()) {
    setMessage(tooLarge(name), true);
    return false;
  }
  const nameSize = module.lengthBytesUTF8(name) + 1;
  const ptr = module._malloc(Math.max(1, size));
  const namePtr = module._malloc(nameSize);
  if (!ptr || !namePtr) {
    module._free(ptr);
    module._free(namePtr);
    setMessage(name + ': there is not enough memory to open it', true);
    return false;
  }
  let at = ptr;
  for (const p of pieces) {
    module.HEAPU8.set(new Uint8Array(p.buffer || p, p.byteOffset || 0, p.byteLength), at);
    at += p.byteLength;
  }
  module.stringToUTF8(name, namePtr, nameSize);
  const failed = module._web_load_show(ptr, size, namePtr);
  module._free(namePtr);
  module._free(ptr);
  if (failed) {
    setMessage(module.UTF8ToString(module._web_last_error()), true);
    return false;
  }
  setShowName(name);
  return true;
}

// A file (or any Blob) chosen, dropped or handed over: its size is looked at before it is read.
async function openFile(file, name = file.name) {
  if (!file || !module) return;
  const choice = ++choices;
  if (file.size > module._web_max_show_file_size()) {
    setMessage(tooLarge(name), true);
    return;
  }
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch (e) {
    if (choice === choices) setMessage(name + ': cannot be read', true);
    return;
  }
  if (choice === choices && chooseShowBytes([bytes], name)) startChosenShow();
}

// The last part of a URL's path, decoded where it can be, as the show's name.
function nameInUrl(text) {
  const last = String(text).split(/[?#]/)[0].split('/').pop() || 'show';
  try { return decodeURIComponent(last) || 'show'; } catch { return last; }
}

// Reads a download, stopping as soon as it passes the largest show file.
async function download(url, name) {
  const response = await fetch(url, {credentials: 'same-origin'});
  if (!response.ok) throw new Error('HTTP ' + response.status);
  if (!originAllowed(new URL(response.url).origin)) {
    response.body?.cancel().catch(() => {});
    throw new Error('redirected to another site');
  }
  const limit = module._web_max_show_file_size();
  if (Number(response.headers.get('Content-Length')) > limit) {
    response.body?.cancel().catch(() => {});
    return null;
  }
  if (!response.body) return [];
  const pieces = [];
  let size = 0;
  const reader = response.body.getReader();
  for (;;) {
    const {done, value} = await reader.read();
    if (done) return pieces;
    size += value.byteLength;
    if (size > limit) {
      reader.cancel().catch(() => {});
      return null;
    }
    pieces.push(value);
  }
}

// A show named by the page's address: same-origin and relative URLs, or the origins the page's
// configuration lists.
async function openUrl(text, autoplay) {
  const name = nameInUrl(text);
  const choice = ++choices;
  let url;
  try {
    url = new URL(text, location.href);
  } catch {
    setMessage(name + ': cannot be fetched (not a valid address)', true);
    showStart('Play the built-in show');
    return;
  }
  if (!/^https?:$/.test(url.protocol) || !originAllowed(url.origin)) {
    setMessage(name + ': cannot be fetched (this page takes shows from its own site only; ' +
               'see intro_config.js)', true);
    showStart('Play the built-in show');
    return;
  }
  let pieces;
  try {
    pieces = await download(url, name);
  } catch (e) {
    if (choice !== choices) return;
    setMessage(name + ': cannot be fetched (' + e.message + ')', true);
    showStart('Play the built-in show');
    return;
  }
  if (choice !== choices) {
    console.info(`intro: ${name} came after another show was chosen, and was put aside`);
    return;
  }
  if (!pieces) {
    setMessage(tooLarge(name), true);
    showStart('Play the built-in show');
    return;
  }
  if (!chooseShowBytes(pieces, name)) {
    showStart('Play the built-in show');
    return;
  }
  if (autoplay) {
    play();
  } else {
    setMessage(name + ' is ready.');
    showStart('Play ' + name);
  }
}

// Full screen only where the page may go full screen (a frame needs allow="fullscreen").
function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (fullScreenAllowed()) screen.requestFullscreen().catch(() => {});
}

// ---- keys, clicks and taps ----
// Keys go to the show only while the picture has the focus (a click or tap on it, Tab, or
// playing gives it that); elsewhere they work the page's controls as on any page. On the picture
// page_keys.js decides which keys are the browser's. As in the window, Shift, Ctrl, Alt, the lock
// keys and F12 end no show; F11 and Alt+Enter toggle full screen; Pause and Alt+Pause pause.
const fullScreenAllowed = () => !!(document.fullscreenEnabled && screen.requestFullscreen);
$('fullscreen').hidden = !fullScreenAllowed();

function onPictureKey(e) {
  if (e.target !== screen || !module || e.isComposing) return;
  const altGraph = !!e.getModifierState?.('AltGraph');
  const action = keyAction({code: e.code, altKey: e.altKey, ctrlKey: e.ctrlKey,
                            metaKey: e.metaKey, altGraph}, fullScreenAllowed());
  if (action === 'browser') return;
  if (e.repeat) {
    if (action === 'show') e.preventDefault();  // a held key does not scroll the page either
    return;
  }
  if (action === 'fullscreen') {
    e.preventDefault();
    toggleFullScreen();
  } else if (action === 'pause') {
    e.preventDefault();
    if (state === 'playing' && !heldByVisitor) module._web_press_pause();
  } else if (action === 'hold') {
    e.preventDefault();
    if (state === 'playing') setHeldByVisitor(!heldByVisitor);
  } else {
    const usage = usageOfCode[e.code] ?? -1;
    const character = e.key.length === 1 ? e.key.toLowerCase().codePointAt(0) : 0;
    const showKey = module._web_key_down(usage < 0 ? 255 : usage, character, e.shiftKey ? 1 : 0,
                                         e.ctrlKey && !altGraph ? 1 : 0,
                                         e.altKey && !altGraph ? 1 : 0);
    if (!showKey) return;
    e.preventDefault();
    if (state === 'ready' || state === 'ended') play();
  }
}

// ---- pausing: the PC's Pause key, and Alt+Pause, which holds the whole player ----
let paused = false;  // by the Pause key, until the next key
let heldByVisitor = false;  // Alt+Pause
function setHeldByVisitor(held) {
  heldByVisitor = held;
  module._web_hold_player(held ? 1 : 0);
  showPlaying();
}
function playerHeld(held) {
  if (audio && audio.node) audio.node.port.postMessage({held});
}
function pauseChanged(isPaused) {
  paused = isPaused;
  showPlaying();
}
// The message and the title while a show plays.
function showPlaying() {
  const standing = heldByVisitor || paused;
  document.title = showName + (standing ? ' (paused)' : '') + ' – intro';
  setMessage(heldByVisitor ? `${showName} is paused. Alt+Pause goes on.`
             : paused      ? `${showName} is paused. A key, click or tap goes on.`
                           : `Playing ${showName}. Any key, click or tap ends the show.`);
}

// A click or tap on the picture is a key press (Space), at its end, where a browser lets the
// sound start; one on the controls over the picture works the control.
let pressOnPicture = false;
const onPicture = (e) => !(e.target instanceof Element &&
                           e.target.closest('button, label, input, a'));
function onScreenPress(e) {
  pressOnPicture = e.isPrimary && (e.pointerType !== 'mouse' || e.button === 0) && onPicture(e);
}
function onScreenRelease(e) {
  if (!pressOnPicture || !e.isPrimary || !onPicture(e)) return;
  pressOnPicture = false;
  if (!module) return;
  if (state === 'playing') {
    module._web_key_down(kSpace.usage, kSpace.character, 0, 0, 0);
  } else if (state === 'ready' || state === 'ended') {
    play();
  }
}

screen.addEventListener('keydown', onPictureKey);
for (const type of ['pointerup', 'touchend', 'keydown', 'click'])
  window.addEventListener(type, onGesture, true);
screen.addEventListener('pointerdown', onScreenPress);
screen.addEventListener('pointerup', onScreenRelease);
screen.addEventListener('pointercancel', () => { pressOnPicture = false; });
hint.addEventListener('click', () => screen.focus({preventScroll: true}));
playButton.addEventListener('click', () => play());
for (const id of ['open', 'choose']) $(id).addEventListener('click', () => fileInput.click());
fileInput.addEventListener('change', () => {
  openFile(fileInput.files[0]);
  fileInput.value = '';
});
$('builtin').addEventListener('click', () => {
  if (!module) return;
  ++choices;
  module._web_use_builtin_show();
  setShowName('built-in show');
  startChosenShow();
});
$('fullscreen').addEventListener('click', toggleFullScreen);
$('about-button').addEventListener('click', showAbout);
screen.addEventListener('dragover', (e) => {
  e.preventDefault();
  screen.classList.add('dragging');
});
screen.addEventListener('dragleave', () => screen.classList.remove('dragging'));
screen.addEventListener('drop', (e) => {
  e.preventDefault();
  screen.classList.remove('dragging');
  openFile(e.dataTransfer.files[0]);
});

// ---- a page that embeds this one (page_embedding.js) ----
// What it sets of the sound lasts for the visit; the visitor's own choice is what is kept.
const embedding = new Embedding(originAllowed, {
  play(bytes, name) {
    const shown = typeof name === 'string' && name ? name.slice(0, 255) : 'show';
    if (bytes instanceof Blob) {
      openFile(bytes, shown);
    } else if (bytes instanceof ArrayBuffer || ArrayBuffer.isView(bytes)) {
      ++choices;
      if (chooseShowBytes([bytes], shown)) startChosenShow();
    } else {
      return 'intro-play needs the bytes of a show file: an ArrayBuffer, a typed array or a Blob';
    }
  },
  stop() {
    if (state === 'playing') module._web_stop();
  },
  mute(on = true) {
    if (typeof on !== 'boolean') return 'intro-mute needs muted: true or false';
    muted = on;
    applyVolume();
  },
  volume(level) {
    if (typeof level !== 'number' || !(level >= 0 && level <= 100))
      return 'intro-volume needs volume: a number from 0 to 100';
    volume = level;
    applyVolume();
  },
});

// ---- about this show: what `intro info --json` says, from the same code ----
function element(tag, text, className) {
  const el = document.createElement(tag);
  if (text !== undefined) el.textContent = text;
  if (className) el.className = className;
  return el;
}
function list(items) {
  const ul = element('ul');
  for (const item of items) ul.append(element('li', item));
  return ul;
}
function showAbout() {
  if (!module) return;
  const info = JSON.parse(module.UTF8ToString(module._web_show_info_json()));
  $('about-title').textContent = 'About ' + info.show;
  const body = $('about-body');
  body.replaceChildren();
  const section = (title, ...content) => body.append(element('h3', title), ...content);
  const e = info.effects;
  section('Effects', list([
    'At the start: ' + e.startEffect.name,
    'Picture shown by: ' + e.entranceEffect.name,
    'At the end: ' + e.exitEffect.name,
  ]));
  const slots = info.slots.filter((s) => s.direction !== 'off');
  section('Palette cycling', slots.length === 0 ? element('p', 'No slot cycles.') : list(
      slots.map((s) => `colours ${s.first} to ${s.last}, ${s.direction}, delay ${s.delay}`)));
  section('Tune', element('p', `${info.tune.notes} notes, ${info.tune.seconds} seconds a pass`));
  const text = info.script.items.filter((i) => i.kind === 'text').map((i) => i.text).join('');
  const commands = info.script.items.filter((i) => i.kind === 'command').length;
  section('Script', element('p', `${commands} commands; the text it scrolls:`),
          element('div', text.trim() || '(none)', 'script'));
  if (!about.open) about.showModal();
}

// ---- what the browser test looks at and drives ----
window.introPage = {
  get state() { return state; },
  get message() { return message.textContent; },
  get paused() { return {paused, held: heldByVisitor}; },
  get framesDrawn() { return framesDrawn; },
  holdAtRefresh(n) { held = null; module._web_hold_at_refresh(n); },
  release() { module._web_release_hold(); },
  get held() { return held; },
  get sound() {
    return {...sound, state: audio ? audio.context.state : 'none', gain: gain(),
            hint: hintShowing()};
  },
  // The peaks of the samples the worklet played and of what it sent out, since the last call.
  levels() {
    if (!audio || !audio.node) return Promise.resolve(null);
    return new Promise((resolve) => {
      audio.node.port.onmessage = (m) => resolve(m.data);
      audio.node.port.postMessage('levels');
    });
  },
  sourcePixels() {
    return {width: offscreen.width, height: offscreen.height,
            data: Array.from(pictureContext.getImageData(0, 0, offscreen.width, offscreen.height).data)};
  },
};

createIntroModule().then((m) => {
  module = m;
  module.introPage = {presentFrame, playSamples, heldRefresh, playerHeld, pauseChanged};
  startAudio();
  const params = new URLSearchParams(location.search);
  const autoplay = params.get('autoplay') === '1';
  if (params.has('hold')) module._web_hold_at_refresh(Number(params.get('hold')));
  setShowName('built-in show');
  // Keys go to the show from the start, unless the page is in another's frame (where the focus
  // stays where the visitor has it).
  if (window.parent === window) screen.focus({preventScroll: true});
  if (params.get('show')) {
    // Still loading while the download lasts: keys and taps do not start another show.
    setMessage('Fetching ' + nameInUrl(params.get('show')) + '…');
    openUrl(params.get('show'), autoplay).finally(() => {
      if (state === 'loading') state = 'ready';
    });
  } else {
    state = 'ready';
    if (autoplay) {
      play();
    } else {
      setMessage('The built-in show is ready. Open a show file to play it instead.');
      showStart('Play the built-in show');
    }
  }
  // Last, so that a show handed over meanwhile is the one that plays.
  embedding.ready();
}).catch((e) => {
  setMessage('This browser cannot run the player (' + e.message + ')', true);
});
