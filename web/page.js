// The page around the program: the canvas and its scaling, the keyboard and
// mouse, the beep, downloads, and the choices made in the URL
// (quorvane.html?map=europe&field=exact; a region made from the world atlas:
// ?map=japan, ?frame=N,S,W,E, ?centre=GRID&span=DEGREES; the azimuthal view:
// ?azimuthal=GRID&radius=KM; PSK Reporter's broker over a WebSocket:
// ?pskreporter=ws://HOST:PORT). The program's side is in
// platform/web/WebPlatform.cpp; it calls the functions of Module.qv.
(function () {
  'use strict';
  const screenWidth = 640, screenHeight = 350;
  const build = Module.qvBuild || { maps: [] };
  // The program's own tables (app/PageTables.h), read once it has loaded:
  // the named regions, the MIME types of the files it offers, and the keys
  // of the on-screen keys.
  let tables = { regions: [], fileTypes: {}, keys: [] };
  const fieldModels = ['table', 'exact'];
  // PSK Reporter's broker over a WebSocket, from the address; none: none.
  let pskBroker = '';

  const $ = (id) => document.getElementById(id);
  const screenCanvas = $('screen');
  const pointerCanvas = $('pointer');
  const stage = $('stage');
  // One line of notices: each said once, a few at most (an address can
  // repeat a parameter many thousand times).
  const notices = [];
  const noticeLimit = 4;
  const showNotice = (text) => {
    if (notices.includes(text) || notices.length > noticeLimit) return;
    notices.push(notices.length === noticeLimit ? '...' : text);
    $('notice').textContent = notices.join(' ');
  };
  // A value from the URL as it may be shown: short, one line.
  const shown = (value) => {
    const text = String(value).replace(/[\u0000-\u001f\u007f]/g, ' ');
    return '"' + (text.length > 24 ? text.slice(0, 24) + '...' : text) + '"';
  };

  // ---- The choices in the URL: the program's arguments, and the selectors ----
  // Made once the program's tables are read, before it starts.
  const chooseFromAddress = () => {
    const regions = tables.regions;
    const regionNames = regions.map((r) => r[0]);
    const args = [];
    let mapName = '', fieldModel = '', frame = '', centre = '', span = '', azimuthal = '', radius = '';
    // A frame as the program takes it: N,S,W,E in degrees, north of south,
    // on the globe, W and E apart (W > E crosses 180 degrees).
    const goodFrame = (text) => {
      if (!/^-?\d+(\.\d+)?(,-?\d+(\.\d+)?){3}$/.test(text)) return false;
      const v = text.split(',').map(Number);
      return v[0] > v[1] && Math.abs(v[0]) <= 90 && Math.abs(v[1]) <= 90 && Math.abs(v[2]) <= 180 &&
             Math.abs(v[3]) <= 180 && v[2] !== v[3];
    };
    const params = new URLSearchParams(window.location.search);
    const unknown = new Set();
    // (The build's JavaScript minifier knows no destructuring.)
    for (const entry of params) {
      const key = entry[0], value = entry[1];
      if (key === 'map') {
        const name = value.trim().toLowerCase();
        if (name === '' || name === 'map') mapName = '';
        else if (build.maps.includes(name) || regionNames.includes(name)) mapName = name;
        else { mapName = ''; showNotice('No map named ' + shown(value) + ': the default map is shown.'); }
      } else if (key === 'frame') {
        const text = value.trim();
        if (goodFrame(text)) frame = text;
        else { frame = ''; showNotice('No frame ' + shown(value) + ' (N,S,W,E in degrees): the default map is shown.'); }
      } else if (key === 'centre' || key === 'center') {
        const text = value.trim();
        if (/^[A-Ra-r]{2}(\d\d([A-Xa-x]{2})?)?$/.test(text)) centre = text;
        else { centre = ''; showNotice('No grid square ' + shown(value) + ': the default map is shown.'); }
      } else if (key === 'span') {
        const text = value.trim();
        if (/^\d+(\.\d+)?$/.test(text) && Number(text) >= 2 && Number(text) <= 360) span = text;
        else { span = ''; showNotice('No span ' + shown(value) + ' (2 to 360 degrees): the default span is used.'); }
      } else if (key === 'azimuthal') {
        // A grid square of 4 or 6 characters, as --azimuthal takes it.
        const text = value.trim();
        if (/^[A-Ra-r]{2}\d\d([A-Xa-x]{2})?$/.test(text)) azimuthal = text;
        else { azimuthal = ''; showNotice('No grid square ' + shown(value) + ' for the azimuthal view: the map is shown.'); }
      } else if (key === 'radius') {
        const text = value.trim();
        if (/^\d+$/.test(text) && Number(text) >= 500 && Number(text) <= 20000) radius = text;
        else { radius = ''; showNotice('No radius ' + shown(value) + ' (500 to 20000 km): the default radius is used.'); }
      } else if (key === 'pskreporter') {
        // PSK Reporter's broker over MQTT on a WebSocket (ws:// or wss://).
        const text = value.trim();
        if (/^wss?:\/\/[^\s]+$/i.test(text)) pskBroker = text;
        else showNotice('No WebSocket address ' + shown(value) + ' for PSK Reporter (ws://HOST:PORT).');
      } else if (key === 'field') {
        const model = value.trim().toLowerCase();
        if (model === 'wmm') fieldModel = 'exact';
        else if (fieldModels.includes(model)) fieldModel = model;
        else { fieldModel = ''; showNotice('No field model ' + shown(value) + ': the default model is used.'); }
      } else {
        unknown.add(key);
      }
    }
    if (unknown.size > 0) {
      const names = Array.from(unknown).slice(0, 3).map(shown);
      showNotice('Ignored: ' + names.join(', ') + (unknown.size > 3 ? ' and more.' : '.'));
    }
    if (fieldModel !== '') args.push('--field', fieldModel);
    // One map: a frame, else a grid square's surroundings, else a map or region by name.
    if (frame !== '') args.push('--frame', frame);
    else if (centre !== '') { args.push('--centre', centre); if (span !== '') args.push('--span', span); }
    else if (mapName !== '') args.push(mapName);
    if (azimuthal !== '') { args.push('--azimuthal', azimuthal); if (radius !== '') args.push('--radius', radius); }

    // The selectors load the page again with the new choice in the URL; a
    // new field model keeps the map shown, frame or grid square included.
    const choose = (key, value) => {
      if (value === '#shown') return;  // the map shown already
      const next = new URLSearchParams();
      const choice = { map: mapName, frame, centre, span, field: fieldModel, azimuthal, radius };
      if (key === 'map') { choice.frame = ''; choice.centre = ''; choice.span = ''; }
      choice[key] = value;
      for (const name of ['map', 'frame', 'centre', 'span', 'field', 'azimuthal', 'radius']) if (choice[name]) next.set(name, choice[name]);
      const query = next.toString();
      window.location.search = query === '' ? '' : '?' + query;
    };
    const fill = (select, entries, current, key) => {
      for (const entry of entries) {
        const value = entry[0], label = entry[1];
        const option = document.createElement('option');
        option.value = value;
        option.textContent = label;
        option.selected = value === current;
        select.appendChild(option);
      }
      select.addEventListener('change', () => choose(key, select.value));
    };
    // A frame or a grid square's surroundings is the map shown: the
    // selector names it, first in its list.
    const made = frame !== '' ? 'Frame ' + frame : centre !== '' ? 'Around ' + centre.toUpperCase() + (span !== '' ? ', ' + span + '\u00b0' : '') : '';
    const shownMap = made !== '' ? [['#shown', made]] : [];
    fill($('map-choice'), shownMap.concat([['', 'North America']], build.maps.map((m) => [m, m[0].toUpperCase() + m.slice(1)]),
      regions.map((r) => [r[0], r[1]])), made !== '' ? '#shown' : mapName, 'map');
    fill($('field-choice'), [['', 'default'], ['table', 'dip table'], ['exact', 'exact']], fieldModel, 'field');
    return args;
  };

  // ---- The picture: as large as the room allows, its text legible ----
  // A touch screen (a phone or tablet): the on-screen keys show from the
  // start, and the picture may be turned for a phone held upright.
  const touchScreen = (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
  // The screen's pixels are not square: 640 x 350 filled a 4:3 monitor. The
  // picture takes the largest 4:3 box that fits; where that box is narrower
  // than the screen's 640 pixels (columns lost, small text), it may widen
  // towards square pixels to fill the room, up to 640 page pixels.
  const boxIn = (w, h) => {
    const boxW = Math.max(0, Math.floor(Math.min(w, h * screenWidth / screenHeight, Math.max(screenWidth, h * 4 / 3))));
    return { w: boxW, h: Math.max(0, Math.floor(Math.min(h, boxW * 3 / 4))) };
  };
  // How the picture lies: its box in screen orientation, and whether it is
  // turned a quarter clockwise (its top to the right), which a touch screen
  // held upright does where the picture would be narrower than the screen:
  // the phone is then read on its side, with the 640 columns along its
  // length. Read by the pointer's arithmetic (placePointer).
  const picture = { w: screenWidth, h: screenHeight, turned: false };
  const layout = () => {
    const w = stage.clientWidth, h = stage.clientHeight;
    const upright = boxIn(w, h), turned = boxIn(h, w);
    const turn = touchScreen && h > w && upright.w < screenWidth && turned.w * turned.h > upright.w * upright.h;
    const box = turn ? turned : upright;
    picture.w = box.w; picture.h = box.h; picture.turned = turn;
    // The box as it lies on the page, on whole page pixels even where the
    // toolbar's rows leave the stage a fraction off.
    const pageW = turn ? box.h : box.w, pageH = turn ? box.w : box.h;
    const at = stage.getBoundingClientRect();
    const left = Math.floor(at.left + (w - pageW) / 2) - at.left, top = Math.floor(at.top + (h - pageH) / 2) - at.top;
    // Scaled down, nearest-neighbour would drop whole columns of the
    // letters: smoothed instead; scaled up, the pixels stay sharp.
    const sharp = box.w >= screenWidth && box.h >= screenHeight;
    for (const c of [screenCanvas, pointerCanvas]) {
      c.style.width = box.w + 'px';
      c.style.height = box.h + 'px';
      c.style.left = left + 'px';
      c.style.top = top + 'px';
      c.style.transformOrigin = '0 0';
      c.style.transform = turn ? 'translate(' + box.h + 'px, 0) rotate(90deg)' : '';
      c.style.imageRendering = sharp ? '' : 'auto';
    }
  };
  window.addEventListener('resize', layout);
  // The toolbar's rows and the on-screen keys change the room left for the picture.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);
  layout();

  const context = screenCanvas.getContext('2d');
  const pointerContext = pointerCanvas.getContext('2d');

  // ---- Input: a queue the program empties, and the pointer ----
  // Each entry { code, time, repeat }: code 0..0xFFFF a typed character,
  // keyEvent + i the i-th key the program takes by name (takeKeys),
  // buttonEvent + 2 * button + (1 pressed, 0 released) with button 0 the
  // left, 1 the right (platform/web/WebPlatform.cpp reads them);
  // pointerEvent + 1 when the buttons pressed from now on are a finger's (a
  // long press is the right button), pointerEvent + 0 a mouse's. Which keys
  // the program takes, and which characters, is the program's to say.
  const queue = [];
  let inputSeq = 0, takenSeq = 0, lastInputTime = 0;
  let waker = null;
  const wake = () => { if (waker) waker(); };
  const arrived = () => { inputSeq++; lastInputTime = performance.now(); wake(); };
  const keyEvent = 0x10000, buttonEvent = 0x20000, pointerEvent = 0x30000;
  let takenKeys = new Map();
  const push = (code, repeat) => queue.push({ code, time: performance.now(), repeat });

  const mouse = { x: screenWidth / 2, y: screenHeight / 2, clientX: null, clientY: null, shown: false };
  const range = { x1: 0, y1: 0, x2: screenWidth - 1, y2: screenHeight - 1 };
  const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

  // The screen pixel under a page position: the pixel nearest-neighbour
  // scaling shows there, held inside the range.
  const placePointer = () => {
    if (mouse.clientX !== null) {
      const r = screenCanvas.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) {
        // From the middle of the page pixel under the pointer: the screen
        // pixel that nearest-neighbour scaling shows there. A turned
        // picture has the screen's columns down the page and its rows from
        // right to left.
        const across = Math.floor(mouse.clientX - r.left) + 0.5, down = Math.floor(mouse.clientY - r.top) + 0.5;
        if (picture.turned) {
          mouse.x = Math.floor(down * screenWidth / r.height);
          mouse.y = Math.floor((r.width - across) * screenHeight / r.width);
        } else {
          mouse.x = Math.floor(across * screenWidth / r.width);
          mouse.y = Math.floor(down * screenHeight / r.height);
        }
      }
    }
    mouse.x = clamp(mouse.x, range.x1, range.x2);
    mouse.y = clamp(mouse.y, range.y1, range.y2);
  };
  // The page cannot hold the system's pointer, so it hides it over the
  // picture and draws its own, where the program sees it.
  const arrow = ['X', 'XX', 'X.X', 'X..X', 'X...X', 'X....X', 'X.....X', 'X......X', 'X.......X', 'X....XXXX', 'X..X..X', 'X.X X..X', 'XX  X..X', '     X..X', '     XXX'];
  const drawPointer = () => {
    pointerContext.clearRect(0, 0, screenWidth, screenHeight);
    if (!mouse.shown) return;
    arrow.forEach((row, dy) => {
      for (let dx = 0; dx < row.length; dx++) {
        if (row[dx] === ' ') continue;
        pointerContext.fillStyle = row[dx] === 'X' ? '#000' : '#fff';
        pointerContext.fillRect(mouse.x + dx, mouse.y + dy, 1, 1);
      }
    });
  };

  const saveScreenPng = () => {
    screenCanvas.toBlob((blob) => { if (blob) download('quorvane-screen.png', blob); }, 'image/png');
  };
  const download = (name, blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  };
  $('save-png').addEventListener('click', (e) => { saveScreenPng(); e.currentTarget.blur(); });

  // Keys typed faster than the program takes them wait here, up to a limit.
  const queueLimit = 256;
  // One key by the browser's name for it (KeyboardEvent.key), from the
  // keyboard, the on-screen keys or the phone's keyboard alike: false when
  // the key is not the program's (the browser keeps it).
  const pressKey = (key, repeat, modifiers) => {
    const m = modifiers || {};
    let code = -1;
    if (takenKeys.has(key)) code = keyEvent + takenKeys.get(key);
    else if (key.length === 1 && !(m.ctrlKey && !m.altKey) && !m.metaKey) code = key.charCodeAt(0);
    if (code < 0) return false;
    if (ended || queue.length >= queueLimit) return true;
    push(code, repeat);
    arrived();
    return true;
  };
  window.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLSelectElement) return;
    // Typing into the spots' box, or choosing their file, is the page's.
    if (e.target instanceof Node && $('spots-panel').contains(e.target)) return;
    if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) {
      e.preventDefault();
      saveScreenPng();
      return;
    }
    if (!pressKey(e.key, e.repeat, e)) return;  // the browser's own keys stay the browser's
    e.preventDefault();
    if (e.key === 'Enter' && e.target === typing) clearTyping();
  });

  // ---- The phone's keyboard: a text field that is focused and never seen ----
  // What is typed into it goes on as keys; it holds one blank of its own, so
  // that Backspace on an empty entry still reaches it. While a keyboard
  // composes a word, the program's line follows the word as it changes.
  const typing = $('typing');
  const blank = ' ';
  let forwarded = '', composing = false;
  const clearTyping = () => {
    forwarded = '';
    typing.value = blank;
    typing.setSelectionRange(blank.length, blank.length);
  };
  const forwardTyping = () => {
    const value = typing.value;
    const now = value.replace(blank, '');
    let same = 0;
    while (same < forwarded.length && same < now.length && forwarded[same] === now[same]) same++;
    let erased = forwarded.length - same;
    if (value === '' && forwarded === '') erased = 1;  // Backspace with nothing typed here
    for (let k = 0; k < erased; k++) pressKey('Backspace', false);
    for (const ch of now.slice(same)) pressKey(ch, false);
    forwarded = now;
    if (!composing) clearTyping();
  };
  typing.addEventListener('input', (e) => { composing = e.isComposing === true; forwardTyping(); });
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => { composing = false; forwardTyping(); });
  const showTyping = () => { typing.focus({ preventScroll: true }); clearTyping(); };
  let typingBlur = 0;

  // ---- The on-screen keys: the keyboard's keys by their names ----
  const keysRow = $('keys');
  // A button acts when a finger leaves it, else on its click: the browser
  // drops the click of a tap that comes soon after a finger was dragged.
  const onPress = (button, action) => {
    let touched = -Infinity;
    button.addEventListener('pointerup', (e) => {
      if (e.pointerType === 'mouse' || document.elementFromPoint(e.clientX, e.clientY) !== button) return;
      touched = performance.now();
      action();
    });
    button.addEventListener('click', () => { if (performance.now() - touched > 1000) action(); });
  };
  const keyButton = (label, title, action) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.title = title;
    // A key taken keeps the focus where it was (the phone's keyboard stays up).
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('mousedown', (e) => e.preventDefault());
    onPress(button, action);
    keysRow.appendChild(button);
    return button;
  };
  // The program's keys as its table lists them ([key, label, what it
  // does]: app/PageTables.h), made once it has loaded; then Abc.
  const makeKeys = (keys) => {
    for (const entry of keys) {
      const key = entry[0], label = entry[1], title = entry[2];
      keyButton(label, title ? label + ': ' + title : label, () => pressKey(key, false)).dataset.key = key;
    }
    keyButton('Abc', 'The keyboard for typed entry', () => {
      clearTimeout(typingBlur);
      if (document.activeElement === typing) typing.blur(); else showTyping();
    }).id = 'key-typing';
  };
  const showKeys = (shown) => { keysRow.hidden = !shown; layout(); };
  $('keys-toggle').addEventListener('click', (e) => { showKeys(keysRow.hidden); e.currentTarget.blur(); });

  const trackPointer = (e) => {
    mouse.clientX = e.clientX;
    mouse.clientY = e.clientY;
    placePointer();
    drawPointer();
  };
  const buttons = { 0: 0, 2: 1 };  // the browser's button numbers: left, right
  // A finger or a mouse: what the program tells its user to do (a long
  // press, or the right button). A touch screen starts with the finger; each
  // press anywhere on the page says which it was.
  let fingerPointer = touchScreen;
  if (fingerPointer) push(pointerEvent + 1, false);
  window.addEventListener('pointerdown', (e) => {
    const finger = e.pointerType !== 'mouse';
    if (finger === fingerPointer) return;
    fingerPointer = finger;
    push(pointerEvent + (finger ? 1 : 0), false);
    wake();
  }, true);
  window.addEventListener('mousemove', (e) => { trackPointer(e); arrived(); });
  stage.addEventListener('mousedown', (e) => {
    if (e.target.id === 'start-again') return;
    trackPointer(e);
    screenCanvas.focus();
    if (e.button in buttons) push(buttonEvent + 2 * buttons[e.button] + 1, false);
    e.preventDefault();
    arrived();
  });
  window.addEventListener('mouseup', (e) => {
    if (e.button in buttons) push(buttonEvent + 2 * buttons[e.button], false);
    arrived();
  });
  stage.addEventListener('contextmenu', (e) => e.preventDefault());
  // A finger (or pen) on the picture: a tap is a left click at that pixel, a
  // long press without moving a right click; a finger moved moves the
  // pointer, with no click. The browser's mouse events for touches are
  // suppressed (preventDefault on pointerdown), so nothing is felt twice.
  const longPress_ms = 500, stillWithin_px = 10;
  let touch = null;
  const click = (button) => { push(buttonEvent + 2 * button + 1, false); push(buttonEvent + 2 * button, false); arrived(); };
  stage.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' || e.target.id === 'start-again') return;
    e.preventDefault();
    if (keysRow.hidden && !ended) showKeys(true);
    if (touch) return;  // one finger at a time
    trackPointer(e);
    arrived();
    touch = { id: e.pointerId, x: e.clientX, y: e.clientY, moved: false, held: false };
    const t = touch;
    t.timer = setTimeout(() => { t.held = true; click(1); }, longPress_ms);
  });
  stage.addEventListener('pointermove', (e) => {
    if (!touch || e.pointerId !== touch.id) return;
    if (Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > stillWithin_px) {
      touch.moved = true;
      clearTimeout(touch.timer);
    }
    if (touch.moved) { trackPointer(e); arrived(); }
  });
  const touchEnd = (e, cancelled) => {
    if (!touch || e.pointerId !== touch.id) return;
    clearTimeout(touch.timer);
    if (!cancelled && !touch.moved && !touch.held) click(0);
    touch = null;
  };
  stage.addEventListener('pointerup', (e) => touchEnd(e, false));
  stage.addEventListener('pointercancel', (e) => touchEnd(e, true));
  // Buttons released outside the page are never reported: both count as up.
  window.addEventListener('blur', () => { push(buttonEvent, false); push(buttonEvent + 2, false); arrived(); });

  // ---- Beep ----
  let audio = null;
  const beep = (frequency, duration_ms) => {
    try {
      if (!audio) audio = new (window.AudioContext || window.webkitAudioContext)();
      if (audio.state === 'suspended') audio.resume();
      const t = audio.currentTime, end = duration_ms / 1000;
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = frequency;
      gain.gain.setValueAtTime(0, t);
      gain.gain.linearRampToValueAtTime(0.08, t + 0.005);
      gain.gain.setValueAtTime(0.08, t + end - 0.005);
      gain.gain.linearRampToValueAtTime(0, t + end);
      tone.connect(gain).connect(audio.destination);
      tone.start(t);
      tone.stop(t + end + 0.01);
    } catch (err) {
      // No audio on this page: no tone, no failure.
    }
  };

  // ---- Hooks for the browser test: when the program has taken every input and waits ----
  let settleWaiters = [];
  let lastSettle = null;
  let ended = null, endWaiters = [];
  const hooks = {
    // Resolves once the program has taken every input sent so far, painted,
    // and waits for more: { time, lastInputTime } (performance.now()), the
    // time of the first such wait.
    settled() {
      if (ended) return Promise.resolve({ ended: true });
      const need = inputSeq;
      if (lastSettle && lastSettle.seq >= need) return Promise.resolve(lastSettle);
      return new Promise((resolve) => settleWaiters.push({ need, resolve }));
    },
    firstSettle: null,
    ended() { return ended ? Promise.resolve(ended) : new Promise((resolve) => endWaiters.push(resolve)); },
    build,
    downloads: [],
    // The longest time the program kept the page from painting and taking
    // input since the last reset (ms).
    longestBusy: 0,
    resetBusy() { hooks.longestBusy = 0; },
    // Holds the program at its next turn in the middle of its work (not at a
    // wait) until resume(): input sent meanwhile arrives mid-analysis.
    pauseAtNextTurn() { return new Promise((resolve) => { pauseRequest = resolve; }); },
    resume() { if (pausedTurn) { const r = pausedTurn; pausedTurn = null; r(); } },
    notice() { return $('notice').textContent; },
  };
  let resolveFirst;
  hooks.firstSettle = new Promise((resolve) => { resolveFirst = resolve; });
  window.quorvane = hooks;

  let pauseRequest = null, pausedTurn = null;
  let resumed = performance.now();
  const busyUntil = (now) => { hooks.longestBusy = Math.max(hooks.longestBusy, now - resumed); };

  // A turn for the page without the 4 ms floor of nested timers.
  const channel = new MessageChannel();
  const turnWaiters = [];
  channel.port1.onmessage = () => { const r = turnWaiters.shift(); if (r) r(); };

  Module.qv = {
    ready: () => true,
    // Typed entry begins or ends: on a touch screen the phone's keyboard
    // comes up for it, and goes once no entry follows soon.
    textEntry(on) {
      clearTimeout(typingBlur);
      if (keysRow.hidden) return;
      if (on) { if (document.activeElement !== typing) showTyping(); }
      else typingBlur = setTimeout(() => { if (document.activeElement === typing) typing.blur(); }, 300);
    },
    takeKeys(names) {
      takenKeys = new Map(names.split(' ').map((name, k) => [name, k]));
    },
    nextEvent(details) {
      if (queue.length === 0) {
        takenSeq = inputSeq;
        return -1;
      }
      const e = queue.shift();
      HEAPF64[details >> 3] = e.time;
      HEAPF64[(details >> 3) + 1] = e.repeat ? 1 : 0;
      return e.code;
    },
    mouseState(out) {
      placePointer();
      HEAP32[(out >> 2)] = mouse.x;
      HEAP32[(out >> 2) + 1] = mouse.y;
    },
    setRange(x1, y1, x2, y2) {
      range.x1 = x1; range.y1 = y1; range.x2 = x2; range.y2 = y2;
      placePointer();
      drawPointer();
    },
    showPointer(shown) {
      mouse.shown = shown;
      drawPointer();
    },
    paint(rgba) {
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, screenWidth * screenHeight * 4);
      context.putImageData(new ImageData(bytes, screenWidth, screenHeight), 0, 0);
    },
    beep,
    offerFile(name, bytes, size) {
      const copy = HEAPU8.slice(bytes, bytes + size);
      hooks.downloads.push({ name, size });
      // The files the program offers (F6's PCX; E's exports) by their extension.
      const type = tables.fileTypes[name.replace(/^.*\./, '').toLowerCase()];
      download(name, new Blob([copy], { type: type || 'application/octet-stream' }));
    },
    programEnded() {
      ended = { time: performance.now() };
      // No wait will come again: whoever waits for one is told.
      for (const w of settleWaiters) w.resolve({ ended: true });
      settleWaiters = [];
      mouse.shown = false;
      drawPointer();
      showNotice('Quorvane has ended.');
      $('start-again').hidden = false;
      typing.blur();
      for (const resolve of endWaiters) resolve(ended);
      endWaiters = [];
    },
    turn() {
      busyUntil(performance.now());
      if (pauseRequest) {
        const paused = pauseRequest;
        pauseRequest = null;
        return new Promise((resolve) => {
          pausedTurn = () => { resumed = performance.now(); resolve(); };
          paused();
        });
      }
      return new Promise((resolve) => {
        turnWaiters.push(() => { resumed = performance.now(); resolve(); });
        channel.port2.postMessage(0);
      });
    },
    wait(timeout, settled) {
      busyUntil(performance.now());
      return new Promise((resolve) => {
        let timer = 0;
        waker = () => { waker = null; clearTimeout(timer); resumed = performance.now(); resolve(); };
        timer = setTimeout(waker, timeout);
        if (settled && queue.length === 0 && takenSeq === inputSeq) {
          if (!lastSettle || lastSettle.seq !== takenSeq) lastSettle = { time: performance.now(), lastInputTime, seq: takenSeq };
          if (resolveFirst) { resolveFirst(lastSettle); resolveFirst = null; }
          const due = settleWaiters.filter((w) => w.need <= takenSeq);
          settleWaiters = settleWaiters.filter((w) => w.need > takenSeq);
          for (const w of due) w.resolve(lastSettle);
        }
      });
    },
  };

  // ---- Spots for the spot page (D): pasted lines, or a log or file ----
  // The bytes go to the program's working folder, where the program reads
  // them with the readers of --spots and --adif (app/PageSpots.h) into its
  // spot board; the key loop takes them at its next pass. No telnet and no
  // cluster in a page.
  const spotsPanel = $('spots-panel');
  const takeSpots = (bytes) => {
    if (ended || !Module._qv_take_spots) { $('spots-said').textContent = 'Quorvane is not running: no spots taken.'; return; }
    FS.writeFile('/quorvane/.page-spots', bytes);
    $('spots-said').textContent = UTF8ToString(Module._qv_take_spots());
    wake();
  };
  $('spots-toggle').addEventListener('click', (e) => {
    spotsPanel.hidden = !spotsPanel.hidden;
    layout();
    e.currentTarget.blur();
    if (!spotsPanel.hidden) $('spots-text').focus(); else screenCanvas.focus();
  });
  $('spots-add').addEventListener('click', () => {
    const text = $('spots-text').value;
    if (text.trim() === '') { $('spots-said').textContent = 'Paste spot lines first.'; return; }
    takeSpots(new TextEncoder().encode(text));
    $('spots-text').value = '';
  });
  $('spots-file').addEventListener('change', (e) => {
    const file = e.target.files && e.target.files[0];
    if (!file) return;
    if (file.size > 16 * 1024 * 1024) { $('spots-said').textContent = 'The spots were not read: larger than 16 MB.'; e.target.value = ''; return; }
    file.arrayBuffer().then((buffer) => { takeSpots(new Uint8Array(buffer)); e.target.value = ''; },
      () => { $('spots-said').textContent = 'The file could not be read.'; });
  });

  // ---- PSK Reporter over MQTT on a WebSocket (?pskreporter=ws://HOST:PORT) ----
  // MQTT 3.1.1 as far as a subscriber needs it: CONNECT, SUBSCRIBE at QoS 0
  // to the topics of --pskreporter, PUBLISH read, PINGREQ to keep the
  // connection. The messages go to the program a batch at a time, one a
  // line, read there by the reader of --pskreporter (app/PageSpots.h).
  const pskRetrySeconds = 10, pskKeepAliveSeconds = 60, pskBatchMs = 200;
  // (No spread syntax: the build's JavaScript minifier may not know it.)
  const mqttString = (text) => { const b = new TextEncoder().encode(text); return [b.length >> 8, b.length & 255].concat(Array.from(b)); };
  const mqttPacket = (first, body) => {
    const length = [];
    let n = body.length;
    do { let digit = n % 128; n = Math.floor(n / 128); if (n > 0) digit |= 128; length.push(digit); } while (n > 0);
    return new Uint8Array([first].concat(length, body));
  };
  const followPsk = () => {
    if (ended) return;
    let socket;
    try { socket = new WebSocket(pskBroker, ['mqtt']); } catch (e) { showNotice('PSK Reporter: ' + String(e.message || e)); return; }
    socket.binaryType = 'arraybuffer';
    Module._qv_psk_state(0, 0);
    let held = new Uint8Array(0), batch = [], batchTimer = 0, pingTimer = 0;
    const deliver = () => {
      batchTimer = 0;
      if (batch.length === 0 || ended) return;
      FS.writeFile('/quorvane/.page-psk', batch.join('\n') + '\n');
      batch = [];
      $('spots-said').textContent = UTF8ToString(Module._qv_take_psk());
      wake();
    };
    socket.onopen = () => {
      const clientId = 'quorvane-' + Math.random().toString(36).slice(2, 10);
      // Protocol "MQTT" level 4, a clean session.
      socket.send(mqttPacket(0x10, mqttString('MQTT').concat([4, 2, pskKeepAliveSeconds >> 8, pskKeepAliveSeconds & 255],
                                                              mqttString(clientId))));
    };
    socket.onmessage = (e) => {
      const more = new Uint8Array(e.data);
      const bytes = new Uint8Array(held.length + more.length);
      bytes.set(held);
      bytes.set(more, held.length);
      let at = 0;
      while (bytes.length - at >= 2) {
        // The remaining length: up to four digits of seven bits.
        let length = 0, scale = 1, k = at + 1, whole = false;
        while (k < bytes.length && k < at + 5) {
          const digit = bytes[k++];
          length += (digit & 127) * scale;
          scale *= 128;
          if ((digit & 128) === 0) { whole = true; break; }
        }
        if (!whole) { if (k >= at + 5) socket.close(); break; }
        if (bytes.length - k < length) break;
        const type = bytes[at] >> 4, qos = (bytes[at] >> 1) & 3, body = bytes.subarray(k, k + length);
        at = k + length;
        if (type === 2) {
          // CONNACK: accepted, or the broker said no.
          if (body.length < 2 || body[1] !== 0) { socket.close(); return; }
          let subscribe = [0, 1];
          for (const topic of UTF8ToString(Module._qv_psk_topics()).split('\n')) if (topic) subscribe = subscribe.concat(mqttString(topic), [0]);
          socket.send(mqttPacket(0x82, subscribe));
          Module._qv_psk_state(1, 0);
          wake();
          pingTimer = setInterval(() => { if (socket.readyState === 1) socket.send(new Uint8Array([0xc0, 0])); },
                                  pskKeepAliveSeconds * 500);
        } else if (type === 3 && body.length >= 2) {
          const start = 2 + ((body[0] << 8) | body[1]) + (qos > 0 ? 2 : 0);
          batch.push(new TextDecoder().decode(body.subarray(start)).replace(/[\r\n]/g, ' '));
          if (!batchTimer) batchTimer = setTimeout(deliver, pskBatchMs);
        }
      }
      held = bytes.slice(at);
    };
    socket.onclose = () => {
      clearInterval(pingTimer);
      clearTimeout(batchTimer);
      deliver();
      if (ended) return;
      Module._qv_psk_state(2, pskRetrySeconds);
      wake();
      setTimeout(followPsk, pskRetrySeconds * 1000);
    };
  };

  // The program starts once the page has read its tables and made its arguments.
  Module.noInitialRun = true;
  Module.onRuntimeInitialized = () => {
    tables = JSON.parse(UTF8ToString(Module._qv_page_tables()));
    makeKeys(tables.keys);
    callMain(chooseFromAddress());
    if (pskBroker) followPsk();
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => { try { FS.mkdir('/quorvane'); } catch (e) { /* made by the embedded files */ } FS.chdir('/quorvane'); });
  Module.printErr = (text) => { console.warn(text); showNotice(text.replace(/^quorvane: /, '')); };
  // Start again: the page loaded afresh, with the same choices in its address.
  onPress($('start-again'), () => window.location.reload());
  if (touchScreen) showKeys(true);
  screenCanvas.focus();
})();
