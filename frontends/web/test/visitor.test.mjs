// The web page as a visitor and an archive site meet it, in headless chromium: sound after the
// first gesture on an autoplay link, the volume and mute kept for the next visit, a layout in
// which nothing covers anything, taps and keys that end a show and play it again, the title and
// the "about this show" panel, and the rules for shows named in the page's address.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {builtinPayload, launchBrowser, openPage, pageDir, serve, tap} from './harness.mjs';

const kMaxShowFile = 64 * 1024 * 1024;

let page_, shows, browser;  // the page's server, a server on another origin, the browser
let bytesSent = 0;  // how much of the endless download the page took
let endlessClosed = false;  // the page (or its browser) closed that download
before(async () => {
  shows = await serve(pageDir(), {'/SHOW.BIN': builtinPayload()}, {cors: true});
  page_ = await serve(pageDir(), {
    '/shows/SUNSET.BIN': builtinPayload(),
    '/%E0.BIN': builtinPayload(),  // a name that cannot be decoded
    '/shows/short.bin': Buffer.alloc(20, 0x41),
    '/shows/broken.bin': (req, res) => {
      res.writeHead(500);
      res.end();
    },
    '/shows/away.bin': (req, res) => {
      res.writeHead(302, {Location: `${shows.url}SHOW.BIN`});
      res.end();
    },
    // A download without a declared size that would go on for 200 MiB.
    '/shows/endless.bin': (req, res) => {
      res.writeHead(200, {'Content-Type': 'application/octet-stream'});
      res.on('close', () => { endlessClosed = true; });
      const piece = Buffer.alloc(1 << 20, 0x41);
      const more = () => {
        while (bytesSent < 200 * (1 << 20) && !res.destroyed) {
          bytesSent += piece.length;
          if (!res.write(piece)) return res.once('drain', more);
        }
        res.end();
      };
      more();
    },
  });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  page_?.server.close();
  shows?.server.close();
});

const state = (page) => page.evaluate(() => window.introPage.state);
const until = (page, wanted, timeout = 30000) =>
  page.waitForFunction((s) => window.introPage.state === s, wanted, {timeout});

// Where the hint stands: inside the picture.
const hintOnPicture = (page) => page.evaluate(() => {
  const h = document.getElementById('hint').getBoundingClientRect();
  const p = document.getElementById('picture').getBoundingClientRect();
  return h.width > 0 && h.left >= p.left && h.right <= p.right && h.top >= p.top &&
         h.bottom <= p.bottom;
});
const soundRuns = (page) =>
  page.waitForFunction(() => window.introPage.sound.state === 'running', null, {timeout: 10000});

test('on an autoplay link the first key turns the sound on and is the show\'s key', async () => {
  const visitor = await launchBrowser({gestureForSound: true});
  try {
    const {page, errors} = await openPage(visitor, `${page_.url}?autoplay=1`);
    await until(page, 'playing');
    await page.waitForSelector('#hint', {state: 'visible', timeout: 10000});
    let sound = await page.evaluate(() => window.introPage.sound);
    assert.equal(sound.state, 'suspended', 'the browser allowed sound before any gesture');
    assert.equal(sound.samples, 0);
    assert.equal(await page.textContent('#hint'), 'Click here for sound');
    assert.ok(await hintOnPicture(page), 'the hint is not on the picture');

    // A key that ends no show only turns the sound on.
    await page.keyboard.press('Shift');
    await soundRuns(page);
    // The tune reaches the worklet (it starts with the scroll text, a few seconds in).
    await page.waitForFunction(() => window.introPage.sound.peak > 0.01, null, {timeout: 20000});
    assert.ok(!(await page.isVisible('#hint')));
    assert.equal(await state(page), 'playing');
    await page.keyboard.press('KeyQ');
    await until(page, 'ended');
    // Played again, the show has its sound at once: no second gesture for the hint.
    await page.keyboard.press('Space');
    await until(page, 'playing');
    await soundRuns(page);
    assert.ok(!(await page.isVisible('#hint')));
    assert.deepEqual(errors, []);
    await page.close();

    // A key that ends the show does both: the show ends (through its exit, with sound).
    for (const key of ['KeyA', 'Escape']) {
      const next = await openPage(visitor, `${page_.url}?autoplay=1`);
      await until(next.page, 'playing');
      // The hint comes once the page has asked for sound, which a slow machine does a moment
      // after the show starts.
      await next.page.waitForSelector('#hint', {state: 'visible', timeout: 10000});
      await next.page.keyboard.press(key);
      await until(next.page, 'ended');
      // Whether Escape may start the sound is the browser's choice (many say no); the show has it.
      if (key !== 'Escape') assert.equal(await next.page.evaluate(() => window.introPage.sound.runs), 1);
      assert.deepEqual(next.errors, [], key);
      await next.page.close();
    }
  } finally {
    await visitor.close();
  }
});

test('one click or one tap gives sound, on the hint, the picture or the play button', async () => {
  const visitor = await launchBrowser({gestureForSound: true});
  const phone = {width: 390, height: 844};
  const touch = {hasTouch: true, isMobile: true};
  try {
    // The hint answers with sound alone; the show plays on.
    for (const touching of [false, true]) {
      const {page, errors} = await openPage(visitor, `${page_.url}?autoplay=1`, phone,
                                            touching ? touch : {});
      await until(page, 'playing');
      assert.equal(await page.textContent('#hint'), touching ? 'Tap here for sound' : 'Click here for sound');
      assert.ok(await hintOnPicture(page), 'the hint is not on the picture');
      if (touching) await tap(page, '#hint');
      else await page.click('#hint');
      await soundRuns(page);
      assert.ok(!(await page.isVisible('#hint')));
      assert.equal(await state(page), 'playing');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      assert.deepEqual(errors, []);
      await page.close();
    }
    // Elsewhere on the picture a tap or a click is also the show's key.
    for (const touching of [false, true]) {
      const {page, errors} = await openPage(visitor, `${page_.url}?autoplay=1`, phone,
                                            touching ? touch : {});
      await until(page, 'playing');
      const box = await page.locator('#picture').boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height * 0.8];
      if (touching) await tap(page, x, y);
      else await page.mouse.click(x, y);
      await until(page, 'ended');
      assert.equal(await page.evaluate(() => window.introPage.sound.runs), 1);
      assert.deepEqual(errors, []);
      await page.close();
    }
    // Without autoplay, one tap on Play starts the show with its sound.
    const {page, errors} = await openPage(visitor, page_.url, phone, touch);
    await tap(page, '#play');
    await until(page, 'playing');
    await soundRuns(page);
    assert.ok(!(await page.isVisible('#hint')));
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await visitor.close();
  }
});

test('the volume starts at the native default, and volume and mute are kept', async () => {
  const help = execFileSync(process.env.INTRO, ['--help'], {encoding: 'utf8'});
  const nativeDefault = Number(help.match(/--volume\b.*\(default (\d+)\)/)[1]);
  const context = await browser.newContext({viewport: {width: 800, height: 700}});
  const {page, errors} = await openPage(browser, page_.url, undefined, context);
  const levels = async () => {
    await page.evaluate(() => window.introPage.levels());  // from now on
    await page.waitForTimeout(600);
    return page.evaluate(() => window.introPage.levels());
  };
  assert.equal(await page.inputValue('#volume'), String(nativeDefault));
  await page.click('#play');
  await page.waitForFunction(() => window.introPage.sound.peak > 0.01, null, {timeout: 20000});
  // The samples leave the page at the level the native player gives them: times volume / 100.
  let l = await levels();
  assert.ok(l.inPeak > 0.01, 'the show is silent');
  assert.ok(Math.abs(l.outPeak - l.inPeak * nativeDefault / 100) < 1e-6, JSON.stringify(l));

  // Keys on the slider move it and end no show.
  await page.focus('#volume');
  for (let i = 0; i < 30; ++i) await page.keyboard.press('ArrowLeft');
  assert.equal(await page.inputValue('#volume'), String(nativeDefault - 30));
  l = await levels();
  assert.ok(Math.abs(l.outPeak - l.inPeak * (nativeDefault - 30) / 100) < 1e-6, JSON.stringify(l));
  assert.equal(await state(page), 'playing');

  await page.click('#mute');
  assert.equal(await page.textContent('#mute'), 'Unmute');
  l = await levels();
  assert.ok(l.inPeak > 0.01 && l.outPeak === 0, `muted, yet ${JSON.stringify(l)}`);
  assert.equal(await state(page), 'playing');
  assert.deepEqual(errors, []);
  await page.close();

  // The next visit starts muted at the level chosen.
  const next = await openPage(browser, page_.url, undefined, context);
  assert.equal(await next.page.inputValue('#volume'), String(nativeDefault - 30));
  assert.equal(await next.page.textContent('#mute'), 'Unmute');
  assert.equal(await next.page.evaluate(() => window.introPage.sound.gain), 0);
  await context.close();
});

test('nothing covers anything, whatever the message', async () => {
  const longName = 'a-show-whose-name-goes-on-and-on-'.repeat(7) + '.bin';
  for (const [width, height] of [[1280, 800], [1366, 768], [390, 640]]) {
    const {page, errors} = await openPage(browser, page_.url, {width, height});
    await page.setInputFiles('#file', {name: longName, mimeType: 'application/octet-stream',
                                       buffer: Buffer.alloc(20, 0x41)});
    await page.waitForFunction(() => document.getElementById('message').classList.contains('error'));
    const boxes = await page.evaluate(() => {
      const box = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
      };
      const m = document.getElementById('message');
      return {picture: box('picture'), bar: box('bar'), message: box('message'),
              start: box('start'), clipped: m.scrollHeight > m.clientHeight + 1,
              controls: [...document.querySelectorAll('#bar button, #bar input[type=range], #bar label')]
                  .map((e) => { const r = e.getBoundingClientRect(); return {id: e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom}; })};
    });
    const at = `${width}x${height}`;
    const overlap = (a, b) =>
      a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
    const inside = (a) => a.left >= -0.5 && a.top >= -0.5 && a.right <= width + 0.5 && a.bottom <= height + 0.5;
    for (const [name, box] of Object.entries(boxes).filter(([, b]) => b.left !== undefined))
      assert.ok(inside(box), `${at}: the ${name} is outside the window: ${JSON.stringify(box)}`);
    assert.ok(!boxes.clipped, `${at}: the message is cut off`);
    for (const [a, b] of [['picture', 'bar'], ['picture', 'message'], ['bar', 'message'],
                          ['start', 'bar'], ['start', 'message']])
      assert.ok(!overlap(boxes[a], boxes[b]), `${at}: the ${a} and the ${b} overlap`);
    for (const c of boxes.controls) assert.ok(inside(c), `${at}: control ${c.id} is off the window`);
    const w = boxes.picture.right - boxes.picture.left, h = boxes.picture.bottom - boxes.picture.top;
    assert.ok(Math.abs(w * 3 - h * 4) <= 4, `${at}: the picture is ${w} x ${h}, not 4:3`);
    assert.ok(h > 100, `${at}: the picture is ${h} high`);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('a tap ends the show, and a tap or a key plays it again', async () => {
  const {page, errors} = await openPage(browser, page_.url, {width: 390, height: 700},
                                        {hasTouch: true, isMobile: true});
  assert.equal(await page.textContent('#hint'), 'Tap here for sound');
  // A tap on the picture, away from the start panel's controls, plays.
  await tap(page, 10, 10);
  await until(page, 'playing');
  await page.waitForTimeout(1500);
  await tap(page, 100, 100);
  await until(page, 'ended');
  assert.match(await page.textContent('#message'), /ended/);
  // Between shows the sound device is given back, and taken again for the next show.
  const soundState = (wanted) =>
    page.waitForFunction((w) => window.introPage.sound.state === w, wanted, {timeout: 10000});
  await soundState('suspended');
  await tap(page, 10, 10);
  await until(page, 'playing');
  await soundState('running');
  assert.ok(!(await page.isVisible('#hint')));
  await page.keyboard.press('KeyQ');
  await until(page, 'ended');
  // After the end a key that ends no show plays nothing; one that does plays again.
  await page.keyboard.press('Shift');
  await page.waitForTimeout(300);
  assert.equal(await state(page), 'ended');
  await page.keyboard.press('Space');
  await until(page, 'playing');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the title names the show, and the about panel says what intro info says', async () => {
  const info = JSON.parse(execFileSync(process.env.INTRO, ['info', '--json'], {encoding: 'utf8'}));
  const {page, errors} = await openPage(browser, page_.url);
  assert.match(await page.title(), /^built-in show/);
  await page.click('#about-button');
  const text = await page.textContent('#about');
  for (const e of Object.values(info.effects)) assert.ok(text.includes(e.name), e.name);
  assert.ok(text.includes(`${info.tune.notes} notes, ${info.tune.seconds} seconds`));
  const firstText = info.script.items.find((i) => i.kind === 'text').text.trim();
  assert.ok(text.includes(firstText), 'the script text is missing');
  await page.keyboard.press('Escape');
  assert.ok(!(await page.isVisible('#about')));
  assert.equal(await state(page), 'ready');

  // "choose one" in the drop zone opens the file chooser.
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#choose')]);
  await chooser.setFiles({name: 'SUNSET.BIN', mimeType: 'application/octet-stream',
                          buffer: builtinPayload()});
  await until(page, 'playing');
  assert.match(await page.title(), /^SUNSET\.BIN/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('shows in the address come from the page\'s own site or the ones it lists', async () => {
  const refused = (where) => new RegExp(`^SHOW\\.BIN is ${where}, and this page plays shows ` +
      'only from its own site and the sites its owner lists\\. Download the file and open it here instead\\.$');
  const cases = [
    {show: 'shows/SUNSET.BIN', plays: true},
    {show: '/shows/SUNSET.BIN', plays: true},
    {show: `${page_.url}shows/SUNSET.BIN`, plays: true},
    {show: '%E0.BIN', plays: '%E0.BIN'},
    {show: `${shows.url}SHOW.BIN`, message: refused('on another site \\(127\\.0\\.0\\.1:\\d+\\)')},
    {show: 'data:application/octet-stream;base64,TVo=/SHOW.BIN', message: refused('no address on the web')},
    {show: 'shows/away.bin', message: /^away\.bin could not be fetched: its address leads on to another site \(127\.0\.0\.1:\d+\), which this page does not play shows from\. Download the file and open it here instead\.$/},
    {show: 'shows/missing.bin', message: /^missing\.bin is not at the address the link gives\. Check the link\.$/, httpError: true},
    {show: 'shows/broken.bin', message: /^broken\.bin could not be fetched: the server answered 500 Internal Server Error\. Try again later\.$/, httpError: true},
    {show: 'shows/short.bin', message: /^short\.bin is not a show\. Choose a show file: /},
    {show: 'shows/endless.bin', message: /^endless\.bin is far too large to be a show \(a show file is about 128 KB\)\. Choose another file\.$/},
  ];
  for (const c of cases) {
    const {page, errors} = await openPage(browser, `${page_.url}?autoplay=1&show=${encodeURIComponent(c.show)}`)
        .catch((e) => { throw new Error(`${c.show}: ${e.message}`); });
    if (c.plays) {
      await until(page, 'playing');
      assert.ok((await page.title()).startsWith(c.plays === true ? 'SUNSET.BIN' : c.plays), c.show);
    } else {
      await page.waitForFunction(() => document.getElementById('message').classList.contains('error'),
                                 null, {timeout: 30000});
      assert.match(await page.textContent('#message'), c.message, c.show);
      if (c.show.includes('endless')) c.sentWhenRefused = bytesSent;
      assert.equal(await state(page), 'ready', c.show);
      assert.equal(await page.textContent('#play'), 'Play the built-in show');
    }
    // A download the server answers with an error is also the browser's own console error.
    const ours = errors.filter((e) => !(c.httpError && /^Failed to load resource: the server responded with a status of/.test(e)));
    assert.deepEqual(ours, [], c.show);
    await page.close();
  }
  // The page refused the endless download once past the limit, and the download was then
  // stopped, not read on to its end. The browser reads ahead of the page into its own buffers
  // while the page is busy: on a loaded machine 126 MiB had been sent when the page said no
  // (under 96 MiB when it is quiet), so the bound is twice the limit; the end is its closing.
  const endless = cases.find((c) => c.show.includes('endless'));
  assert.ok(endless.sentWhenRefused < 2 * kMaxShowFile + 32 * (1 << 20),
            `${endless.sentWhenRefused} bytes were sent before the page refused the show`);
  for (let i = 0; i < 100 && !endlessClosed; ++i) await new Promise((r) => setTimeout(r, 100));
  assert.ok(endlessClosed && bytesSent < 200 * (1 << 20), `the endless download went on (${bytesSent} bytes)`);

  // Listed in the page's configuration, the other site's shows play; a listed site that does not
  // let other sites fetch its files is named, with what it must do.
  const closed = await serve(pageDir(), {'/SHOW.BIN': builtinPayload()});
  const listed = await serve(pageDir(), {
    '/intro_config.js': Buffer.from(
        `window.introConfig = {showOrigins: ['${shows.url}', '${closed.url}']};`),
  });
  try {
    const {page, errors} = await openPage(browser, `${listed.url}?autoplay=1&show=${shows.url}SHOW.BIN`);
    await until(page, 'playing');
    assert.match(await page.title(), /^SHOW\.BIN/);
    assert.deepEqual(errors, []);
    await page.close();

    const noCors = await openPage(browser, `${listed.url}?autoplay=1&show=${closed.url}SHOW.BIN`);
    await noCors.page.waitForFunction(() => document.getElementById('message').classList.contains('error'));
    assert.match(await noCors.page.textContent('#message'), new RegExp(
        `^SHOW\\.BIN could not be fetched from ${new URL(closed.url).host.replace(/\./g, '\\.')}: ` +
        'that site did not answer, or it does not let pages of other sites fetch its files ' +
        '\\(it must allow this one with an Access-Control-Allow-Origin header\\)'));
    // The browser's own report of the refused fetch is the one error.
    assert.ok(noCors.errors.every((e) => /CORS|Failed to load resource/.test(e)), noCors.errors.join('\n'));
    await noCors.page.close();
  } finally {
    listed.server.close();
    closed.server.close();
  }
});

test('a page on another origin cannot hand a show to the page in its frame', async () => {
  // The framing page is on the other server; the page in the frame lists no other origin.
  const framing = await serve(pageDir(), {
    '/embed.html': Buffer.from(`<!doctype html><iframe src="${page_.url}index.html"></iframe>`),
  });
  try {
    const page = await browser.newPage();
    await page.goto(`${framing.url}embed.html`);
    const frame = page.frame({url: /index\.html/});
    await frame.waitForFunction(() => window.introPage && window.introPage.state === 'ready');
    await page.evaluate((bytes) => {
      document.querySelector('iframe').contentWindow.postMessage(
          {type: 'intro-show', bytes: new Uint8Array(bytes).buffer, name: 'FOREIGN.BIN'}, '*');
    }, Array.from(builtinPayload()));
    await page.waitForTimeout(1000);
    assert.equal(await frame.evaluate(() => window.introPage.state), 'ready');
    assert.doesNotMatch(await frame.title(), /FOREIGN/);
    await page.close();
  } finally {
    framing.server.close();
  }
});

test('a dropped file over the limit is refused without being read', async () => {
  const {page, errors} = await openPage(browser, page_.url);
  await page.evaluate((size) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(size)], 'huge.exe'));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true}));
  }, kMaxShowFile + 1);
  await page.waitForFunction(() => document.getElementById('message').classList.contains('error'));
  assert.equal(await page.textContent('#message'),
               'huge.exe is far too large to be a show (a show file is about 128 KB). Choose another file.');
  assert.equal(await state(page), 'ready');
  assert.deepEqual(errors, []);
  await page.close();
});

test('where there can be no sound, a line says why and mute and volume are unavailable', async () => {
  const port = new URL(page_.url).port;
  // Plain http from a name other than this computer's is no secure context; and a browser
  // without an audio worklet.
  const elsewhere = await launchBrowser({args: ['--host-resolver-rules=MAP intro.example 127.0.0.1']});
  const cases = [
    {browser: elsewhere, url: `http://intro.example:${port}/`,
     why: /^No sound: browsers play it only on pages that come over https or from this computer, and this one came over plain http from intro\.example:\d+\.$/},
    {browser, url: page_.url, noWorklet: true, why: /^No sound: this browser has no audio worklet/},
  ];
  try {
    for (const c of cases) {
      const context = await c.browser.newContext({viewport: {width: 800, height: 700}});
      if (c.noWorklet) await context.addInitScript(() => { delete window.AudioWorkletNode; });
      const {page, errors} = await openPage(c.browser, c.url, undefined, context);
      assert.equal(await page.evaluate(() => window.isSecureContext), !!c.noWorklet);
      assert.ok(await page.isVisible('#sound-note'));
      assert.match(await page.textContent('#sound-note'), c.why);
      assert.ok(await page.isDisabled('#mute'));
      assert.ok(await page.isDisabled('#volume'));
      // The show plays all the same, with no hint for a sound that cannot come.
      await page.click('#play');
      await until(page, 'playing');
      await page.waitForTimeout(300);
      assert.ok(!(await page.isVisible('#hint')));
      assert.equal((await page.evaluate(() => window.introPage.sound)).state, 'none');
      assert.deepEqual(errors, []);
      await context.close();
    }
    // Where sound works, there is no such line.
    const {page} = await openPage(browser, page_.url);
    assert.ok(!(await page.isVisible('#sound-note')));
    assert.ok(!(await page.isDisabled('#mute')));
    await page.close();
  } finally {
    await elsewhere.close();
  }
});

test('a show chosen while the player loads plays as soon as it is ready', async () => {
  // The player's code arrives only once the show has been chosen.
  let release;
  const chosen = new Promise((resolve) => { release = resolve; });
  const slow = await serve(pageDir(), {
    '/intro.wasm': async (req, res) => {
      await chosen;
      res.writeHead(200, {'Content-Type': 'application/wasm'});
      fs.createReadStream(path.join(pageDir(), 'intro.wasm')).pipe(res);
    },
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${slow.url}?autoplay=1`);
    assert.equal(await state(page), 'loading');
    await page.setInputFiles('#file', {name: 'SUNSET.BIN', mimeType: 'application/octet-stream',
                                       buffer: builtinPayload()});
    assert.equal(await page.textContent('#message'), 'SUNSET.BIN will play as soon as the player has loaded.');
    release();
    await until(page, 'playing');
    // The visitor's choice, not the link's built-in show.
    assert.match(await page.title(), /^SUNSET\.BIN/);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    slow.server.close();
  }
});

test('whole multiples: every pixel of the show the same whole number of screen pixels', async () => {
  const context = await browser.newContext({viewport: {width: 800, height: 700}});
  const phone = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3,
                                          isMobile: true, hasTouch: true});
  try {
    // At a phone's 3 screen pixels a CSS pixel, and at a desktop's 1.
    for (const [where, ctx, scale, across, down] of [['phone', phone, 3, 3, 4],
                                                      ['desktop', context, 1, 2, 2]]) {
      const {page, errors} = await openPage(browser, `${page_.url}?hold=${3 * 70}`, undefined, ctx);
      await page.check('#whole');
      await page.click('#play');
      await page.waitForFunction(() => window.introPage.held !== null, null, {timeout: 30000});
      // In screen pixels (the browser lays out in 64ths of a CSS pixel).
      const laid = await page.locator('#picture').boundingBox();
      const [left, top, width, height] =
          [laid.x, laid.y, laid.width, laid.height].map((v) => Math.round(v * scale));
      assert.deepEqual([width, height], [320 * across, 200 * down], where);
      // Bars around: centred in the screen area, to the CSS pixel.
      const area = await page.locator('#screen').boundingBox();
      assert.ok(Math.abs(laid.x - area.x - (area.width - laid.width) / 2) <= 1, where);
      assert.ok(Math.abs(laid.y - area.y - (area.height - laid.height) / 2) <= 1, where);
      // Each pixel of the show is a block of across x down screen pixels of its colour.
      const shot = await page.screenshot({scale: 'device', type: 'png'});
      const wrong = await page.evaluate(async ({b64, left, top, width, height, across, down}) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
        const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
        c.drawImage(bitmap, 0, 0);
        const shown = c.getImageData(left, top, width, height).data;
        const source = window.introPage.sourcePixels().data;
        let count = 0;
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            const s = (Math.floor(y / down) * 320 + Math.floor(x / across)) * 4;
            const p = (y * width + x) * 4;
            if ([0, 1, 2].some((k) => Math.abs(shown[p + k] - source[s + k]) > 2)) ++count;
          }
        }
        return count;
      }, {b64: shot.toString('base64'), left, top, width, height, across, down});
      assert.equal(wrong, 0, `${where}: screen pixels that are not their show pixel's colour`);
      assert.deepEqual(errors, [], where);
      await page.close();
    }
    // The choice is kept for the next visit.
    const {page} = await openPage(browser, page_.url, undefined, context);
    assert.ok(await page.isChecked('#whole'));
    await page.uncheck('#whole');
    const box = await page.locator('#picture-box').boundingBox();
    assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, 'unchecked, the picture is 4:3 again');
    await page.close();
  } finally {
    await context.close();
    await phone.close();
  }
});
