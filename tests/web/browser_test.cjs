// The browser build in a real browser: Debian's Chromium, headless, driven
// through the DevTools protocol. Each case opens quorvane.html from disk,
// sends real key and mouse events, and compares the canvas pixel for pixel
// with the headless runner's screenshot after the same input.
//
// node browser_test.cjs CONFIG.json
//   { "html", "quorvane" (native binary), "data" (data folder), "work" (scratch
//     folder), "golden" (tests/golden), "chromium", "nativeSanitized" }
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync, spawn } = require('child_process');
const net = require('net');
const puppeteer = require('puppeteer-core');

const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const W = 640, H = 350;
let failures = 0;
const fail = (what) => { failures++; console.log('FAIL: ' + what); };

// The 16 colours as the program's screenshots and the page show them.
const palette = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 170, 0], [170, 170, 170],
  [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255]];
const colourNumber = (r, g, b) => {
  const c = palette.findIndex((p) => p[0] === r && p[1] === g && p[2] === b);
  return c < 0 ? 255 : c;
};

// ---- The headless runner's pictures ----
// An 8-bit palette PNG as colour numbers (the screenshots are written so).
function readPng(file) {
  const bytes = Buffer.isBuffer(file) ? file : fs.readFileSync(file);
  let at = 8, width = 0, height = 0, depth = 0, type = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('ascii', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') { width = body.readUInt32BE(0); height = body.readUInt32BE(4); depth = body[8]; type = body[9]; }
    if (kind === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  // Palette pictures (the headless runner's) or RGBA ones (the page's Save PNG).
  const bpp = type === 3 ? 1 : type === 6 ? 4 : 0;
  if (depth !== 8 || bpp === 0) throw new Error('not an 8-bit palette or RGBA PNG');
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = new Uint8Array(width * height);
  const prev = new Uint8Array(stride), cur = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? cur[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      let p = 0;
      if (filter === 1) p = a; else if (filter === 2) p = b; else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c); p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      cur[x] = (v + p) & 255;
    }
    if (bpp === 1) out.set(cur, y * width);
    else for (let x = 0; x < width; x++) out[y * width + x] = colourNumber(cur[4 * x], cur[4 * x + 1], cur[4 * x + 2]);
    prev.set(cur);
  }
  return out;
}

// The native program never sees a display: it runs as the tests run it.
const headlessEnv = Object.assign({}, process.env);
delete headlessEnv.DISPLAY;
delete headlessEnv.WAYLAND_DISPLAY;

// Runs the native headless program with a script; returns the folder it ran in.
function runHeadless(name, lines, args) {
  const dir = path.join(config.work, 'headless-' + name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const f of fs.readdirSync(config.data)) if (/\.(esp|dat|atlas)$/i.test(f)) fs.copyFileSync(path.join(config.data, f), path.join(dir, f));
  fs.writeFileSync(path.join(dir, 'run.qvs'), lines.join('\n') + '\n');
  execFileSync(config.quorvane, ['--script', 'run.qvs', '--exit-screenshot', 'exit.png', ...(args || [])],
    { cwd: dir, stdio: 'pipe', env: headlessEnv, timeout: launchSeconds * 1000, killSignal: 'SIGKILL' });
  return dir;
}

// The canvas as colour numbers (255 for a colour outside the palette).
async function canvasColours(page) {
  const b64 = await page.evaluate((pal) => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 350).data;
    const out = new Uint8Array(640 * 350);
    for (let k = 0; k < out.length; k++) {
      const r = d[4 * k], g = d[4 * k + 1], b = d[4 * k + 2];
      out[k] = 255;
      for (let c = 0; c < 16; c++) if (pal[c][0] === r && pal[c][1] === g && pal[c][2] === b) { out[k] = c; break; }
    }
    let s = '';
    for (let k = 0; k < out.length; k += 8192) s += String.fromCharCode.apply(null, out.subarray(k, k + 8192));
    return btoa(s);
  }, palette);
  return new Uint8Array(Buffer.from(b64, 'base64'));
}

// How long a start of an outside program may take (Chromium, the native
// runner, the page's first load): a loaded machine is slow to start one.
const launchSeconds = 180;

// An awaited event of the page, or a failure naming it once `seconds` pass:
// a missing event ends the test with its name instead of a silent wait.
const eventSeconds = 30;
function within(promise, what, seconds = eventSeconds) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('no ' + what + ' within ' + seconds + ' s')), seconds * 1000);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}
const settled = (page, what) => within(page.evaluate(() => quorvane.settled()), 'settled page after ' + what);

function compare(what, canvas, expected, fromY) {
  let differ = 0, first = -1;
  for (let k = (fromY || 0) * W; k < W * H; k++) if (canvas[k] !== expected[k]) { differ++; if (first < 0) first = k; }
  if (differ === 0) { console.log('ok: ' + what); return; }
  fail(what + ': ' + differ + ' pixels differ, first at (' + (first % W) + ', ' + Math.floor(first / W) + '): canvas ' +
       canvas[first] + ', headless ' + expected[first]);
}

// ---- The browser ----
async function openPage(browser, query, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport || { width: 1000, height: 778 });
  page.on('pageerror', (e) => fail('page error: ' + e.message));
  const url = 'file://' + config.html + (query || '');
  page.setDefaultNavigationTimeout(launchSeconds * 1000);
  await within(page.goto(url), 'load of ' + url.slice(0, 80), launchSeconds);
  const first = await within(page.evaluate(() => quorvane.firstSettle), 'first settled screen of ' + url.slice(0, 80),
                             launchSeconds);
  return { page, startToMenu: first.time };
}

// Where the picture lies on the page: its bounding box, its size in screen
// orientation (CSS width and height) and whether it is turned (a quarter
// clockwise: the screen's columns run down the page, its rows from right to left).
async function pictureOnPage(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen'), b = c.getBoundingClientRect();
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, w: c.offsetWidth, h: c.offsetHeight,
      turned: getComputedStyle(c).transform !== 'none' };
  });
}
// The page position of the middle of the page pixel that holds the middle
// of screen pixel (x, y) (events carry whole page pixels).
function pageOf(at, x, y) {
  const across = (x + 0.5) * at.w / W, down = (y + 0.5) * at.h / H;
  if (at.turned) return [at.left + Math.floor(at.h - down) + 0.5, at.top + Math.floor(across) + 0.5];
  return [at.left + Math.floor(across) + 0.5, at.top + Math.floor(down) + 0.5];
}
// The screen pixel that a page pixel's middle shows (nearest neighbour).
function screenOf(at, px, py) {
  const u = Math.floor(px - at.left) + 0.5, v = Math.floor(py - at.top) + 0.5;
  if (at.turned) return [Math.floor(v * W / at.w), Math.floor((at.h - u) * H / at.h)];
  return [Math.floor(u * W / at.w), Math.floor(v * H / at.h)];
}
async function pagePoint(page, x, y) { return pageOf(await pictureOnPage(page), x, y); }
// A picture smaller than the screen shows only some of its pixels: a
// screen pixel aimed at becomes the one the page pixel there shows, for the
// page and the headless script alike.
function reachable(at, point) { return screenOf(at, ...pageOf(at, ...point)); }

// How large the picture is shown: its text cells (80 x 25 on the screen) in
// page pixels, whether it lies within the viewport and clear of the toolbar
// and the on-screen keys, and whether it is turned.
async function measurePicture(page) {
  const m = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const c = document.getElementById('screen'), r = box('screen'), bar = box('bar'), keys = box('keys');
    const keysShown = !document.getElementById('keys').hidden;
    return { w: c.offsetWidth, h: c.offsetHeight, turned: getComputedStyle(c).transform !== 'none',
      left: r.left, right: r.right, top: r.top, bottom: r.bottom, barBottom: bar.bottom,
      keysTop: keysShown ? keys.top : innerHeight, vw: innerWidth, vh: innerHeight };
  });
  m.cellW = m.w / 80;
  m.cellH = m.h / 25;
  m.inside = m.left >= 0 && m.top >= 0 && m.right <= m.vw && m.bottom <= m.vh;
  m.clear = m.top >= m.barBottom && m.bottom <= m.keysTop;
  m.describe = m.w + ' x ' + m.h + (m.turned ? ' turned' : '') + ' in ' + m.vw + ' x ' + m.vh + ', text cells ' +
    m.cellW.toFixed(1) + ' x ' + m.cellH.toFixed(1) + ' px';
  return m;
}

// One input step, sent to the page as real events; its line for the headless script.
// On a touch screen: tapKey taps an on-screen key, tap and longPress touch
// the picture, phoneType and phoneErase come from the phone's keyboard (text
// inserted into the focused field, with no key events).
// Touches carry whole page pixels: the pixel's corner is given.
async function touchPoint(page, x, y) {
  return (await pagePoint(page, x, y)).map(Math.floor);
}
async function send(page, step) {
  if (step.tapKey) await page.tap('#keys button[data-key="' + step.tapKey + '"]');
  else if (step.tap) await page.touchscreen.tap(...(await touchPoint(page, ...step.tap)));
  else if (step.longPress) {
    const touch = await page.touchscreen.touchStart(...(await touchPoint(page, ...step.longPress)));
    await new Promise((resolve) => setTimeout(resolve, 800));
    await touch.end();
  } else if (step.drag) {
    // A finger put down, moved and lifted: the pointer follows, no click.
    const touch = await page.touchscreen.touchStart(...(await touchPoint(page, ...step.drag[0])));
    await touch.move(...(await touchPoint(page, ...step.drag[1])));
    await touch.end();
  } else if (step.phoneType) {
    for (const ch of step.phoneType) await page.keyboard.sendCharacter(ch);
  } else if (step.phoneErase) await page.evaluate(() => document.execCommand('delete'));
  else if (step.pasteSpots || step.openLog) {
    // The toolbar's Spots: lines pasted and added, or a log chosen; the
    // page's line about them must say what the program read.
    await page.click('#spots-toggle');
    if (step.pasteSpots) {
      await page.$eval('#spots-text', (box, text) => { box.value = text; }, fs.readFileSync(step.pasteSpots, 'utf8'));
      await page.click('#spots-add');
    } else {
      const chooser = await page.$('#spots-file');
      await chooser.uploadFile(step.openLog);
      await page.waitForFunction(() => document.getElementById('spots-said').textContent !== '' &&
                                       document.getElementById('spots-file').value === '', { timeout: launchSeconds * 1000 });
    }
    const said = await page.$eval('#spots-said', (e) => e.textContent);
    if (said === step.said) console.log('ok: the page says "' + said + '"');
    else fail('the page says "' + said + '", not "' + step.said + '"');
    await page.click('#spots-toggle');
  } else if (step.key) await page.keyboard.press(step.key);
  else if (step.type) await page.keyboard.type(step.type);
  else if (step.move || step.click) {
    const [x, y] = await pagePoint(page, ...(step.move || step.click));
    await page.mouse.move(x, y);
    if (step.click) { await page.mouse.down(); await page.mouse.up(); }
  }
}
function scriptLine(step) {
  if (step.tapKey) return scriptLine({ key: step.tapKey });
  if (step.tap) return 'tap ' + step.tap.join(' ');
  if (step.longPress) return 'hold ' + step.longPress.join(' ');
  if (step.drag) return step.drag.map((at) => 'move ' + at.join(' ')).join('\n');
  if (step.phoneType) return 'type ' + step.phoneType;
  if (step.phoneErase) return 'key Backspace';
  if (step.key === 'Enter') return 'enter';
  const scriptKeys = { ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down', PageUp: 'pgup', PageDown: 'pgdn', Home: 'home' };
  if (step.key) return 'key ' + (scriptKeys[step.key] || step.key);
  if (step.type) return 'type ' + step.type;
  if (step.move) return 'move ' + step.move.join(' ');
  if (step.click) return 'click ' + step.click.join(' ');
  throw new Error('unknown step');
}

// A case: steps sent one at a time, each waited for until the program has
// taken it; at every `check` the canvas must equal the headless screenshot.
// Each check also saves the headless screen's text rows as CHECK.txt.
async function runCase(browser, c, downloads) {
  const { page, startToMenu } = await openPage(browser, c.query, c.viewport);
  // The pixels pointed at, as the page can reach them.
  const at = await pictureOnPage(page);
  for (const step of c.steps) {
    for (const kind of ['tap', 'longPress', 'move', 'click']) if (step[kind]) step[kind] = reachable(at, step[kind]);
    if (step.drag) step.drag = step.drag.map((point) => reachable(at, point));
  }
  const lines = [];
  const checks = [];
  for (const step of c.steps) {
    if (step.check) { checks.push(step.check); lines.push('screenshot ' + step.check + '.png', 'text ' + step.check + '.txt'); }
    else if (!step.pointerAt && !step.pointerHidden && !step.pasteSpots && !step.openLog && !step.resetBusy && !step.busy && !('typingFocused' in step)) lines.push(scriptLine(step));
  }
  const dir = runHeadless(c.name, lines, c.args);
  const result = { startToMenu, page, dir };
  await page.evaluate(() => { window.stillTheSamePage = true; });
  for (const step of c.steps) {
    if (step.check) {
      compare(c.name + ': ' + step.check, await canvasColours(page), readPng(path.join(dir, step.check + '.png')), step.fromY);
      continue;
    }
    if (step.pointerAt) {
      // The page's own pointer: drawn with its tip on the pixel the program reads.
      const tip = await page.evaluate((x, y) => {
        const d = document.getElementById('pointer').getContext('2d').getImageData(0, 0, 640, 350).data;
        let shown = 0;
        for (let k = 3; k < d.length; k += 4) if (d[k] !== 0) shown++;
        return { shown, tip: d[4 * (y * 640 + x) + 3] !== 0 };
      }, ...step.pointerAt);
      if (tip.shown > 0 && tip.tip) console.log('ok: ' + c.name + ': the pointer is drawn at ' + step.pointerAt.join(', '));
      else fail(c.name + ': pointer not drawn at ' + step.pointerAt.join(', ') + ' (' + tip.shown + ' pointer pixels)');
      continue;
    }
    if ('typingFocused' in step) {
      // The phone's keyboard is up (its field focused) while typed entry waits, and only then.
      const focused = await page.evaluate(() => document.activeElement && document.activeElement.id === 'typing');
      if (focused === step.typingFocused) console.log('ok: ' + c.name + ': the phone keyboard\'s field is ' + (focused ? '' : 'not ') + 'focused');
      else fail(c.name + ': the phone keyboard\'s field is ' + (focused ? '' : 'not ') + 'focused');
      continue;
    }
    if (step.resetBusy) { await page.evaluate(() => quorvane.resetBusy()); continue; }
    if (step.busy) { result[step.busy + 'Busy'] = await page.evaluate(() => quorvane.longestBusy); continue; }
    if (step.pointerHidden) {
      const shown = await page.evaluate(() => {
        const d = document.getElementById('pointer').getContext('2d').getImageData(0, 0, 640, 350).data;
        return d.some((v, k) => k % 4 === 3 && v !== 0);
      });
      if (shown) fail(c.name + ': the pointer is drawn while the program hides it'); else console.log('ok: ' + c.name + ': no pointer while hidden');
      continue;
    }
    await send(page, step);
    const s = await settled(page, c.name + ' ' + JSON.stringify(step));
    if (s.ended) { fail(c.name + ': the program ended after ' + JSON.stringify(step)); break; }
    if (step.timed) result[step.timed] = s.time - s.lastInputTime;
  }
  if (!(await page.evaluate(() => window.stillTheSamePage === true))) fail(c.name + ': the page was reloaded or left');
  return result;
}

(async () => {
  let browser;
  try {
    browser = await puppeteer.launch({
    executablePath: config.chromium, headless: true,
    // A loaded machine may take well over Puppeteer's default 30 s to start
    // Chromium (32.6 s seen): generous limits, and the failure says which.
    timeout: launchSeconds * 1000, protocolTimeout: launchSeconds * 1000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--mute-audio'],
    });
  } catch (e) {
    console.log('FAIL: waited up to ' + launchSeconds + ' s for headless Chromium (' + config.chromium + ') to start: ' +
                String(e && e.message || e));
    process.exit(1);
  }
  const downloadDir = path.join(config.work, 'downloads');
  fs.rmSync(downloadDir, { recursive: true, force: true });
  fs.mkdirSync(downloadDir, { recursive: true });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloadDir, eventsEnabled: true });
  const finished = new Map();
  const downloadWaiters = [];
  const names = new Map();
  cdp.on('Browser.downloadWillBegin', (e) => names.set(e.guid, e.suggestedFilename));
  cdp.on('Browser.downloadProgress', (e) => {
    if (e.state !== 'completed') return;
    const name = names.get(e.guid);
    finished.set(name, path.join(downloadDir, name));
    downloadWaiters.splice(0).forEach((w) => w());
  });
  const downloaded = async (name) => {
    const wait = (async () => {
      while (!finished.has(name)) await new Promise((resolve) => downloadWaiters.push(resolve));
    })();
    await within(wait, 'download of ' + name);
    return fs.readFileSync(finished.get(name));
  };

  try {
    // F2 typed, a scatterer clicked, F6, F5, then F10 at the menu ends the program.
    const f2 = await runCase(browser, {
      name: 'f2', steps: [
        { key: 'k' }, { key: 'F2' }, { type: 'FN31PR' }, { key: 'Enter' }, { type: 'EM79UT' }, { key: 'Enter', timed: 'search' },
        { check: 'f2-marks' }, { click: [443, 122] }, { check: 'f2-scatterer' }, { key: 'F6' }, { check: 'f2-f6' },
        { key: 'F5' }, { check: 'f2-f5' }],
    });
    const pcx = await downloaded('FN31EM79.PCX');
    const nativePcx = fs.readFileSync(path.join(f2.dir, 'FN31EM79.PCX'));
    if (Buffer.compare(pcx, nativePcx) === 0) console.log('ok: f2: F6 offered FN31EM79.PCX, equal to the headless file');
    else fail('f2: the downloaded FN31EM79.PCX differs from the headless file');
    const ended = within(f2.page.evaluate(() => quorvane.ended()), 'end of the program after F10 at the menu');
    await f2.page.keyboard.press('F10');
    const end = await ended;
    if (end) console.log('ok: f2: F10 at the menu ended the program');
    else fail('f2: F10 at the menu did not end the program');
    compare('f2: last screen', await canvasColours(f2.page), readPng(path.join(f2.dir, 'exit.png')));
    await f2.page.close();

    // E offers each export as a download, as F6 offers the PCX: F2 (F10 ends
    // its wait for a click), then E with G, K, C and P. Each file is read and
    // compared with the headless runner's.
    {
      const ex = await runCase(browser, {
        name: 'exports', steps: [
          { key: 'k' }, { key: 'F2' }, { type: 'FN31PR' }, { key: 'Enter' }, { type: 'EM79UT' }, { key: 'Enter' }, { key: 'F10' },
          { key: 'e' }, { key: 'g' }, { key: 'e' }, { key: 'k' }, { key: 'e' }, { key: 'c' }, { key: 'e' }, { key: 'p' }, { check: 'exports' }],
      });
      const native = (ext) => fs.readFileSync(path.join(ex.dir, 'FN31EM79.' + ext));
      // GeoJSON: it parses, with the headless file's features at the same places.
      const geojson = JSON.parse((await downloaded('FN31EM79.geojson')).toString('utf8'));
      const nativeGeojson = JSON.parse(native('geojson').toString('utf8'));
      const marks = (g) => g.features.filter((f) => f.properties.kind === 'fai_mark');
      const samePlaces = geojson.type === 'FeatureCollection' && geojson.features.length === nativeGeojson.features.length &&
        geojson.features.every((f, k) => JSON.stringify(f.geometry) === JSON.stringify(nativeGeojson.features[k].geometry));
      if (samePlaces && marks(geojson).length === marks(nativeGeojson).length && marks(geojson).length > 40)
        console.log('ok: exports: E, G offered FN31EM79.geojson, ' + geojson.features.length + ' features (' + marks(geojson).length + ' marks) as the headless file');
      else fail('exports: the GeoJSON has ' + geojson.features.length + ' features (' + marks(geojson).length + ' marks), the headless file ' +
                nativeGeojson.features.length + ' (' + marks(nativeGeojson).length + ')' + (samePlaces ? '' : ', or not at the same places'));
      // KML: one root element, a placemark a station and a mark.
      const kml = (await downloaded('FN31EM79.kml')).toString('utf8');
      const placemarks = (text) => (text.match(/<Placemark>/g) || []).length;
      if (/^<\?xml[^>]*\?>\s*<kml xmlns="http:\/\/www\.opengis\.net\/kml\/2\.2">[\s\S]*<\/kml>\s*$/.test(kml) &&
          placemarks(kml) === placemarks(native('kml').toString('utf8')) && placemarks(kml) >= marks(geojson).length + 2)
        console.log('ok: exports: E, K offered FN31EM79.kml with ' + placemarks(kml) + ' placemarks');
      else fail('exports: the KML (' + placemarks(kml) + ' placemarks) is not the headless one');
      // CSV: the header and a row a station and mark, at the headless file's places.
      const rows = (text) => text.trim().split('\n').map((line) => line.split(','));
      const csv = rows((await downloaded('FN31EM79.csv')).toString('utf8')), nativeCsv = rows(native('csv').toString('utf8'));
      const columns = ['kind', 'latitude_deg', 'longitude_deg', 'pixel_x', 'pixel_y'].map((name) => csv[0].indexOf(name));
      const sameRows = csv.length === nativeCsv.length && csv[0].join() === nativeCsv[0].join() && !columns.includes(-1) &&
        csv.every((row, r) => columns.every((c) => row[c] === nativeCsv[r][c]));
      if (sameRows && csv.length === 1 + geojson.features.length) console.log('ok: exports: E, C offered FN31EM79.csv with ' + (csv.length - 1) + ' rows');
      else fail('exports: the CSV (' + csv.length + ' lines) is not the headless one');
      // The captioned PNG, written in the page without compression: the
      // headless picture's pixels, but for the minute in the caption.
      const pngBytes = await downloaded('FN31EM79.png');
      const size = (b) => [b.readUInt32BE(16), b.readUInt32BE(20)];
      const [w, h] = size(pngBytes), [nw, nh] = size(native('png'));
      const picture = readPng(pngBytes), nativePicture = readPng(native('png'));
      const rowsDiffering = [];
      for (let y = 0; y < Math.min(h, nh); y++)
        for (let x = 0; x < w; x++) if (picture[y * w + x] !== nativePicture[y * w + x]) { rowsDiffering.push(y); break; }
      const onlyTheTime = rowsDiffering.length === 0 ||
        (rowsDiffering[0] > h * 0.7 && rowsDiffering[rowsDiffering.length - 1] - rowsDiffering[0] < 14);
      if (w === nw && h === nh && w === 640 && onlyTheTime) console.log('ok: exports: E, P offered FN31EM79.png, ' + w + ' x ' + h + ' as the headless picture');
      else fail('exports: the PNG is ' + w + ' x ' + h + ' (headless ' + nw + ' x ' + nh + '), rows ' + rowsDiffering.slice(0, 3).join(', ') + '... differ');
      await ex.page.close();
    }

    // W offers the saved map as a download, as F6 offers its picture: the
    // headless runner's file byte for byte.
    {
      const saved = await runCase(browser, { name: 'savemap', steps: [{ key: 'w' }, { type: 'lakes' }, { key: 'Enter' }] });
      const esp = await downloaded('lakes.esp');
      if (Buffer.compare(esp, fs.readFileSync(path.join(saved.dir, 'lakes.esp'))) === 0) console.log('ok: savemap: W offered lakes.esp, equal to the headless file');
      else fail('savemap: the downloaded lakes.esp differs from the headless file');
      await saved.page.close();
    }

    // F1 with the user's own location: the golden picture of the native tests.
    const f1 = await runCase(browser, {
      // The user's location typed with Esc (wipes the entry) and Backspace.
      name: 'f1', steps: [{ key: 'k' }, { key: 'F7' }, { type: 'ZZ' }, { key: 'Escape' }, { type: 'EM79UX' }, { key: 'Backspace' },
        { type: 'T' }, { key: 'Enter' }, { key: 'F1' }, { type: 'EN61' },
        { key: 'Enter' }, { check: 'f1' }],
    });
    compare('f1: golden picture', await canvasColours(f1.page), readPng(path.join(config.golden, 'f1_en61_user_em79ut.png')));
    // The keys the browser keeps (F11, F12, Tab) stay its own; the program's are taken from it.
    const keys = ['F11', 'F12', 'Tab', 'F5', 'F10', 'ArrowUp', 'Escape', 'x'];
    const taken = await f1.page.evaluate((names) => names.map((key) => {
      const e = new KeyboardEvent('keydown', { key, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    }), keys);
    const wrong = keys.filter((key, k) => taken[k] !== !['F11', 'F12', 'Tab'].includes(key));
    if (wrong.length === 0) console.log('ok: f1: the page leaves F11, F12 and Tab to the browser and takes the program\'s keys');
    else fail('f1: the page handles ' + wrong.join(', ') + ' the wrong way');
    await f1.page.close();

    // F3, and its picture through F6: the golden PCX of the native tests.
    const f3 = await runCase(browser, {
      name: 'f3', steps: [{ key: 'k' }, { key: 'F3' }, { type: 'FN31PR' }, { resetBusy: true }, { key: 'Enter', timed: 'scan' },
        { busy: 'scan' }, { check: 'f3' }, { key: 'F6' }, { check: 'f3-f6' }],
    });
    const f3pcx = await downloaded('FN31PRau.PCX');
    if (Buffer.compare(f3pcx, fs.readFileSync(path.join(config.golden, 'f3_fn31pr.pcx'))) === 0) console.log('ok: f3: F6 offered FN31PRau.PCX, equal to the golden PCX');
    else fail('f3: the downloaded FN31PRau.PCX differs from the golden PCX');
    await f3.page.close();

    // F10 typed while the station is entered acts once the entry has ended:
    // the F3 scan stops at its first check.
    await (await runCase(browser, {
      name: 'f3-f10', steps: [{ key: 'k' }, { key: 'F3' }, { type: 'FN31PR' }, { key: 'F10' }, { key: 'Enter' }, { check: 'f3-f10' }],
    })).page.close();

    // F10 felt in the middle of a long analysis: the program is held at a
    // turn of the page inside the F3 scan, F10 is pressed, and the scan
    // stops part-way with the menu back. The scan is over in a few page
    // turns on a fast machine, so the page's processor is slowed down for it
    // to make sure the turn that is held lies inside the scan.
    {
      const { page } = await openPage(browser, '');
      for (const k of ['k', 'F3']) await page.keyboard.press(k);
      await page.keyboard.type('FN31PR');
      await settled(page, 'F3 FN31PR typed');
      await page.emulateCPUThrottling(20);
      const paused = within(page.evaluate(() => quorvane.pauseAtNextTurn()), 'turn of the page inside the F3 scan');
      await page.keyboard.press('Enter');
      await paused;
      await page.keyboard.press('F10');
      await page.evaluate(() => quorvane.resume());
      const s = await settled(page, 'F10 during F3');
      await page.emulateCPUThrottling(null);
      if (s.ended) fail('F10 during F3 ended the program');
      const stopped = await canvasColours(page);
      const full = readPng(path.join(f3.dir, 'f3.png'));
      let mapDiffers = 0, menuDiffers = 0;
      for (let k = 0; k < W * H; k++) {
        const y = Math.floor(k / W);
        if (stopped[k] === full[k]) continue;
        if (y >= 14 && y <= 262) mapDiffers++; else if (y >= 308) menuDiffers++;
      }
      const ended = await page.evaluate(() => quorvane.notice());
      if (mapDiffers > 0 && menuDiffers === 0 && !/ended/.test(ended)) console.log('ok: F10 stopped F3 part-way; the menu is back');
      else fail('F10 during F3: ' + mapDiffers + ' map pixels differ from the finished scan, ' + menuDiffers + ' menu pixels differ; notice "' + ended + '"');
      await page.close();
    }

    // A mouse pick on a letterboxed, scaled picture: the read-out follows the
    // pointer, the click marks the pixel under it.
    const pick = await runCase(browser, {
      name: 'pick', viewport: { width: 900, height: 500 }, steps: [
        { pointerHidden: true }, { key: 'F7' }, { move: [300, 150] }, { check: 'pick-move' }, { pointerAt: [300, 150] },
        { move: [301, 151] }, { check: 'pick-move-next' },
        { move: [5, 340] }, { check: 'pick-held-in-range' }, { pointerAt: [20, 262] },
        { click: [452, 201] }, { check: 'pick-click' }, { pointerHidden: true }],
    });
    // Save PNG: the screen as the page shows it when saved (going to the
    // button moves the pointer, and the read-out on row 1 follows it at the menu).
    await pick.page.click('#save-png');
    const shownWhenSaved = await canvasColours(pick.page);
    compare('pick: Save PNG', readPng(await downloaded('quorvane-screen.png')), shownWhenSaved);
    await pick.page.close();

    // Live mode (L): the second station of F2 follows the pointer, with no
    // click; elsewhere and back gives the same screen again.
    {
      const fn31 = [511, 131], em79 = [419, 139];
      const live = await runCase(browser, {
        name: 'live', steps: [{ key: 'l' }, { key: 'F2' }, { click: fn31 }, { move: em79 }, { check: 'live-hover' },
          { move: [330, 160] }, { check: 'live-elsewhere' }, { move: em79 }, { check: 'live-back' }],
      });
      compare('live: elsewhere and back is the first hover\'s screen', await canvasColours(live.page), readPng(path.join(live.dir, 'live-hover.png')));
      const hover = readPng(path.join(live.dir, 'live-hover.png')), elsewhere = readPng(path.join(live.dir, 'live-elsewhere.png'));
      let moved = 0;
      for (let k = 0; k < W * H; k++) if (hover[k] !== elsewhere[k]) moved++;
      if (moved > 50) console.log('ok: live: the drawing follows the pointer (' + moved + ' pixels change)');
      else fail('live: only ' + moved + ' pixels change when the pointer moves');
      await live.page.close();
    }

    // A phone, 400 x 800: the toolbar wraps and the on-screen keys fit; F2
    // run with taps on the keys and the map (its clicks end "Touch and
    // Hold", not with the right mouse button), a long press as the right
    // click that ends F2's clicks; F7 typed on the phone's keyboard (its
    // field focused for the entry); live F1 with a finger dragged over the
    // map; F10 at the menu, and Start again. First zoom, pan and Home from
    // the on-screen keys. (The picture is turned and narrower than the screen: the
    // pixels touched are those a page pixel shows, runCase's `reachable`.)
    {
      const phoneView = { width: 400, height: 800, isMobile: true, hasTouch: true };
      const phone = await runCase(browser, {
        name: 'phone', query: '?field=exact', args: ['--field', 'exact'], viewport: phoneView, steps: [
          { tapKey: '+' }, { tapKey: 'ArrowLeft' }, { tapKey: 'ArrowUp' }, { check: 'phone-zoom-pan' },
          { tapKey: '-' }, { tapKey: 'Home' }, { check: 'phone-home' },
          { tapKey: 'F2' }, { tap: [511, 131] }, { tap: [418, 139] }, { check: 'phone-f2' },
          { tap: [442, 121] }, { check: 'phone-scatterer' }, { longPress: [60, 240] }, { check: 'phone-right' },
          { typingFocused: false }, { tapKey: 'k' }, { tapKey: 'F7' }, { typingFocused: true },
          { phoneType: 'EM79UX' }, { phoneErase: true }, { phoneType: 'T' }, { tapKey: 'Enter' }, { check: 'phone-f7' },
          { tapKey: 'k' }, { tapKey: 'l' }, { tapKey: 'F1' }, { drag: [[330, 160], [388, 132]] }, { check: 'phone-live-drag' },
          { tapKey: 'Escape' }, { check: 'phone-live-cancelled' }],
      });
      const page = phone.page;
      // What F2 asks for to end its clicks, on the screen the page showed
      // (the canvas equals the headless screen, whose text rows are read).
      const row25 = (dir, name) => fs.readFileSync(path.join(dir, name + '.txt'), 'utf8').split('\n')[24] || '';
      for (const [what, dir, name, hint] of [['phone', phone.dir, 'phone-f2', 'Touch and Hold to Exit'],
        ['desktop', f2.dir, 'f2-marks', 'Click Right Mouse Button to Exit']]) {
        if (row25(dir, name).includes(hint)) console.log('ok: ' + what + ': F2\'s clicks end with "' + hint + '"');
        else fail(what + ': F2 says "' + row25(dir, name).trim() + '", not "' + hint + '"');
      }
      // The on-screen keys: the program's keys, each once, the map's own among them.
      const keyList = await page.evaluate(() => Array.from(document.querySelectorAll('#keys button[data-key]')).map((b) => b.dataset.key));
      const wantedKeys = ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'q', 'k', 'l', 'e', 'm', 'r', 'a', '+', '-',
        'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'w', 'Escape', 'Enter'];
      const missing = wantedKeys.filter((k) => !keyList.includes(k));
      const twice = keyList.filter((k, i) => keyList.indexOf(k) !== i);
      if (missing.length === 0 && twice.length === 0) console.log('ok: phone: the on-screen keys are ' + keyList.join(' '));
      else fail('phone: on-screen keys ' + keyList.join(' ') + ': missing ' + missing.join(' ') + ', twice ' + twice.join(' '));
      const portrait = await measurePicture(page);
      if (portrait.inside && portrait.clear && portrait.cellW >= 6.5 && portrait.cellH >= 14)
        console.log('ok: phone: the picture is ' + portrait.describe + ' (goal: a text cell at least 6.5 x 14 px)');
      else fail('phone: the picture is ' + portrait.describe + ' (goal: a text cell at least 6.5 x 14 px, within the page, clear of the keys)');
      const fits = await page.evaluate(() => {
        const outside = [];
        for (const e of document.querySelectorAll('#bar button, #bar select, #keys button, #screen')) {
          const r = e.getBoundingClientRect();
          if (r.left < 0 || r.right > 400 || r.width === 0) outside.push((e.id || e.textContent) + ' ' + r.left + '..' + r.right);
        }
        return { width: document.documentElement.scrollWidth, outside, keys: document.querySelectorAll('#keys button').length,
          keysShown: !document.getElementById('keys').hidden };
      });
      if (fits.width <= 400 && fits.outside.length === 0 && fits.keysShown && fits.keys >= 18)
        console.log('ok: phone: the page is ' + fits.width + ' px wide, the toolbar and ' + fits.keys + ' on-screen keys lie within it');
      else fail('phone: page ' + fits.width + ' px wide, keys shown ' + fits.keysShown + ', outside: ' + fits.outside.join('; '));
      // F10 at the menu: the drawing is not saved, so the program asks; Y
      // from the phone's keyboard ends it, and Start again gives the menu back.
      const ended = within(page.evaluate(() => quorvane.ended()), 'end of the program after F10 and Y');
      await page.tap('#keys button[data-key="F10"]');
      const asked = await settled(page, 'F10 at the menu');
      if (asked.ended) fail('phone: F10 ended the program without asking about the unsaved drawing');
      else {
        await page.tap('#key-typing');
        await page.keyboard.sendCharacter('y');
      }
      await ended;
      const again = await page.evaluate(() => {
        const b = document.getElementById('start-again'), r = b.getBoundingClientRect();
        return { shown: !b.hidden && r.width > 0, inside: r.left >= 0 && r.right <= 400 };
      });
      if (again.shown && again.inside) console.log('ok: phone: the ended program offers Start again');
      else fail('phone: Start again ' + (again.shown ? 'lies outside the page' : 'is not shown'));
      await Promise.all([within(page.waitForNavigation(), 'page started again', launchSeconds), page.tap('#start-again')]);
      await within(page.evaluate(() => quorvane.firstSettle), 'menu after Start again');
      const search = await page.evaluate(() => window.location.search);
      if (search !== '?field=exact') fail('phone: Start again lost the address\'s choices ("' + search + '")');
      compare('phone: Start again gives the menu back', await canvasColours(page),
        readPng(path.join(runHeadless('phone-again', [], ['--field', 'exact']), 'exit.png')));
      await page.close();
    }

    // The map chosen in the URL.
    const europe = await runCase(browser, { name: 'europe', query: '?map=europe', args: ['europe'], steps: [{ check: 'europe' }] });
    await europe.page.close();

    // The map selector: choosing a map loads the page again with it in the
    // URL; the field selector then keeps the map.
    {
      const australia = runHeadless('selector-australia', [], ['australia']);
      const exactAustralia = runHeadless('selector-australia-exact', [], ['--field', 'exact', 'australia']);
      const { page } = await openPage(browser, '');
      const choose = async (select, value, query, expected, what) => {
        await Promise.all([within(page.waitForNavigation(), 'page loaded again after choosing ' + value, launchSeconds), page.select(select, value)]);
        await within(page.evaluate(() => quorvane.firstSettle), 'first settled screen after choosing ' + value);
        const search = await page.evaluate(() => window.location.search);
        if (search === query) console.log('ok: ' + what + ': the URL holds ' + query);
        else fail(what + ': the URL holds "' + search + '", not "' + query + '"');
        const shown = await page.evaluate((id) => document.getElementById(id).value, select.slice(1));
        if (shown !== value) fail(what + ': the selector shows "' + shown + '" after the new page loaded');
        compare(what, await canvasColours(page), readPng(path.join(expected, 'exit.png')));
      };
      await choose('#map-choice', 'australia', '?map=australia', australia, 'map selector: Australia');
      await choose('#field-choice', 'exact', '?map=australia&field=exact', exactAustralia, 'field selector: exact, map kept');
      await page.close();
    }

    // field=wmm names the exact model too.
    {
      const { page } = await openPage(browser, '?field=wmm');
      compare('field=wmm: the exact model', await canvasColours(page),
        readPng(path.join(runHeadless('field-wmm', [], ['--field', 'exact']), 'exit.png')));
      const shown = await page.evaluate(() => document.getElementById('field-choice').value);
      if (shown !== 'exact') fail('field=wmm: the field selector shows "' + shown + '"');
      await page.close();
    }

    // Ctrl+S saves the screen as Save PNG does, and is not a typed "s".
    {
      const ctrlS = await runCase(browser, {
        name: 'ctrl-s', steps: [{ key: 'k' }, { key: 'F7' }, { type: 'FN31PR' }, { key: 'Enter' }, { check: 'ctrl-s' }],
      });
      finished.delete('quorvane-screen.png');
      fs.rmSync(path.join(downloadDir, 'quorvane-screen.png'), { force: true });
      await ctrlS.page.keyboard.down('Control');
      await ctrlS.page.keyboard.press('s');
      await ctrlS.page.keyboard.up('Control');
      compare('ctrl-s: the saved PNG', readPng(await downloaded('quorvane-screen.png')), readPng(path.join(ctrlS.dir, 'ctrl-s.png')));
      await settled(ctrlS.page, 'Ctrl+S');
      compare('ctrl-s: the screen is unchanged', await canvasColours(ctrlS.page), readPng(path.join(ctrlS.dir, 'ctrl-s.png')));
      await ctrlS.page.close();
    }
    // Maps made from the world atlas: around a grid square, zoomed in with +;
    // a frame across 180 degrees; a region from the selector's list.
    const centre = await runCase(browser, {
      name: 'centre', query: '?centre=PM95', args: ['--centre', 'PM95'],
      steps: [{ check: 'centre' }, { move: [400, 120] }, { key: '+' }, { check: 'centre-zoomed' }, { key: 'ArrowLeft' }, { check: 'centre-panned' }],
    });
    // The map selector names what is shown: the frame, or the grid square's
    // surroundings; a new field model keeps it.
    const selectorShows = async (what, page, text) => {
      const shown = await page.evaluate(() => { const s = document.getElementById('map-choice'); return s.options[s.selectedIndex].textContent; });
      if (shown === text) console.log('ok: ' + what + ': the map selector shows "' + shown + '"');
      else fail(what + ': the map selector shows "' + shown + '", not "' + text + '"');
    };
    await selectorShows('centre', centre.page, 'Around PM95');
    await centre.page.close();
    const frame = await runCase(browser, { name: 'frame', query: '?frame=-10,-50,150,-160', args: ['--frame', '-10,-50,150,-160'], steps: [{ check: 'frame' }] });
    await selectorShows('frame', frame.page, 'Frame -10,-50,150,-160');
    // On a desktop's page the picture stays upright and 4:3, as in the window.
    const desktop = await measurePicture(frame.page);
    if (!desktop.turned && desktop.inside && desktop.clear && Math.abs(desktop.w * 3 - desktop.h * 4) <= 4 && desktop.cellW >= 8)
      console.log('ok: desktop: the picture is ' + desktop.describe);
    else fail('desktop: the picture is ' + desktop.describe + ' (goal: upright, 4:3, text cells at least 8 px wide)');
    {
      const page = frame.page;
      await Promise.all([within(page.waitForNavigation(), 'page loaded again after choosing exact', launchSeconds), page.select('#field-choice', 'exact')]);
      await within(page.evaluate(() => quorvane.firstSettle), 'first settled screen after choosing exact');
      const search = await page.evaluate(() => decodeURIComponent(window.location.search));
      if (search === '?frame=-10,-50,150,-160&field=exact') console.log('ok: frame: the field selector keeps the frame (' + search + ')');
      else fail('frame: after the field selector the URL holds "' + search + '"');
      compare('frame: the field selector keeps the frame', await canvasColours(page),
        readPng(path.join(runHeadless('frame-exact', [], ['--field', 'exact', '--frame', '-10,-50,150,-160']), 'exit.png')));
      await selectorShows('frame, exact', page, 'Frame -10,-50,150,-160');
    }
    await frame.page.close();
    // A phone on its side, 800 x 400: the picture upright, wider than its
    // 4:3 box would be, the keys below it.
    {
      const { page } = await openPage(browser, '', { width: 800, height: 400, isMobile: true, hasTouch: true });
      const landscape = await measurePicture(page);
      if (!landscape.turned && landscape.inside && landscape.clear && landscape.cellW >= 6)
        console.log('ok: phone on its side: the picture is ' + landscape.describe + ' (goal: text cells at least 6 px wide)');
      else fail('phone on its side: the picture is ' + landscape.describe + ' (goal: upright, text cells at least 6 px wide, the keys below)');
      await page.close();
    }
    // Spot lines pasted into the page and a log given to it: the spot page
    // (D) lists them as the native program lists the same file (--spots)
    // and log (--adif); only the heading, which names the sources ("page"
    // against "file" and "adif"), is left out of the comparison.
    {
      const spotFixtures = path.join(config.golden, '..', 'spots', 'fixtures');
      const opening = path.join(spotFixtures, 'opening.txt'), contest = path.join(spotFixtures, 'contest.adi');
      await runCase(browser, {
        name: 'page-spots', args: ['--spots', opening, '--adif', contest], steps: [
          { pasteSpots: opening, said: '6 spots read, 3 lines not read, 1 spot on HF or without a band left out.' },
          { openLog: contest, said: '9 spots read, 1 spot on HF or without a band left out.' },
          { key: 'd' }, { check: 'page-spots', fromY: 14 },
        ] });
    }
    // PSK Reporter over MQTT on a WebSocket: a real mosquitto with a
    // websockets listener on 127.0.0.1 (beside a plain one, which mosquitto
    // 2.0 needs to start at all, and which mosquitto_pub publishes to); the
    // page subscribes and the program reads what the broker kept.
    {
      const freePort = () => new Promise((resolve) => {
        const server = net.createServer();
        server.listen(0, '127.0.0.1', () => { const port = server.address().port; server.close(() => resolve(port)); });
      });
      const tcpPort = await freePort(), wsPort = await freePort();
      const brokerDir = path.join(config.work, 'psk-broker');
      fs.rmSync(brokerDir, { recursive: true, force: true });
      fs.mkdirSync(brokerDir, { recursive: true });
      fs.writeFileSync(path.join(brokerDir, 'broker.conf'), 'listener ' + tcpPort + ' 127.0.0.1\nlistener ' + wsPort +
        ' 127.0.0.1\nprotocol websockets\nallow_anonymous true\npersistence false\n');
      const broker = spawn('mosquitto', ['-c', path.join(brokerDir, 'broker.conf')], { stdio: 'ignore' });
      try {
        const accepting = () => new Promise((resolve) => {
          const socket = net.connect(wsPort, '127.0.0.1', () => { socket.destroy(); resolve(true); });
          socket.on('error', () => resolve(false));
        });
        let up = false;
        for (let k = 0; k < launchSeconds * 10 && !(up = await accepting()); k++) await new Promise((r) => setTimeout(r, 100));
        if (!up) throw new Error('mosquitto did not listen on 127.0.0.1:' + wsPort + ' within ' + launchSeconds + ' s');
        const messages = [
          ['pskr/filter/v2/2m/MSK144/OH8K/SM2CEW/KP24/KP15/224/284',
           '{"sq":1,"f":144360000,"md":"MSK144","rp":3,"t":1773858840,"sc":"OH8K","sl":"KP24","rc":"SM2CEW","rl":"KP15","b":"2m"}'],
          ['pskr/filter/v2/6m/FT8/EA7KW/G4FRE/IM76/IO91/281/223',
           '{"sq":2,"f":50313000,"md":"FT8","rp":-12,"t":1773858900,"sc":"EA7KW","sl":"IM76","rc":"G4FRE","rl":"IO91","b":"6m"}'],
          ['pskr/filter/v2/4m/FT8/GM4FVM/OZ1FF/IO85/JO65/279/221',
           '{"sq":3,"f":70154000,"md":"FT8","rp":-3,"t":1773858960,"sc":"GM4FVM","sl":"IO85","rc":"OZ1FF","rl":"JO65","b":"4m"}'],
          ['pskr/filter/v2/6m/FT8/BAD1/BAD2/JO01/JO02/1/2', 'this is not JSON {'],
          ['pskr/filter/v2/2m/FT8/BAD3/BAD4/JO01/JO02/1/2', '{"sq":4,"md":"FT8"}'],
          // A band not subscribed to: never sent to the page.
          ['pskr/filter/v2/20m/FT8/HF1/HF2/JO01/JO02/1/2', '{"sq":5,"f":14074000,"md":"FT8","sc":"HF1","rc":"HF2"}'],
        ];
        for (const m of messages) {
          execFileSync('mosquitto_pub', ['-h', '127.0.0.1', '-p', String(tcpPort), '-r', '-t', m[0], '-m', m[1]],
                       { stdio: 'pipe', timeout: launchSeconds * 1000 });
        }
        const { page } = await openPage(browser, '?pskreporter=ws://127.0.0.1:' + wsPort);
        const expected = 'PSK Reporter: 3 spots read, 2 messages not read';
        try {
          await page.waitForFunction((text) => document.getElementById('spots-said').textContent === text,
                                     { timeout: launchSeconds * 1000 }, expected);
          console.log('ok: the page says "' + expected + '"');
        } catch (e) {
          fail('the page says "' + (await page.$eval('#spots-said', (e) => e.textContent)) + '", not "' + expected + '"');
        }
        await page.close();
      } finally {
        broker.kill();
      }
    }
    const region = await runCase(browser, { name: 'region', query: '?map=new-zealand', args: ['new-zealand'], steps: [{ check: 'region' }] });
    await region.page.close();
    // The azimuthal view from the address, zoomed out with -, and V back to the map.
    const azimuthal = await runCase(browser, {
      name: 'azimuthal', query: '?azimuthal=JN45&radius=2000', args: ['--azimuthal', 'JN45', '--radius', '2000'],
      steps: [{ check: 'azimuthal' }, { key: '-' }, { check: 'azimuthal-zoomed' }, { key: 'v' }, { check: 'azimuthal-map' }],
    });
    await azimuthal.page.close();

    // Bad URLs: the default map and a one-line notice, nothing else.
    const defaultStart = runHeadless('default', [], []);
    const many = Array.from({ length: 20000 }, (_, k) => (k % 2 ? 'map=no' + k : 'p' + k + '=1')).join('&');
    const bad = ['?' + many, '?map=nowhere', '?frame=10,20,0,10', '?centre=ZZ99', '?azimuthal=ZZ99', '?radius=9', '?frame=1,2,3', '?map=..%2F..%2Fetc%2Fpasswd', '?field=sideways', '?junk=1&map=%00%FF%FE&map=', '?' + 'x'.repeat(5000),
                 '?map=' + encodeURIComponent('<img src=x onerror=alert(1)>')];
    for (const query of bad) {
      const { page } = await openPage(browser, query);
      compare('bad URL ' + query.slice(0, 40) + ': default map', await canvasColours(page), readPng(path.join(defaultStart, 'exit.png')));
      const notice = await page.evaluate(() => ({ text: quorvane.notice(), lines: document.getElementById('notice').getClientRects().length,
        html: document.getElementById('notice').children.length }));
      if (!notice.text || notice.html !== 0 || notice.lines > 1) fail('bad URL ' + query.slice(0, 40) + ': notice "' + notice.text + '"');
      else console.log('ok: bad URL ' + query.slice(0, 40) + ': notice "' + notice.text + '"');
      await page.close();
    }

    // The field model chosen in the URL.
    const exact = await runCase(browser, {
      name: 'field-exact', query: '?field=exact', args: ['--field', 'exact'],
      steps: [{ key: 'k' }, { key: 'F2' }, { type: 'FN31PR' }, { key: 'Enter' }, { type: 'EM79UT' }, { key: 'Enter' }, { check: 'field-exact' }],
    });
    await exact.page.close();

    // Speed: the F2 search from Enter to the last mark, in the browser and natively.
    // Natively: the same input with and without the last Enter, run in turn
    // in one prepared folder; the difference of the fastest runs.
    const timingDir = runHeadless('timing', [], []);
    const before = ['key k', 'key F2', 'type FN31PR', 'enter', 'type EM79UT'];
    fs.writeFileSync(path.join(timingDir, 'with.qvs'), before.concat(['enter']).join('\n') + '\n');
    fs.writeFileSync(path.join(timingDir, 'without.qvs'), before.join('\n') + '\n');
    const runTimed = (script) => {
      const t = process.hrtime.bigint();
      execFileSync(config.quorvane, ['--script', script], { cwd: timingDir, stdio: 'pipe', env: headlessEnv, timeout: launchSeconds * 1000 });
      return Number(process.hrtime.bigint() - t) / 1e6;
    };
    let withEnter = Infinity, withoutEnter = Infinity;
    for (let k = 0; k < 9; k++) {
      withEnter = Math.min(withEnter, runTimed('with.qvs'));
      withoutEnter = Math.min(withoutEnter, runTimed('without.qvs'));
    }
    const native = Math.max(withEnter - withoutEnter, 0);
    // In the browser: the fastest of the F2 case and three fresh pages.
    let browserSearch = f2.search;
    for (let k = 0; k < 3; k++) {
      const { page } = await openPage(browser, '');
      for (const key of ['k', 'F2']) await page.keyboard.press(key);
      await page.keyboard.type('FN31PR');
      await page.keyboard.press('Enter');
      await page.keyboard.type('EM79UT');
      await settled(page, 'EM79UT typed');
      await page.keyboard.press('Enter');
      const s = await settled(page, 'the F2 search');
      browserSearch = Math.min(browserSearch, s.time - s.lastInputTime);
      await page.close();
    }
    console.log('speed: start to menu in the browser ' + f2.startToMenu.toFixed(0) + ' ms (goal under 1000 ms)');
    console.log('speed: F3 FN31PR in the browser ' + f3.scan.toFixed(0) + ' ms; the page painted and took input at least every ' +
                f3.scanBusy.toFixed(0) + ' ms meanwhile (goal 50 ms)');
    console.log('speed: F2 FN31PR-EM79UT, Enter to the last mark: browser ' + browserSearch.toFixed(0) + ' ms, native headless ' +
                native.toFixed(0) + ' ms' + (config.nativeSanitized ? ' (native built with sanitizers)' : '') +
                ', ratio ' + (browserSearch / Math.max(native, 1)).toFixed(1) + ' (goal within 3; fastest of 4 and of 9 runs)');
  } catch (e) {
    fail(String(e && e.stack || e));
  } finally {
    await browser.close();
  }
  console.log(failures === 0 ? 'browser test passed' : 'browser test: ' + failures + ' failure(s)');
  process.exit(failures === 0 ? 0 : 1);
})();
