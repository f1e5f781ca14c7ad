// The web page as a screen reader meets it, from the browser's accessibility tree: the picture
// named after the show, a heading and landmarks, the sound hint and the status announced as they
// change; and an autoplay link that waits where the visitor's system asks for less motion.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {builtinPayload, launchBrowser, openPage, pageDir, serve} from './harness.mjs';

let server, url, browser;
before(async () => {
  ({server, url} = await serve(pageDir()));
  browser = await launchBrowser({gestureForSound: true});
});
after(async () => {
  await browser?.close();
  server?.close();
});

// The page's accessibility tree as the browser gives it to screen readers: its nodes with their
// role, name and live-region setting.
async function axNodes(page) {
  const cdp = await page.context().newCDPSession(page);
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const property = (n, name) => n.properties?.find((p) => p.name === name)?.value.value;
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role?.value, name: n.name?.value ?? '', live: property(n, 'live'),
    level: property(n, 'level'),
  }));
}

test('the picture is named after the show, with a heading and landmarks', async () => {
  const {page, errors} = await openPage(browser, url);
  let nodes = await axNodes(page);
  const find = (role, name) => nodes.find((n) => n.role === role && (name === undefined || n.name === name));
  assert.ok(find('image', 'built-in show'), 'no picture named after the show');
  assert.ok(find('application', 'built-in show'), 'the picture takes no keys for a screen reader');
  assert.equal(find('heading')?.level, 1);
  assert.match(find('heading').name, /^intro: built-in show$/);
  assert.ok(find('main'), 'no main landmark');
  assert.ok(find('region', 'Show controls'), 'no landmark for the controls');
  assert.ok(find('status')?.live === 'polite', 'the status is not announced');

  // Another show renames them.
  await page.setInputFiles('#file', {name: 'SUNSET.BIN', mimeType: 'application/octet-stream',
                                     buffer: builtinPayload()});
  await page.waitForFunction(() => window.introPage.state === 'playing');
  nodes = await axNodes(page);
  assert.ok(find('image', 'SUNSET.BIN'));
  assert.ok(find('heading', 'intro: SUNSET.BIN'));
  assert.deepEqual(errors, []);
  await page.close();
});

test('the sound hint and the status are announced as they come', async () => {
  const {page, errors} = await openPage(browser, `${url}?autoplay=1`);
  await page.waitForFunction(() => window.introPage.state === 'playing');
  // Chromium now and then lets the sound start without a gesture on a busy machine (the page's
  // own count of starts says so); then no hint is due, and only where it would be read out is
  // checked.
  await page.waitForFunction(() => !document.getElementById('hint').hidden ||
                                   window.introPage.sound.runs > 0, null, {timeout: 30000});
  const hintDue = await page.isVisible('#hint');
  if (!hintDue) console.log('# the browser played the sound without a gesture: no hint to read out');
  // Inside a polite live region, the hint is read out as it appears.
  const live = await page.evaluate(() => {
    const liveParent = (e) => e.closest('[aria-live], [role=status]');
    return {hint: liveParent(document.getElementById('hint'))?.getAttribute('aria-live'),
            message: document.getElementById('message').getAttribute('role')};
  });
  assert.deepEqual(live, {hint: 'polite', message: 'status'});
  const nodes = await axNodes(page);
  if (hintDue) assert.ok(nodes.find((n) => n.role === 'button' && n.name === 'Click here for sound'));
  assert.match(await page.textContent('[role=status]#message'), /^Playing built-in show\./);
  assert.deepEqual(errors, []);
  await page.close();
});

test('where the system asks for less motion an autoplay link waits for Play', async () => {
  for (const link of ['?autoplay=1', '?autoplay=1&show=SHOW.BIN']) {
    const served = link.includes('SHOW') ? await serve(pageDir(), {'/SHOW.BIN': builtinPayload()}) : null;
    const {page, errors} = await openPage(browser, `${(served ?? {url}).url}${link}`, undefined,
                                          {reducedMotion: 'reduce'});
    await page.waitForFunction(() => window.introPage.state === 'ready');
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.introPage.state), 'ready', link);
    assert.match(await page.textContent('#message'), /It waits for Play, as the system asks for less motion/, link);
    await page.click('#play');
    await page.waitForFunction(() => window.introPage.state === 'playing');
    assert.deepEqual(errors, [], link);
    await page.close();
    served?.server.close();
  }
});
