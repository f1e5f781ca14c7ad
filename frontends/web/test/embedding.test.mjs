// The web page in another page's frame, as a site that embeds it meets it: the messages it takes
// and posts (a show handed over at the frame's load event is kept until the player is ready),
// refusals answered to their sender, pages on other origins (allowed only where intro_config.js
// lists them), the full-screen button only where full screen is allowed, and the repository's
// example page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {builtinPayload, launchBrowser, pageDir, serve} from './harness.mjs';

// A framing page: it records every message it hears (origin, data) and, with `early`, hands the
// player a show's bytes at the frame's load event, the first moment a site can, with the bytes
// at hand before the frame is even made (the player's scripts have run then, but it is not yet
// ready to play).
const framingPage = (src, {allow = 'autoplay; fullscreen', early = false, sibling = false} = {}) =>
  Buffer.from(`<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">
<body>${sibling ? '<iframe id="sibling" srcdoc="<p>a sibling"></iframe>' : ''}
<script>
  window.heard = [];
  window.addEventListener('message', (e) => window.heard.push({origin: e.origin, data: e.data}));
  const player = () => document.getElementById('player');
  window.send = (message) =>
    player().contentWindow.postMessage(message, new URL(player().src, location.href).origin);
  (${early} ? fetch('/SHOW.BIN').then((r) => r.arrayBuffer()) : Promise.resolve(null))
      .then((bytes) => {
    const frame = document.createElement('iframe');
    Object.assign(frame, {id: 'player', src: '${src}', allow: '${allow}', width: 640, height: 560});
    if (bytes) frame.onload = () => window.send({type: 'intro-play', bytes, name: 'EARLY.BIN'});
    document.body.prepend(frame);
  });
</script>`);

// Three origins: the player's own (its intro_config.js lists no other), a site that frames it,
// and the player again on an origin whose intro_config.js lists that site.
let player, site, listed, browser;
const html = (build) => (req, res) => {
  res.writeHead(200, {'Content-Type': 'text/html'});
  res.end(build());
};
before(async () => {
  const example = fs.readFileSync(path.join(pageDir(), 'embed_example.html'), 'utf8');
  site = await serve(pageDir(), {
    '/SHOW.BIN': builtinPayload(),
    '/unlisted.html': html(() => framingPage(`${player.url}index.html`)),
    '/listed.html': html(() => framingPage(`${listed.url}index.html`, {early: true})),
    // Full screen is for the frame's own origin unless allowed (a frame on the framing page's
    // origin may by default).
    '/no-fullscreen.html': html(() => framingPage(`${player.url}index.html`, {allow: 'autoplay'})),
    '/fullscreen.html': html(() => framingPage(`${player.url}index.html`)),
    // The repository's example as a site would put it up: its frame's address changed to the
    // player's on the other origin.
    '/example.html': html(() => example.replace('src="index.html"', `src="${listed.url}index.html"`)),
  });
  listed = await serve(pageDir(), {
    '/intro_config.js': Buffer.from(`window.introConfig = {showOrigins: ['${site.url}']};`),
  });
  player = await serve(pageDir(), {
    '/SHOW.BIN': builtinPayload(),
    '/same.html': framingPage('index.html', {early: true}),
    '/siblings.html': framingPage('index.html', {sibling: true}),
  });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  for (const s of [player, site, listed]) s?.server.close();
});

// Opens a framing page and waits for the player in its frame to have loaded; frame errors are
// recorded (console errors and uncaught exceptions), as are the frame's warnings.
async function openFraming(url) {
  const page = await browser.newPage();
  const errors = [], warnings = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    if (m.type() === 'warning') warnings.push(m.text());
  });
  await page.goto(url);
  let frame;
  for (let tries = 0; !(frame = page.frame({url: /index\.html/})); ++tries) {
    if (tries > 500) throw new Error(`${url}: the player's frame never came`);
    await page.waitForTimeout(20);
  }
  await frame.waitForFunction(() => window.introPage && window.introPage.state !== 'loading', null,
                              {polling: 50});
  return {page, frame, errors, warnings};
}
const heard = (page, type) => page.waitForFunction(
    (t) => window.heard.find((m) => m.data.type === t)?.data, type, {timeout: 30000, polling: 50})
    .then((h) => h.jsonValue());
const heardTypes = (page) => page.evaluate(() => window.heard.map((m) => m.data.type));
const frameState = (frame, wanted) =>
  frame.waitForFunction((s) => window.introPage.state === s, wanted, {timeout: 30000, polling: 50});

test('a show handed over at the frame\'s load event plays, and the messages go both ways', async () => {
  const {page, frame, errors} = await openFraming(`${player.url}same.html`);
  await heard(page, 'intro-ready');
  assert.deepEqual(await heard(page, 'intro-playing'), {type: 'intro-playing', name: 'EARLY.BIN'});
  await frameState(frame, 'playing');
  const origins = await page.evaluate(() => [...new Set(window.heard.map((m) => m.origin))]);
  assert.deepEqual(origins, [new URL(player.url).origin]);

  await page.evaluate(() => window.send({type: 'intro-mute'}));
  await frame.waitForFunction(() => window.introPage.sound.gain === 0, null, {polling: 50});
  await page.evaluate(() => window.send({type: 'intro-volume', volume: 30}));
  // A volume set by the site unmutes no more than the slider does; muting off does.
  await page.evaluate(() => window.send({type: 'intro-mute', muted: false}));
  await frame.waitForFunction(() => Math.abs(window.introPage.sound.gain - 0.3) < 1e-9, null, {polling: 50});
  assert.equal(await frame.inputValue('#volume'), '30');

  await page.evaluate(() => window.send({type: 'intro-stop'}));
  assert.deepEqual(await heard(page, 'intro-ended'),
                   {type: 'intro-ended', name: 'EARLY.BIN', stopped: true});
  await frameState(frame, 'ended');

  // Bytes as a typed array and as a Blob play too.
  await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch('/SHOW.BIN')).arrayBuffer());
    window.heard = [];
    window.send({type: 'intro-play', bytes, name: 'TYPED.BIN'});
  });
  assert.equal((await heard(page, 'intro-playing')).name, 'TYPED.BIN');
  await page.evaluate(async () => {
    const bytes = await (await fetch('/SHOW.BIN')).blob();
    window.heard = [];
    window.send({type: 'intro-play', bytes, name: 'BLOB.BIN'});
  });
  // The show playing gives way: it ends, stopped, and the new one plays.
  assert.deepEqual(await heard(page, 'intro-ended'), {type: 'intro-ended', name: 'TYPED.BIN', stopped: true});
  assert.equal((await heard(page, 'intro-playing')).name, 'BLOB.BIN');

  // What the player cannot take is answered with an error, and the show plays on.
  const refusals = [
    [{type: 'intro-volume', volume: 'loud'}, /volume: a number from 0 to 100/, 'intro-volume'],
    [{type: 'intro-mute', muted: 'yes'}, /muted: true or false/, 'intro-mute'],
    [{type: 'intro-play', bytes: 'SUNSET.EXE'}, /needs the bytes of a show file/, 'intro-play'],
    [{type: 'intro-rewind'}, /intro-rewind is no message this player knows/, 'intro-rewind'],
    [{type: 'intro-play', bytes: new ArrayBuffer(20), name: 'SHORT.BIN'}, /^SHORT\.BIN\b/, undefined],
  ];
  for (const [message, wanted, refused] of refusals) {
    await page.evaluate((m) => {
      window.heard = [];
      if (m.type === 'intro-play' && m.name) m.bytes = new ArrayBuffer(20);
      window.send(m);
    }, message);
    const error = await heard(page, 'intro-error');
    assert.match(error.message, wanted, message.type);
    assert.equal(error.refused, refused, message.type);
  }
  assert.equal(await frame.evaluate(() => window.introPage.state), 'playing');
  // Messages that are not the player's kind are left alone.
  await page.evaluate(() => {
    window.heard = [];
    window.send({type: 'webpackOk'});
    window.send('hello');
  });
  await page.waitForTimeout(300);
  assert.deepEqual(await heardTypes(page), []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a page on an origin that is not listed is answered with an error and hears nothing else', async () => {
  const {page, frame, errors, warnings} = await openFraming(`${site.url}unlisted.html`);
  await page.evaluate(async () => {
    const bytes = await (await fetch('/SHOW.BIN')).arrayBuffer();
    window.send({type: 'intro-play', bytes, name: 'FOREIGN.BIN'});
  });
  const error = await heard(page, 'intro-error');
  assert.match(error.message, /only from its own site and the ones its intro_config\.js lists/);
  assert.equal(error.refused, 'intro-play');
  await page.waitForTimeout(500);
  assert.deepEqual(await heardTypes(page), ['intro-error'], 'no intro-ready for another site');
  assert.equal(await frame.evaluate(() => window.introPage.state), 'ready');
  assert.doesNotMatch(await frame.title(), /FOREIGN/);
  assert.ok(warnings.some((w) => /not among the origins intro_config\.js lists/.test(w)), warnings.join('\n'));
  assert.ok(warnings.some((w) => /\(intro-play\) from http:\/\/127\.0\.0\.1:\d+ was refused/.test(w)));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a page on a listed origin embeds the player as one on its own', async () => {
  const {page, frame, errors} = await openFraming(`${site.url}listed.html`);
  await heard(page, 'intro-ready');
  assert.equal((await heard(page, 'intro-playing')).name, 'EARLY.BIN');
  await frameState(frame, 'playing');
  const origins = await page.evaluate(() => [...new Set(window.heard.map((m) => m.origin))]);
  assert.deepEqual(origins, [new URL(listed.url).origin]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a sibling frame is answered with an error, and the player plays nothing', async () => {
  const {page, frame, errors} = await openFraming(`${player.url}siblings.html`);
  // The sibling is on the player's own origin: the sender, not its origin, is what is refused.
  const sibling = page.frames().find((f) => f.url() === 'about:srcdoc');
  const reply = await sibling.evaluate(() => new Promise((resolve) => {
    window.addEventListener('message', (e) => resolve({origin: e.origin, data: e.data}));
    window.parent.document.getElementById('player').contentWindow.postMessage(
        {type: 'intro-play', bytes: new ArrayBuffer(128464)}, '*');
  }));
  assert.equal(reply.data.type, 'intro-error');
  assert.match(reply.data.message, /only from the page that frames it/);
  assert.equal(await frame.evaluate(() => window.introPage.state), 'ready');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the full-screen button is there only where full screen is allowed', async () => {
  for (const [file, allowed] of [['fullscreen.html', true], ['no-fullscreen.html', false]]) {
    const {page, frame, errors} = await openFraming(`${site.url}${file}`);
    assert.equal(await frame.isVisible('#fullscreen'), allowed, file);
    // Without it, F11 is the browser's; with it, the page's.
    await frame.evaluate(() => {
      window.f11 = null;
      window.addEventListener('keydown', (e) => { window.f11 = e.defaultPrevented; });
    });
    await frame.focus('#screen');
    await page.keyboard.press('F11');
    assert.equal(await frame.evaluate(() => window.f11), allowed, file);
    if (allowed) await frame.waitForFunction(() => document.fullscreenElement !== null, null, {polling: 50});
    assert.deepEqual(errors, [], file);
    await page.close();
  }
});

test('the example page in the repository hands the player a show and hears it', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    // The site's own icon is no business of the example's.
    if (m.type() === 'error' && !m.location().url.endsWith('/favicon.ico')) errors.push(m.text());
  });
  await page.goto(`${site.url}example.html`);
  await page.waitForFunction(() => document.getElementById('log').textContent.includes('heard intro-ready'));
  await page.setInputFiles('#file', {name: 'SUNSET.BIN', mimeType: 'application/octet-stream',
                                     buffer: builtinPayload()});
  await page.waitForFunction(() => document.getElementById('log').textContent.includes('heard intro-playing {"name":"SUNSET.BIN"}'));
  await page.click('#stop');
  await page.waitForFunction(() => document.getElementById('log').textContent.includes('heard intro-ended {"name":"SUNSET.BIN","stopped":true}'));
  assert.deepEqual(errors, []);
  await page.close();
});
