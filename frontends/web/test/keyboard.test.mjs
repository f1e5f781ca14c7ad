// The web page with a keyboard alone: Tab and Shift+Tab go through the controls with the focus
// always to be seen, keys reach the show only from the picture, the browser's shortcuts stay the
// browser's, and Pause and Alt+Pause pause as in the window; a hidden page holds the player.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser, openPage, pageDir, serve} from './harness.mjs';

let server, url, browser;
before(async () => {
  ({server, url} = await serve(pageDir()));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const state = (page) => page.evaluate(() => window.introPage.state);
const until = (page, wanted, timeout = 30000) =>
  page.waitForFunction((s) => window.introPage.state === s, wanted, {timeout});
// The focused element's id, and whether a ring of at least 2 px is drawn around it (the
// picture's is drawn over it, where the picture cannot cover it).
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  const style = getComputedStyle(e);
  const over = getComputedStyle(e, '::after');
  const ring = (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2) ||
               (over.borderStyle !== 'none' && parseFloat(over.borderWidth) >= 2 &&
                over.position === 'absolute');
  return {id: e.id, ring};
});

test('Tab and Shift+Tab go through every control with a ring, and end no show', async () => {
  const {page, errors} = await openPage(browser, url);
  // The picture has the focus from the start: a key plays.
  assert.equal((await focused(page)).id, 'screen');
  const order = ['play', 'choose', 'open', 'builtin', 'about-button', 'mute', 'volume', 'whole',
                 'fullscreen'];
  for (const id of order) {
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(page), {id, ring: true}, `Tab to ${id}`);
  }
  for (const id of [...order].reverse().slice(1).concat('screen')) {
    await page.keyboard.press('Shift+Tab');
    assert.deepEqual(await focused(page), {id, ring: true}, `Shift+Tab to ${id}`);
  }
  assert.equal(await state(page), 'ready');
  await page.keyboard.press('Enter');
  await until(page, 'playing');
  assert.deepEqual(await focused(page), {id: 'screen', ring: true});

  // While it plays, Tab leaves the picture for the controls; there keys work the controls.
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Tab');
  assert.equal((await focused(page)).id, 'mute');
  await page.keyboard.press('Space');
  assert.equal(await page.textContent('#mute'), 'Unmute');
  await page.keyboard.press('KeyQ');
  await page.keyboard.press('Shift+Tab');
  assert.equal((await focused(page)).id, 'about-button');
  await page.waitForTimeout(300);
  assert.equal(await state(page), 'playing');
  // Back on the picture, a key is the show's again.
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Shift+Tab');
  assert.equal((await focused(page)).id, 'screen');
  await page.keyboard.press('KeyQ');
  await until(page, 'ended');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the browser\'s shortcuts reach the browser and end no show', async () => {
  const {page, errors} = await openPage(browser, url);
  // What the page did with each key: seen after its own handlers, as the browser sees it.
  await page.evaluate(() => {
    window.keysLeft = [];
    window.addEventListener('keydown', (e) => window.keysLeft.push([e.code, e.defaultPrevented]));
  });
  await page.keyboard.press('Space');
  await until(page, 'playing');
  const shortcuts = ['F5', 'Control+KeyR', 'Control+KeyF', 'Control+Equal', 'Control+Minus',
                     'Control+KeyL', 'F6', 'Alt+ArrowLeft', 'Alt+KeyD', 'Meta+KeyA', 'F12'];
  for (const key of shortcuts) await page.keyboard.press(key);
  await page.waitForTimeout(500);
  assert.equal(await state(page), 'playing');
  const prevented = (await page.evaluate(() => window.keysLeft)).filter(([, p]) => p);
  assert.deepEqual(prevented.map(([code]) => code), ['Space'], 'keys the page kept from the browser');
  assert.deepEqual(errors, []);
  await page.close();
});

test('Pause stands the show with its tune going on; Alt+Pause holds the whole player', async () => {
  const {page, errors} = await openPage(browser, url);
  await page.keyboard.press('Enter');
  await until(page, 'playing');
  // Well into the show: the picture moves and the tune plays.
  await page.waitForFunction(() => window.introPage.sound.peak > 0.01, null, {timeout: 20000});
  const look = () => page.evaluate(() => ({frames: window.introPage.framesDrawn,
                                            samples: window.introPage.sound.samples,
                                            ...window.introPage.paused}));
  const over = async (ms) => {
    const a = await look();
    await page.waitForTimeout(ms);
    const b = await look();
    return {frames: b.frames - a.frames, samples: b.samples - a.samples, paused: b.paused,
            held: b.held};
  };

  await page.keyboard.press('Pause');
  await page.waitForFunction(() => window.introPage.paused.paused);
  assert.match(await page.textContent('#message'), /is paused\. A key, click or tap goes on/);
  assert.match(await page.title(), /\(paused\)/);
  await page.waitForTimeout(200);
  let d = await over(1000);
  assert.equal(d.frames, 0, 'the picture moved while paused');
  assert.ok(d.samples > 30000, `the tune stopped while paused (${d.samples} samples in 1 s)`);
  // The next key only lets it go on.
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => !window.introPage.paused.paused);
  d = await over(1000);
  assert.ok(d.frames > 10, `the picture stands after the pause (${d.frames} frames in 1 s)`);
  assert.equal(await state(page), 'playing');

  await page.keyboard.press('Alt+Pause');
  await page.waitForFunction(() => window.introPage.paused.held);
  assert.match(await page.textContent('#message'), /is paused\. Alt\+Pause goes on/);
  await page.waitForTimeout(200);
  d = await over(1000);
  assert.deepEqual([d.frames, d.samples], [0, 0], 'the player moved while held');
  // Keys wait for nothing while the player is held.
  await page.keyboard.press('KeyQ');
  await page.waitForTimeout(300);
  assert.equal(await state(page), 'playing');
  await page.keyboard.press('Alt+Pause');
  d = await over(1000);
  assert.ok(d.frames > 10 && d.samples > 30000, `the player stands after the hold: ${JSON.stringify(d)}`);
  assert.doesNotMatch(await page.title(), /paused/);
  await page.keyboard.press('KeyQ');
  await until(page, 'ended');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a hidden page holds the player, muted or not, and goes on where it stood', async () => {
  // Headless chromium shows every page; the page is told it is hidden as a browser tells it.
  const setHidden = (page, hidden) => page.evaluate((h) => {
    window.pretendHidden = h;
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => window.pretendHidden});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                        get: () => (window.pretendHidden ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  for (const muted of [false, true]) {
    const {page, errors} = await openPage(browser, url);
    if (muted) await page.click('#mute');
    await page.click('#play');
    await until(page, 'playing');
    await page.waitForFunction(() => window.introPage.sound.peak > 0.01, null, {timeout: 20000});
    const look = () => page.evaluate(() => ({frames: window.introPage.framesDrawn,
                                              samples: window.introPage.sound.samples}));
    const over = async (ms) => {
      const a = await look();
      await page.waitForTimeout(ms);
      const b = await look();
      return {frames: b.frames - a.frames, samples: b.samples - a.samples};
    };
    await setHidden(page, true);
    await page.waitForTimeout(200);
    assert.deepEqual(await over(1000), {frames: 0, samples: 0}, `muted ${muted}: hidden, the player went on`);
    // The show stands, not ended or stopped; the message is the one it had.
    assert.equal(await state(page), 'playing');
    await setHidden(page, false);
    const d = await over(1000);
    assert.ok(d.frames > 10 && d.samples > 30000, `muted ${muted}: shown again, ${JSON.stringify(d)}`);
    assert.deepEqual(errors, []);
    await page.close();
  }
});
