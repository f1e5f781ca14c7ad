// Pictures of the page as visitors see it, for a person to look at: the start screen, a show
// playing on an autoplay link before the sound is allowed (the hint on the picture), the same
// in whole multiples, and a message, at a phone's two orientations (touch) and a desktop's size.
//   INTRO_PAGE_DIR=<page> node screenshots.mjs [OUT_DIR]      (default: screenshots/)
import fs from 'node:fs';
import path from 'node:path';

import {launchBrowser, openPage, pageDir, serve} from './harness.mjs';

const out = path.resolve(process.argv[2] || 'screenshots');
fs.mkdirSync(out, {recursive: true});
const {server, url} = await serve(pageDir());
const browser = await launchBrowser({gestureForSound: true});
const sizes = [
  {name: 'portrait', viewport: {width: 390, height: 844}, touch: true},
  {name: 'landscape', viewport: {width: 844, height: 390}, touch: true},
  {name: 'desktop', viewport: {width: 1280, height: 800}, touch: false},
];
for (const {name, viewport, touch} of sizes) {
  const options = touch ? {hasTouch: true, isMobile: true} : {};
  const shot = async (page, what) => {
    const file = path.join(out, `${name}-${what}.png`);
    await page.screenshot({path: file});
    console.log(file);
  };
  let {page} = await openPage(browser, url, viewport, options);
  await shot(page, 'start');
  await page.setInputFiles('#file', {name: 'notes.txt', mimeType: 'text/plain',
                                     buffer: Buffer.from('not a show')});
  await page.waitForFunction(() => document.getElementById('message').classList.contains('error'));
  await shot(page, 'message');
  await page.close();
  ({page} = await openPage(browser, `${url}?autoplay=1`, viewport, options));
  await page.waitForTimeout(2500);
  await shot(page, 'autoplay');
  await page.check('#whole');
  await shot(page, 'whole');
  await page.close();
}
await browser.close();
server.close();
