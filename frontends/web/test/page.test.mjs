// The web page in headless chromium: it plays the built-in show, the canvas at a chosen refresh
// is the native program's refresh of the same virtual time, only keys that end a show end it (with
// the exit transition), and a file that is not a show is said so in a visitor's words (the command
// line's message on the console) and breaks nothing.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {builtinPayload, crc32Hex, launchBrowser, offlineRefreshes, openPage, pageDir, serve}
  from './harness.mjs';

// The refresh held for the comparison: a few seconds in, so the start effect and the entrance
// transition have run and the band and the palette cycling are moving.
const kHoldFrom = 3 * 70;

let server, url, browser;
before(async () => {
  ({server, url} = await serve(pageDir(), {
    '/shows/not-a-show.bin': Buffer.alloc(5000, 0x41),
    '/embed.html': Buffer.from('<!doctype html><iframe src="index.html" width="640" height="560"></iframe>'),
  }));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const dacTo8Bit = (v) => Math.floor(((v & 0x3F) * 255 + 31) / 63);

test('the canvas at a held refresh is the offline refresh, and a key ends the show', async () => {
  const offline = offlineRefreshes(kHoldFrom + 200);
  const target = offline.find((r) => r.n >= kHoldFrom && r.mode === 'graphics' && !r.blank) ??
                 offline[kHoldFrom];
  const {page, errors} = await openPage(browser, `${url}?hold=${target.n}`);
  await page.click('#play');
  await page.waitForFunction(() => window.introPage.held !== null, null, {timeout: 60000});

  const held = await page.evaluate(() => {
    const h = window.introPage.held;
    return {n: h.n, mode: h.mode, display: Array.from(h.display), dac: Array.from(h.dac)};
  });
  assert.equal(held.n, target.n);
  assert.equal(held.mode, target.mode);
  assert.equal(crc32Hex(held.display), target.frame_crc32, 'display memory differs');
  assert.equal(crc32Hex(held.dac), target.dac_crc32, 'DAC differs');

  const shown = await page.evaluate(() => window.introPage.sourcePixels());
  if (target.mode === 'graphics') {
    assert.deepEqual([shown.width, shown.height], [320, 200]);
    const mismatches = [];
    for (let i = 0; i < 320 * 200 && mismatches.length < 5; ++i) {
      const index = held.display[i];
      const want = [0, 1, 2].map((c) => dacTo8Bit(held.dac[index * 3 + c])).concat(255);
      const got = shown.data.slice(i * 4, i * 4 + 4);
      if (want.some((v, c) => v !== got[c])) mismatches.push({x: i % 320, y: Math.floor(i / 320), want, got});
    }
    assert.deepEqual(mismatches, [], 'canvas pixels differ from the refresh');
  } else {
    assert.deepEqual([shown.width, shown.height], [720, 400]);
  }

  // The picture fills the largest 4:3 rectangle of the screen area.
  const box = await page.evaluate(() => {
    const s = document.getElementById('picture').getBoundingClientRect();
    const a = document.getElementById('screen').getBoundingClientRect();
    return {w: s.width, h: s.height, aw: a.width, ah: a.height};
  });
  assert.ok(Math.abs(box.w * 3 - box.h * 4) <= 4, `picture is ${box.w} x ${box.h}, not 4:3`);
  assert.ok(Math.abs(box.w - box.aw) <= 1 || Math.abs(box.h - box.ah) <= 1);

  // The click that started the show started the sound: the tune's samples reach the worklet.
  await page.evaluate(() => window.introPage.release());
  await page.waitForFunction(() => window.introPage.sound.samples > 48000, null, {timeout: 10000});
  const sound = await page.evaluate(() => window.introPage.sound);
  assert.equal(sound.state, 'running');
  assert.ok(sound.peak > 0.01, `the speaker is silent (peak ${sound.peak})`);

  // Keys that end no show, as in the live player: modifiers, lock keys, F11 (full screen), F12.
  for (const key of ['Shift', 'Control', 'Alt', 'CapsLock', 'F12', 'NumLock']) {
    await page.keyboard.press(key);
  }
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => window.introPage.state), 'playing');
  // F11 and Alt+Enter toggle full screen, as in the live player, and end no show either.
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'screen');
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await page.evaluate(() => window.introPage.state), 'playing');

  const before = Date.now();
  await page.keyboard.press('KeyQ');
  await page.waitForFunction(() => window.introPage.state === 'ended', null, {timeout: 30000});
  const exit_ms = Date.now() - before;
  // The exit transition runs in the show's time: a wipe or fade takes a visible while.
  assert.ok(exit_ms > 100, `the show ended ${exit_ms} ms after the key, with no exit transition`);
  assert.match(await page.textContent('#message'), /ended/);
  assert.equal(await page.textContent('#play'), 'Play again');
  assert.ok(await page.isVisible('#play'));
  // The exit transition took the picture away: the last graphics refresh is one flat colour.
  const last = await page.evaluate(() => window.introPage.sourcePixels());
  const flat = last.data.every((v, i) => v === last.data[i % 4]);
  assert.ok(flat, 'the picture was still showing when the show ended');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a file that is not a show is said so, and the page plays on', async () => {
  const {page, errors, warnings} = await openPage(browser, url);
  const choose = 'Choose a show file: a DOS program with a show at its end, or a show image of ' +
                 '128,464 bytes.';
  const cases = [
    {name: 'tiny.bin', bytes: Buffer.from('hello'), says: `tiny.bin is not a show. ${choose}`,
     console: /^intro: tiny\.bin: not a show: a payload image has exactly 128464 bytes/},
    {name: 'empty.exe', bytes: Buffer.alloc(0), says: `empty.exe is empty. ${choose}`,
     console: /^intro: empty\.exe: the file is empty$/},
    {name: 'toolong.bin', bytes: Buffer.alloc(128464 + 1), says: `toolong.bin is not a show. ${choose}`,
     console: /this file has 128465 bytes$/},
    {name: 'short.exe', bytes: Buffer.concat([Buffer.from('MZ'), Buffer.alloc(100)]),
     says: 'short.exe is a DOS program too short to hold a show. Choose one with a show at its ' +
           'end, or the show image itself (128,464 bytes).',
     console: /^intro: short\.exe: a program file must be longer than 128464 bytes/},
  ];
  for (const c of cases) {
    await page.setInputFiles('#file', {name: c.name, mimeType: 'application/octet-stream', buffer: c.bytes});
    await page.waitForFunction((n) => document.getElementById('message').textContent.startsWith(n + ' '), c.name);
    assert.equal(await page.textContent('#message'), c.says);
    assert.ok(await page.evaluate(() => document.getElementById('message').classList.contains('error')));
    assert.ok(warnings.some((w) => c.console.test(w)), `${c.name}: the console has ${warnings.join(' | ')}`);
    assert.equal(await page.evaluate(() => window.introPage.state), 'ready', c.name);
  }
  // Dropped anywhere on the page, the same: the picture, the controls, the message line.
  for (const id of ['screen', 'bar', 'message']) {
    await page.evaluate((at) => {
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(10)], `dropped-on-${at}.bin`));
      document.getElementById(at).dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));
    }, id);
    await page.waitForFunction((at) => document.getElementById('message').textContent
        .startsWith(`dropped-on-${at}.bin is not a show`), id);
  }

  await page.click('#play');
  await page.waitForFunction(() => window.introPage.state === 'playing');
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.introPage.state), 'playing');
  // A show opened while another plays stops that one at once and plays the new one.
  const program = Buffer.concat([Buffer.from('MZ'), Buffer.alloc(100), builtinPayload()]);
  await page.setInputFiles('#file', {name: 'OTHER.EXE', mimeType: 'application/octet-stream', buffer: program});
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('Playing OTHER.EXE'));
  assert.equal(await page.evaluate(() => window.introPage.state), 'playing');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a show named in the URL that is not a show is said so', async () => {
  const {page, errors} = await openPage(browser, `${url}?show=shows/not-a-show.bin`);
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('not-a-show.bin is not a show. '));
  assert.equal(await page.textContent('#play'), 'Play the built-in show');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a show file opened from the picker plays as the command line plays it', async () => {
  // A program file: a DOS header, some code, and the payload as its last 128,464 bytes.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-web-'));
  const program = Buffer.concat([Buffer.from('MZ'), Buffer.alloc(3000, 0x90), builtinPayload()]);
  const file = path.join(dir, 'SHOW.EXE');
  fs.writeFileSync(file, program);
  // Early on: the start effect over the DOS prompt that names the file, then the picture.
  const offline = offlineRefreshes(400, file);
  fs.rmSync(dir, {recursive: true});
  for (const n of [3, 350]) {
    const {page, errors} = await openPage(browser, url);
    await page.evaluate((k) => window.introPage.holdAtRefresh(k), n);
    await page.setInputFiles('#file', {name: 'SHOW.EXE', mimeType: 'application/octet-stream', buffer: program});
    await page.waitForFunction(() => window.introPage.held !== null, null, {timeout: 30000});
    const held = await page.evaluate(() => {
      const h = window.introPage.held;
      return {n: h.n, mode: h.mode, display: Array.from(h.display), dac: Array.from(h.dac)};
    });
    assert.equal(await page.textContent('#message'), 'Playing SHOW.EXE. Any key, click or tap ends the show.');
    assert.equal(held.mode, offline[n].mode, `refresh ${n}`);
    assert.equal(crc32Hex(held.display), offline[n].frame_crc32, `refresh ${n}: display differs`);
    assert.equal(crc32Hex(held.dac), offline[n].dac_crc32, `refresh ${n}: DAC differs`);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('an embedding page hands a show to the page in its frame', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${url}embed.html`);
  const frame = page.frame({url: /index\.html/});
  await frame.waitForFunction(() => window.introPage && window.introPage.state === 'ready');
  const payload = Array.from(builtinPayload());
  await page.evaluate((bytes) => {
    document.querySelector('iframe').contentWindow.postMessage(
        {type: 'intro-show', bytes: new Uint8Array(bytes).buffer, name: 'SUNSET.BIN'}, '*');
  }, payload);
  await frame.waitForFunction(() => window.introPage.state === 'playing');
  assert.match(await frame.textContent('#message'), /^Playing SUNSET\.BIN/);
  assert.deepEqual(errors, []);
  await page.close();
});
