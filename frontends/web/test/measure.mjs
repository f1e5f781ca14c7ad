// The page's weight and its processor use while playing the built-in show:
//   INTRO_PAGE_DIR=<page> node measure.mjs [seconds] [WIDTHxHEIGHT of the browser's viewport]
// Sizes are of each file as served, plain and gzipped (level 9). Processor use is the page's
// main-thread task time (from the browser's own metrics), the CPU time of the renderers' main
// threads (from /proc: unlike task time, it does not grow when other programs hold the
// processors) and the CPU time of all the browser's processes, each over the same stretch of
// real time, as a share of one core.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {launchBrowser, openPage, pageDir, serve} from './harness.mjs';

const dir = pageDir();
const seconds = Number(process.argv[2] || 10);
const [width, height] = (process.argv[3] || '800x700').split('x').map(Number);
let total = 0, totalGz = 0;
for (const name of fs.readdirSync(dir).sort()) {
  const bytes = fs.readFileSync(path.join(dir, name));
  const gz = zlib.gzipSync(bytes, {level: 9}).length;
  total += bytes.length;
  totalGz += gz;
  console.log(`${name.padEnd(20)} ${String(bytes.length).padStart(8)} bytes  ${String(gz).padStart(8)} gzipped`);
}
console.log(`${'all'.padEnd(20)} ${String(total).padStart(8)} bytes  ${String(totalGz).padStart(8)} gzipped`);

// CPU seconds of a process and all its descendants, from /proc (Linux).
function treeCpu_s(rootPid) {
  const tick = 100;  // USER_HZ
  const children = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(fields[1]);
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* the process ended meanwhile */ }
  }
  let sum = 0, main = 0;
  const stack = [rootPid];
  while (stack.length) {
    const pid = stack.pop();
    sum += cpu.get(pid) || 0;
    main += mainThreadCpu_s(pid, tick);
    stack.push(...(children.get(pid) || []));
  }
  return {all: sum, main};
}

// CPU seconds of the process's main thread if it is a renderer (the thread whose id is the
// process's).
function mainThreadCpu_s(pid, tick) {
  try {
    if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) return 0;
    const stat = fs.readFileSync(`/proc/${pid}/task/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / tick;
  } catch { /* the process ended meanwhile */ }
  return 0;
}

const {server, url} = await serve(dir);
const browser = await launchBrowser();
const {page} = await openPage(browser, url, {width, height});
const cdp = await page.context().newCDPSession(page);
await cdp.send('Performance.enable');
await page.click('#play');
await page.waitForTimeout(2000);  // past the start effect and the entrance
const metric = async (name) =>
  (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
// The browser runs as this program's child: its processes are ours, less our own time.
const ownCpu_s = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1e6; };
const browserCpu_s = () => {
  const cpu = treeCpu_s(process.pid);
  return {all: cpu.all - ownCpu_s(), main: cpu.main};
};
const task0 = await metric('TaskDuration');
const cpu0 = browserCpu_s();
const t0 = Date.now();
await page.waitForTimeout(seconds * 1000);
const wall_s = (Date.now() - t0) / 1000;
const task_s = (await metric('TaskDuration')) - task0;
const cpu1 = browserCpu_s();
const share = (s) => `${(100 * s / wall_s).toFixed(1)}%`;
console.log(`playing ${wall_s.toFixed(1)} s in ${width}x${height}: page main thread ${share(task_s)} ` +
            `of a core (CPU time ${share(cpu1.main - cpu0.main)}); all browser processes ` +
            `${share(cpu1.all - cpu0.all)} of a core`);
await browser.close();
server.close();
