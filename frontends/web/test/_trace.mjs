// Where the page's main thread spends its time while the built-in show plays: a Chrome trace of
// a few seconds, summed by event name (top-level events of the renderer's main thread).
//   INTRO_PAGE_DIR=<page> node _trace.mjs [seconds] [WIDTHxHEIGHT]
import {launchBrowser, openPage, pageDir, serve} from './harness.mjs';

const seconds = Number(process.argv[2] || 5);
const [width, height] = (process.argv[3] || '800x700').split('x').map(Number);
const {server, url} = await serve(pageDir());
const browser = await launchBrowser();
const {page} = await openPage(browser, url, {width, height});
await page.click('#play');
await page.waitForTimeout(2000);
await browser.startTracing(page, {categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline']});
await page.waitForTimeout(seconds * 1000);
const trace = JSON.parse((await browser.stopTracing()).toString());
const events = trace.traceEvents;
const threads = new Map();
for (const e of events) if (e.name === 'thread_name') threads.set(`${e.pid}:${e.tid}`, e.args.name);
// Self time: each complete event's duration less that of the events nested in it.
const sums = new Map();
const byThread = new Map();
for (const e of events) {
  if (e.ph !== 'X' || !e.dur) continue;
  const t = `${e.pid}:${e.tid}`;
  if (!byThread.has(t)) byThread.set(t, []);
  byThread.get(t).push(e);
}
for (const [t, list] of byThread) {
  list.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const stack = [];
  for (const e of list) {
    while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) stack.pop();
    if (stack.length) stack.at(-1).self -= e.dur;
    e.self = e.dur;
    stack.push(e);
  }
  for (const e of list) {
    const key = `${threads.get(t) || t} ${e.name}`;
    sums.set(key, (sums.get(key) || 0) + e.self);
  }
}
[...sums.entries()].sort((a, b) => b[1] - a[1]).slice(0, 30)
    .forEach(([k, v]) => console.log(`${(v / 1000 / seconds / 10).toFixed(2).padStart(6)} %  ${k}`));
await browser.close();
server.close();
