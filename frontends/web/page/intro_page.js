// The page around the show: the canvas, the sound and its volume, keys, clicks and taps, opening
// show files (picker, drop, ?show= URL, a page that embeds this one), the "about this show"
// panel, full screen and playing again. The show itself runs in intro.wasm (web_main.cpp).
import {Embedding} from './page_embedding.js';
import {keyAction, usageOfCode} from './page_keys.js';
import {wholeMultiple} from './page_layout.js';
import * as words from './page_words.js';

const $ = (id) => document.getElementById(id);
const screen = $('screen');
const picture = $('picture');
const start = $('start');
const playButton = $('play');
const hint = $('hint');
const fileInput = $('file');
const muteButton = $('mute');
const volumeSlider = $('volume');
const soundNote = $('sound-note');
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
    layoutPicture();
  }
  const image = frame.image;
  if (frame.buffer !== buffer || frame.at !== at || !image || image.width !== width ||
      image.height !== height) {
    frame = {buffer, at, image: new ImageData(
        new Uint8ClampedArray(buffer, at, width * height * 4), width, height)};
  }
  pictureContext.putImageData(frame.image, 0, 0);
}

// ---- the picture's size: the largest 4:3 rectangle, or whole multiples (page_layout.js) ----
// The choice is kept for the next visit, as the volume is.
const wholeBox = $('whole');
wholeBox.checked = settings.get('whole', '0') === '1';
let room = null;  // the screen area in screen (device) pixels
function layoutPicture() {
  const box = $('picture-box');
  const size = {width: offscreen.width, height: offscreen.height};
  const fit = wholeBox.checked && room ? wholeMultiple(size, room) : null;
  screen.classList.toggle('whole', !!fit);
  if (!fit) {
    box.removeAttribute('style');
    picture.removeAttribute('style');
    return;
  }
  // The box (which the hint sits on) at the picture's place, on whole CSS pixels, which are whole
  // screen pixels however the browser rounds. The canvas in it at its own size in CSS pixels,
  // enlarged by a transform: a size in CSS pixels would be rounded to 64ths of one, and a pixel
  // row lost or doubled where a CSS pixel is not a whole number of screen pixels.
  const ratio = devicePixelRatio;
  const margin = (px) => `${Math.floor(px / 2 / ratio)}px`;
  Object.assign(box.style, {
    width: `${fit.width / ratio}px`, height: `${fit.height / ratio}px`,
    left: margin(room.width - fit.width), top: margin(room.height - fit.height),
  });
  Object.assign(picture.style, {
    width: `${size.width}px`, height: `${size.height}px`,
    transform: `scale(${fit.across / ratio}, ${fit.down / ratio})`,
  });
}
wholeBox.addEventListener('change', () => {
  settings.set('whole', wholeBox.checked ? 1 : 0);
  layoutPicture();
});
{
  // Told of changes in screen pixels too (another display, a zoom), where the browser can.
  const observer = new ResizeObserver(([entry]) => {
    room = {width: Math.floor(entry.contentRect.width * devicePixelRatio),
            height: Math.floor(entry.contentRect.height * devicePixelRatio)};
    layoutPicture();
  });
  try {
    observer.observe(screen, {box: 'device-pixel-content-box'});
  } catch {
    observer.observe(screen);
  }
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
  // An audio worklet exists only in a secure context: https, or a page on this computer.
  if (!window.isSecureContext) {
    noSound(`No sound: browsers play it only on pages that come over https or from this ` +
            `computer, and this one came over plain http from ${location.host}.`,
            'not a secure context');
    return;
  }
  if (!window.AudioContext || !window.AudioWorkletNode) {
    noSound('No sound: this browser has no audio worklet, which the sound needs.',
            'no AudioContext or AudioWorkletNode');
    return;
  }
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
    }).catch((e) => {
      context.close().catch(() => {});
      audio = null;
      showHint();
      noSound('No sound: the sound\'s worklet would not load. Reloading the page may help.', e);
    });
    syncSound();
  } catch (e) {
    audio = null;
    noSound('No sound: this browser would not open its sound output.', e);
  }
}

// Where there can be no sound: a line says why, and mute and volume show as unavailable.
function noSound(why, detail) {
  console.warn('intro: no sound:', detail);
  soundNote.textContent = why;
  soundNote.hidden = false;
  for (const control of [muteButton, volumeSlider]) {
    control.disabled = true;
    control.setAttribute('aria-describedby', 'sound-note');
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
const touchScreen = !!window.matchMedia?.('(hover: none) and (pointer: coarse)').matches;
if (touchScreen) hint.textContent = 'Tap here for sound';  // a phone or a tablet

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

// The show's name: in the title, the heading, and the picture's name for a screen reader.
function setShowName(name) {
  showName = name;
  document.title = name + ' – intro';
  $('heading').textContent = 'intro: ' + name;
  picture.setAttribute('aria-label', name);
  screen.setAttribute('aria-label', name);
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
  holdPlayer();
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

// A show that cannot be opened: the visitor's words on the page, the detail on the console.
function cannotOpen(visitorText, detail) {
  console.warn('intro:', detail);
  setMessage(visitorText, true);
}

// Makes the file's bytes (one buffer, or the pieces of a download) the show; a file that is not
// a show is said so and changes nothing.
function chooseShowBytes(pieces, name) {
  // Direct calls, not ccall: while a show sleeps, ccall would hand back a promise.
  const size = pieces.reduce((n, p) => n + p.byteLength, 0);
  if (size > module._web_max_show_file_size()) {
    cannotOpen(words.tooLarge(name), `${name}: ${size} bytes, more than any show file`);
    return false;
  }
  const nameSize = module.lengthBytesUTF8(name) + 1;
  const ptr = module._malloc(Math.max(1, size));
  const namePtr = module._malloc(nameSize);
  if (!ptr || !namePtr) {
    module._free(ptr);
    module._free(namePtr);
    cannotOpen(words.noMemory(name), `${name}: no memory for ${size} bytes`);
    return false;
  }
  let at = ptr;
  for (const p of pieces) {
    module.HEAPU8.set(new Uint8Array(p.buffer || p, p.byteOffset || 0, p.byteLength), at);
    at += p.byteLength;
  }
  module.stringToUTF8(name, namePtr, nameSize);
  const why = module._web_load_show(ptr, size, namePtr);
  module._free(namePtr);
  module._free(ptr);
  if (why) {
    cannotOpen(words.notAShow(name, why), module.UTF8ToString(module._web_last_error()));
    return false;
  }
  setShowName(name);
  return true;
}

// A file (or any Blob) chosen, dropped or handed over: its size is looked at before it is read.
// One chosen while the player loads plays as soon as it is ready.
let fileWhileLoading = null;
async function openFile(file, name = file.name) {
  if (!file) return;
  const choice = ++choices;
  if (!module) {
    fileWhileLoading = {file, name};
    setMessage(words.waitingForPlayer(name));
    return;
  }
  if (file.size > module._web_max_show_file_size()) {
    cannotOpen(words.tooLarge(name), `${name}: ${file.size} bytes, more than any show file`);
    return;
  }
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch (e) {
    if (choice === choices) cannotOpen(words.unreadable(name), e);
    return;
  }
  if (choice === choices && chooseShowBytes([bytes], name)) startChosenShow();
}

// The last part of a URL's path, decoded where it can be, as the show's name.
function nameInUrl(text) {
  const last = String(text).split(/[?#]/)[0].split('/').pop() || 'show';
  try { return decodeURIComponent(last) || 'show'; } catch { return last; }
}

// A download that gave no show: what to tell the visitor, and the detail.
class DownloadFailed extends Error {
  constructor(visitorText, detail) {
    super(detail);
    this.visitorText = visitorText;
  }
}

// Reads a download, stopping as soon as it passes the largest show file.
async function download(url, name) {
  const elsewhere = url.origin === location.origin ? null : url.host;
  let response;
  try {
    response = await fetch(url, {credentials: 'same-origin'});
  } catch (e) {
    throw new DownloadFailed(words.noAnswer(name, elsewhere), `${url}: ${e.message}`);
  }
  const cancel = () => response.body?.cancel().catch(() => {});
  const landed = new URL(response.url);
  if (!originAllowed(landed.origin)) {
    cancel();
    throw new DownloadFailed(words.redirectedAway(name, landed.host),
                             `${url} was redirected to ${landed}`);
  }
  if (!response.ok) {
    cancel();
    const status = `${response.status}${response.statusText ? ' ' + response.statusText : ''}`;
    throw new DownloadFailed(response.status === 404 || response.status === 410
                                 ? words.notFound(name) : words.serverRefused(name, status),
                             `${url}: HTTP ${status}`);
  }
  const limit = module._web_max_show_file_size();
  const tooLarge = (size) =>
    new DownloadFailed(words.tooLarge(name), `${url}: ${size} bytes or more, past ${limit}`);
  if (Number(response.headers.get('Content-Length')) > limit) {
    cancel();
    throw tooLarge(Number(response.headers.get('Content-Length')));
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
      throw tooLarge(size);
    }
    pieces.push(value);
  }
}

const kWaitsForLessMotion =
    ' It waits for Play, as the system asks for less motion, though the link would start it.';

// A show named by the page's address: same-origin and relative URLs, or the origins the page's
// configuration lists. waits: it would play by itself, but for the system's wish for less motion.
async function openUrl(text, autoplay, waits) {
  const name = nameInUrl(text);
  const choice = ++choices;
  const failed = (visitorText, detail) => {
    cannotOpen(visitorText, detail);
    showStart('Play the built-in show');
  };
  let url;
  try {
    url = new URL(text, location.href);
  } catch {
    failed(words.badAddress(name), `?show=${text} is no URL`);
    return;
  }
  if (!/^https?:$/.test(url.protocol) || !originAllowed(url.origin)) {
    failed(words.otherSite(name, /^https?:$/.test(url.protocol) ? url.host : null),
           `${url.origin} is neither the page's origin nor one intro_config.js lists`);
    return;
  }
  let pieces;
  try {
    pieces = await download(url, name);
  } catch (e) {
    if (choice !== choices) return;
    if (!(e instanceof DownloadFailed)) throw e;
    failed(e.visitorText, e.message);
    return;
  }
  if (choice !== choices) {
    console.info(`intro: ${name} came after another show was chosen, and was put aside`);
    return;
  }
  if (!chooseShowBytes(pieces, name)) {
    showStart('Play the built-in show');
    return;
  }
  if (autoplay) {
    play();
  } else {
    setMessage(name + ' is ready.' + (waits ? kWaitsForLessMotion : ''));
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
// A hidden page (another tab in front, the window minimised, a phone's screen off) holds the
// whole player too, muted or not: it draws nothing and plays nothing, and the show goes on where
// it stood when the page is shown again (as in the window, the show's clock does not run while
// the player stands).
let paused = false;  // by the Pause key, until the next key
let heldByVisitor = false;  // Alt+Pause
function setHeldByVisitor(held) {
  heldByVisitor = held;
  holdPlayer();
  showPlaying();
}
function holdPlayer() {
  if (module) module._web_hold_player(heldByVisitor || document.hidden ? 1 : 0);
}
document.addEventListener('visibilitychange', holdPlayer);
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
// A file dropped anywhere on the page opens, whatever is under it; the picture shows where.
const carriesFiles = (e) => !!e.dataTransfer && [...e.dataTransfer.types].includes('Files');
for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    screen.classList.add('dragging');
  });
}
document.addEventListener('dragleave', (e) => {
  if (!e.relatedTarget) screen.classList.remove('dragging');  // it left the window
});
document.addEventListener('drop', (e) => {
  screen.classList.remove('dragging');
  if (!carriesFiles(e)) return;
  e.preventDefault();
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

// Offline after the first visit (service_worker.js); service workers need a secure context.
if (navigator.serviceWorker && window.isSecureContext) {
  navigator.serviceWorker.register('service_worker.js')
      .catch((e) => console.warn('intro: the page will not work offline:', e));
}

createIntroModule().then((m) => {
  module = m;
  module.introPage = {presentFrame, playSamples, heldRefresh, playerHeld, pauseChanged};
  startAudio();
  const params = new URLSearchParams(location.search);
  // An autoplay link starts the show by itself, unless the visitor's system asks for less motion:
  // then the show waits for Play.
  const lessMotion = !!window.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
  const autoplay = params.get('autoplay') === '1' && !lessMotion;
  const waits = params.get('autoplay') === '1' && lessMotion;
  if (params.has('hold')) module._web_hold_at_refresh(Number(params.get('hold')));
  setShowName('built-in show');
  // Keys go to the show from the start, unless the page is in another's frame (where the focus
  // stays where the visitor has it) or on a touch screen (where there are no keys to take).
  if (window.parent === window && !touchScreen) screen.focus({preventScroll: true});
  if (fileWhileLoading) {
    // The visitor chose a show before the player was ready: it plays, whatever the link said.
    state = 'ready';
    openFile(fileWhileLoading.file, fileWhileLoading.name);
    fileWhileLoading = null;
  } else if (params.get('show')) {
    // Still loading while the download lasts: keys and taps do not start another show.
    setMessage('Fetching ' + nameInUrl(params.get('show')) + '…');
    openUrl(params.get('show'), autoplay, waits).finally(() => {
      if (state === 'loading') state = 'ready';
    });
  } else {
    state = 'ready';
    if (autoplay) {
      play();
    } else {
      setMessage('The built-in show is ready. Open a show file to play it instead.' +
                 (waits ? kWaitsForLessMotion : ''));
      showStart('Play the built-in show');
    }
  }
  // Last, so that a show handed over meanwhile is the one that plays.
  embedding.ready();
}).catch((e) => {
  setMessage('This browser cannot run the player (' + e.message + ')', true);
});
