// The web page without a network after its first visit (its service worker keeps every file it
// is built of), and as an app a browser can install (its manifest and icon).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {after, before, test} from 'node:test';

import {launchBrowser, openPage, pageDir, serve} from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The built page's files; the example of embedding is no part of the player.
const pageFiles = () => fs.readdirSync(pageDir()).filter((f) => f !== 'embed_example.html').sort();

test('after the first visit the page plays with its site gone', async () => {
  const {server, url} = await serve(pageDir());
  const context = await browser.newContext({viewport: {width: 800, height: 700}});
  try {
    const {page, errors} = await openPage(browser, `${url}?autoplay=1`, undefined, context);
    // The service worker has kept every file of the page.
    const kept = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = [];
      for (const key of await caches.keys())
        for (const request of await (await caches.open(key)).keys())
          names.push(new URL(request.url).pathname.slice(1));
      return names.sort();
    });
    assert.deepEqual(kept, pageFiles().filter((f) => f !== 'service_worker.js'));
    assert.deepEqual(errors, []);
    await page.close();

    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    const offline = await openPage(browser, `${url}?autoplay=1`, undefined, context);
    await offline.page.waitForFunction(() => window.introPage.state === 'playing');
    await offline.page.waitForFunction(() => window.introPage.sound.state === 'running');
    assert.equal(await offline.page.evaluate(() => window.introPage.framesDrawn > 0), true);
    assert.deepEqual(offline.errors, []);
  } finally {
    await context.close();
    server.close();
  }
});

test('the page can be installed as an app, with the program\'s icon', async () => {
  const {server, url} = await serve(pageDir());
  try {
    const {page, errors} = await openPage(browser, url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await page.context().newCDPSession(page);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    // The test's browser context is a private one, where nothing is installed; the browser
    // names every other reason all the same.
    assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const icon = JSON.parse(manifest.data).icons[0];
    assert.equal(icon.src, 'icon.svg');
    const served = await page.evaluate(async (src) => (await fetch(src)).text(), icon.src);
    assert.equal(served, fs.readFileSync(new URL('../../../dist/intro.svg', import.meta.url), 'utf8'));
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    server.close();
  }
});
