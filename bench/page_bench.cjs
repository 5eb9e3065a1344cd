// The browser page against the native program on the same scripts, in one
// run. Each analysis is timed from its last Enter to the program's next wait
// for input. In the page (headless Chromium): the CPU time of the page's
// main thread (its renderer's, from /proc) and the page's own clock, on the
// analysis repeated on one page after a first run that lets the browser
// compile the hot code fully, as a user's second analysis finds it. In the
// native headless runner: the script with and without that Enter as whole
// processes, the difference of their CPU times (wait4) and of their wall
// times. The two are taken in turn, and the ratio of the CPU medians printed
// with that of the least CPU times (the runs the machine disturbed least): on
// a shared machine CPU time holds better than wall time, which follows the load.
//
// node page_bench.cjs CONFIG.json
//   { "html", "quorvane" (native, a Release build), "data", "work", "chromium", "runs" }
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const runs = config.runs || 5;
const launchSeconds = 180;

// Each case: the keys before the timed Enter (after K, which makes typed
// grid squares the entry, once), the page's address, the native program's
// options for the same choice, and the key that goes back to the menu
// before the analysis is repeated (F2 holds its marks until F10).
const cases = [
  { name: 'F2 FN31PR EM79UT, dip table', keys: ['F2', 'FN31PR', 'Enter', 'EM79UT'], query: '', args: [], again: 'F10' },
  { name: 'F2 FN31PR EM79UT, exact field', keys: ['F2', 'FN31PR', 'Enter', 'EM79UT'], query: '?field=exact', args: ['--field', 'exact'],
    again: 'F10' },
  { name: 'F3 FN31PR, dip table', keys: ['F3', 'FN31PR'], query: '', args: [] },
  { name: 'F3 FN31PR, exact field', keys: ['F3', 'FN31PR'], query: '?field=exact', args: ['--field', 'exact'] },
];

const median = (values) => {
  const v = values.slice().sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const scriptLine = (key) => (key.length > 1 && /^F\d+$|^Enter$/.test(key) ? (key === 'Enter' ? 'enter' : 'key ' + key)
  : key.length === 1 ? 'key ' + key : 'type ' + key);

// The native program: one run of `script`, { cpu, wall } (ms).
const headlessEnv = Object.assign({}, process.env);
delete headlessEnv.DISPLAY;
delete headlessEnv.WAYLAND_DISPLAY;
const nativeDir = path.join(config.work, 'native');
fs.rmSync(nativeDir, { recursive: true, force: true });
fs.mkdirSync(nativeDir, { recursive: true });
for (const f of fs.readdirSync(config.data)) if (/\.(esp|dat|atlas)$/i.test(f)) fs.copyFileSync(path.join(config.data, f), path.join(nativeDir, f));
const timer = `
import os, subprocess, sys, time
start = time.perf_counter()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
print((usage.ru_utime + usage.ru_stime) * 1000, (time.perf_counter() - start) * 1000, status)
`;
function nativeRun(script, args) {
  const out = execFileSync('python3', ['-c', timer, config.quorvane, '--script', script, ...args],
    { cwd: nativeDir, env: headlessEnv, timeout: launchSeconds * 1000 }).toString().trim().split(' ');
  if (out[2] !== '0') throw new Error('the native program ended with ' + out[2] + ' on ' + script);
  return { cpu: Number(out[0]), wall: Number(out[1]) };
}

// The CPU time (ms) of the main threads of the browser's renderers: the
// page's work. Each renderer's main thread is its first (tid = pid);
// schedstat's first field is its time on a CPU in nanoseconds.
function rendererMainCpu(browserPid) {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (!fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8').includes('--type=renderer')) continue;
      let ancestor = pid, ours = false;
      for (let k = 0; k < 6 && ancestor !== '1' && !ours; k++) {
        ancestor = fs.readFileSync('/proc/' + ancestor + '/stat', 'utf8').replace(/^.*\) /, '').split(' ')[1];
        ours = ancestor === String(browserPid);
      }
      if (ours) total += Number(fs.readFileSync('/proc/' + pid + '/task/' + pid + '/schedstat', 'utf8').split(' ')[0]) / 1e6;
    } catch (e) {
      // A process that ended meanwhile.
    }
  }
  return total;
}

function within(promise, what, seconds = 60) {
  let timer;
  const limit = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('no ' + what + ' within ' + seconds + ' s')), seconds * 1000); });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// The page: a fresh page, the analysis once to warm it, then `runs` times,
// each [{ cpu, wall }] (ms).
async function pageRuns(browser, c, count) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 778 });
  await within(page.goto('file://' + config.html + c.query), 'page load', launchSeconds);
  await within(page.evaluate(() => quorvane.firstSettle), 'first screen', launchSeconds);
  await page.keyboard.press('k');
  const times = [];
  for (let r = 0; r <= count; r++) {
    if (r > 0 && c.again) await page.keyboard.press(c.again);
    for (const key of c.keys) {
      if (key.length > 1 && !/^F\d+$|^Enter$/.test(key)) await page.keyboard.type(key);
      else await page.keyboard.press(key);
    }
    await within(page.evaluate(() => quorvane.settled()), 'keys before the timed Enter');
    const cpuBefore = rendererMainCpu(browser.process().pid);
    await page.keyboard.press('Enter');
    const s = await within(page.evaluate(() => quorvane.settled()), 'the analysis');
    const cpu = rendererMainCpu(browser.process().pid) - cpuBefore;
    if (r > 0) times.push({ cpu, wall: s.time - s.lastInputTime });
  }
  await page.close();
  return times;
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: config.chromium, headless: true, timeout: launchSeconds * 1000, protocolTimeout: launchSeconds * 1000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--mute-audio'],
  });
  console.log('load average: ' + os.loadavg().map((l) => l.toFixed(2)).join(' '));
  console.log('median of ' + runs + ' runs each; native: whole processes with and without the timed Enter');
  for (const p of await browser.pages()) await p.close();
  try {
    for (const c of cases) {
      const lines = ['key k'].concat(c.keys.map(scriptLine));
      fs.writeFileSync(path.join(nativeDir, 'with.qvs'), lines.concat(['enter']).join('\n') + '\n');
      fs.writeFileSync(path.join(nativeDir, 'without.qvs'), lines.join('\n') + '\n');
      nativeRun('with.qvs', c.args);  // warm the caches
      const page = [], withEnter = [], withoutEnter = [];
      for (let r = 0; r < runs; r++) {
        page.push(...await pageRuns(browser, c, 1));
        withEnter.push(nativeRun('with.qvs', c.args));
        withoutEnter.push(nativeRun('without.qvs', c.args));
      }
      const of = (list, what) => median(list.map((t) => t[what]));
      const least = (list, what) => Math.min(...list.map((t) => t[what]));
      const native = { cpu: Math.max(of(withEnter, 'cpu') - of(withoutEnter, 'cpu'), 0.1),
                       wall: Math.max(of(withEnter, 'wall') - of(withoutEnter, 'wall'), 0.1),
                       leastCpu: Math.max(least(withEnter, 'cpu') - least(withoutEnter, 'cpu'), 0.1) };
      console.log(c.name.padEnd(31) + ' CPU: page ' + of(page, 'cpu').toFixed(1).padStart(6) + ' ms, native ' +
                  native.cpu.toFixed(1).padStart(5) + ' ms, ratio ' + (of(page, 'cpu') / native.cpu).toFixed(2) +
                  ' (least: ' + least(page, 'cpu').toFixed(1) + ' / ' + native.leastCpu.toFixed(1) + ' = ' +
                  (least(page, 'cpu') / native.leastCpu).toFixed(2) + ')' +
                  '   wall: page ' + of(page, 'wall').toFixed(1).padStart(6) + ' ms, native ' + native.wall.toFixed(1).padStart(5) +
                  ' ms, ratio ' + (of(page, 'wall') / native.wall).toFixed(2));
    }
  } finally {
    await browser.close();
  }
  console.log('load average: ' + os.loadavg().map((l) => l.toFixed(2)).join(' '));
})().catch((e) => { console.error(String(e && e.stack || e)); process.exit(1); });
