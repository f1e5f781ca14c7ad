// What the browser tests share: a static server for the page on loopback, Debian's chromium
// driven by playwright-core, and the native program's offline trace of the same show.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {chromium} from 'playwright-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.bin': 'application/octet-stream', '.exe': 'application/octet-stream', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves dir (and the extra files given as {urlPath: bytes, or a function(req, res) that
// answers}) on 127.0.0.1 at a free port; with cors, every answer allows fetches from any origin.
export async function serve(dir, extra = {}, {cors = false} = {}) {
  const server = http.createServer((req, res) => {
    let urlPath = new URL(req.url, 'http://x').pathname;
    try { urlPath = decodeURIComponent(urlPath); } catch { /* served as it is: not found */ }
    if (cors) res.setHeader('Access-Control-Allow-Origin', '*');
    if (typeof extra[urlPath] === 'function') {
      extra[urlPath](req, res);
      return;
    }
    if (extra[urlPath]) {
      res.writeHead(200, {'Content-Type': types[path.extname(urlPath)] || 'application/octet-stream'});
      res.end(extra[urlPath]);
      return;
    }
    const file = path.join(dir, path.normalize(urlPath === '/' ? '/index.html' : urlPath));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium not found on PATH (or set CHROMIUM)');
}

// Sound plays without a gesture unless gestureForSound: then the browser's own rule holds (no
// sound before a click, tap or key), as for a visitor. args: more of chromium's options.
export async function launchBrowser({gestureForSound = false, args: more = []} = {}) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                ...more];
  if (!gestureForSound) args.push('--autoplay-policy=no-user-gesture-required');
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({executablePath: findChromium(), headless: true, args});
}

// Opens the page and records every script error it raises, and its warnings. context: a browser context to open
// it in (one page's settings are then the next one's), or options for a new one.
export async function openPage(browser, url, viewport = {width: 800, height: 700}, context = {}) {
  const page = typeof context.newPage === 'function' ? await context.newPage()
                                                     : await browser.newPage({viewport, ...context});
  const errors = [], warnings = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    if (m.type() === 'warning') warnings.push(m.text());
  });
  await page.goto(url);
  // A ?show= download keeps the page loading; 64 MiB of one can take a while on a busy machine.
  await page.waitForFunction(() => window.introPage && window.introPage.state !== 'loading',
                             null, {timeout: 60000});
  return {page, errors, warnings};
}

// The native program's headless trace of a show (the built-in one without showPath): its
// refresh records by number.
export function offlineRefreshes(refreshCount, showPath) {
  const intro = process.env.INTRO;
  if (!intro) throw new Error('set INTRO to the native intro program');
  const trace = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'intro-web-')), 'trace.jsonl');
  try {
    execFileSync(intro, ['--headless', '--trace', trace, '--key-at', '100000', '--max-refreshes',
                         String(refreshCount), ...(showPath ? [showPath] : [])],
                 {stdio: ['ignore', 'ignore', 'pipe']});
  } catch (e) {
    if (e.status !== 3) throw e;  // 3: stopped at --max-refreshes, as asked
  }
  const records = fs.readFileSync(trace, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  fs.rmSync(path.dirname(trace), {recursive: true});
  return records.filter((r) => r.type === 'refresh');
}

// zlib's CRC-32, as the trace gives it (8 hex digits).
const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
export function crc32Hex(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return ((c ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
}

export const pageDir = () => {
  const dir = process.env.INTRO_PAGE_DIR;
  if (!dir) throw new Error('set INTRO_PAGE_DIR to the built page');
  return path.resolve(dir);
};

// The built-in show's payload image, as the native build made it.
export const builtinPayload = () =>
  fs.readFileSync(path.join(path.dirname(process.env.INTRO), 'generated', 'builtin_show.bin'));

// A tap as a phone's touch screen gives it: raw touch events through the browser's input
// pipeline with touch emulation on, so that the browser's rules for sound see a real tap (a
// page's click handlers alone would not tell them apart). At (x, y), or on the middle of the
// element a selector names.
export async function tap(page, xOrSelector, y) {
  let x = xOrSelector;
  if (typeof xOrSelector === 'string') {
    const box = await page.locator(xOrSelector).boundingBox();
    if (!box) throw new Error(`${xOrSelector} is not shown`);
    [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  }
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  } finally {
    await cdp.detach();
  }
}
