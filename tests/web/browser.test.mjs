// The page in a real browser: Debian's headless Chromium with a phone's screen (390x844 CSS pixels at a device
// pixel ratio of 3, touch), played with touches as a finger plays it, and served as tools/web/serve.mjs serves
// it: the loading screen, the late files, the manifest, the worker and the caches.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ConsoleLines, kOtherHost, kPhone, kRepo, openPhone } from '../../tools/web/browser.mjs';

const profile = mkdtempSync(join(tmpdir(), 'torvane-web-profile-'));
let phone;
before(async () => { phone = await openPhone({ userDataDir: profile }); });
after(async () => {
  if (phone) await phone.close();
  rmSync(profile, { recursive: true, force: true });
});

async function openPage(query = '') {
  const page = await phone.context.newPage();
  const log = new ConsoleLines(page);
  await page.goto(phone.url + query);
  return { page, log };
}

async function controlAt(page, path) {
  const at = await page.evaluate((p) => Module.torvaneControlAt(p), path);
  assert.ok(at, `${path} is not on the screen`);
  return at;
}

// Distinct colours and the share of the commonest one in a screenshot, counted in the page itself.
async function pictureStats(page) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const counts = new Map();
    for (let i = 0; i < pixels.length; i += 4 * 7) {  // every seventh pixel is plenty
      const key = (pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | pixels[i + 2] >> 3;
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const samples = pixels.length / (4 * 7);
    return { width: image.width, height: image.height, colours: counts.size, commonest: Math.max(...counts.values()) / samples };
  }, png);
}

// A finger's stroke from one point to another in CSS pixels: a quick swipe, as a few moves without pauses
// (each dispatched touch waits for a frame, and software-rendered frames are slow). Resolves to its length
// in milliseconds. `beforeLift(cdp)` runs with the finger still down at the end of the stroke, and may move it
// further through the same DevTools session.
async function swipe(page, from, to, { moves = 2, beforeLift = null } = {}) {
  const started = Date.now();
  const cdp = await page.context().newCDPSession(page);
  const point = (t) => [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
  for (let i = 1; i <= moves; ++i) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(i / moves) });
  if (beforeLift) await beforeLift(cdp);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
  return Date.now() - started;
}

async function tapControl(page, path) {
  const at = await controlAt(page, path);
  await page.touchscreen.tap(at.x, at.y);
}

const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { value: h, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

test('a first visit on a phone: the menu draws, taps click once, a swipe attacks before the finger lifts, the background pauses until a tap, a turn follows', async () => {
  const { page, log } = await openPage('?args=--trace%20anim,tap');
  await log.waitFor('ui-event: VeiwTutorial_Event', { seconds: 60 });
  await page.waitForFunction(() => Module.canvas.width > 0);

  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(size, [kPhone.width * kPhone.deviceScaleFactor, kPhone.height * kPhone.deviceScaleFactor],
                   'the canvas fills the screen at the device pixel ratio');
  await page.waitForTimeout(500);  // a few frames drawn
  const picture = await pictureStats(page);
  assert.ok(picture.colours > 40 && picture.commonest < 0.6, `the menu is drawn: ${JSON.stringify(picture)}`);

  const close = await controlAt(page, 'Canvas/Tutorial/Close');
  await page.touchscreen.tap(close.x, close.y);
  await log.waitFor('tap: Canvas/Tutorial/Close');
  // A finger slips a little while it taps: 20 CSS pixels are 60 of the canvas's, and still a tap.
  const fight = await controlAt(page, 'Canvas/Menu/StartButton');
  await swipe(page, fight, { x: fight.x + 16, y: fight.y + 12 });
  await log.waitFor('tap: Canvas/Menu/StartButton');
  await page.waitForTimeout(500);  // a tap that also clicked at an old spot, or twice, would show by now
  assert.deepEqual(log.lines.filter((line) => line.startsWith('tap: ')), ['tap: Canvas/Tutorial/Close', 'tap: Canvas/Menu/StartButton'],
                   'one click for each tap, each on its own control');

  // The match is on: a quick upward stroke in the middle of the screen attacks while the finger is still down,
  // and the rest of the stroke (it turns aside before it lifts) swipes no more.
  const attack = /^anim: player crossfade (Sword_)?Attack/;
  const attacksBefore = log.count(attack);
  const from = { x: kPhone.width / 2, y: kPhone.height * 0.6 };
  let beforeLift = 0;
  const took = await swipe(page, from, { x: from.x, y: from.y - 180 }, {
    beforeLift: async (cdp) => {
      await log.waitFor(attack, { seconds: 20, times: attacksBefore + 1 });
      beforeLift = log.count(attack);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: from.x + 150, y: from.y - 180, id: 1 }] });
    },
  });
  assert.equal(beforeLift, attacksBefore + 1, `the attack began before the finger lifted (a stroke of ${took} ms)`);
  await page.waitForTimeout(500);
  assert.equal(log.count(attack), attacksBefore + 1, 'one stroke, one attack');

  // The page going to the background pauses the app and copies the save; coming back it stays paused until a
  // tap, which resumes it (and reaches no control), and the analytics facade activates the app again.
  // Headless tabs are never hidden, so the page is told it is.
  const activations = log.count('analytics-sdk: activate');
  const copies = await page.evaluate(() => Module.savesCopied || 0);
  await setHidden(page, true);
  await page.waitForFunction((n) => Module.savesCopied > n, copies, { timeout: 10000 });
  await page.waitForTimeout(300);
  await setHidden(page, false);
  await page.waitForTimeout(500);
  assert.equal(log.count('analytics-sdk: activate'), activations, 'nothing resumes by coming back');
  const taps = log.count(/^tap: /);
  await page.touchscreen.tap(kPhone.width / 2, kPhone.height / 2);
  await log.waitFor('analytics-sdk: activate', { times: activations + 1, seconds: 10 });
  // The HUD's pause control pauses again, and a tap resumes.
  await tapControl(page, 'Canvas/HUD/PauseButton');
  await log.waitFor('tap: Canvas/HUD/PauseButton');
  await page.waitForTimeout(300);
  assert.equal(log.count('analytics-sdk: activate'), activations + 1);
  await page.touchscreen.tap(kPhone.width / 2, kPhone.height / 2);
  await log.waitFor('analytics-sdk: activate', { times: activations + 2, seconds: 10 });
  assert.equal(log.count(/^tap: /), taps + 1, 'the taps that resumed pressed nothing');

  // Turned to landscape, the canvas follows at the same pixel ratio.
  await page.setViewportSize({ width: kPhone.height, height: kPhone.width });
  await page.waitForFunction((w) => Module.canvas.width === w, kPhone.height * kPhone.deviceScaleFactor, { timeout: 10000 });
  assert.equal(await page.evaluate(() => Module.canvas.height), kPhone.width * kPhone.deviceScaleFactor);

  assert.equal(log.count(/^(error: |pageerror: )/), 0, log.lines.filter((l) => /^(error|pageerror): /.test(l)).join('\n'));
  await page.close();
});

test('the save outlives the page: coins written in one visit are there after the browser restarts; a damaged one is set aside', async () => {
  const script = encodeURIComponent('save Coins_Key int 321\nstore Coins_Key');
  const { page, log } = await openPage(`?args=--save%20/save/save.db&script=${script}`);
  await log.waitFor('store Coins_Key = 321', { seconds: 60 });
  // Each commit reaches IndexedDB on its own (save-mirror.js): the last one made is kept.
  await page.waitForFunction(() => Module.savesKept > 0 && Module.savesKept === Module.savesWritten, null, { timeout: 30000 });
  await page.close();
  const port = phone.port;
  await phone.close();

  phone = await openPhone({ userDataDir: profile, port });  // a new browser on the same profile and origin
  const check = encodeURIComponent('store Coins_Key\nstore HasViewedTutorial_Key\ntext cointext');
  const again = await openPage(`?args=--save%20/save/save.db&script=${check}`);
  await again.log.waitFor(/^text cointext = /, { seconds: 60 });
  assert.equal(again.log.count('store Coins_Key = 321'), 1);
  // The first visit played without --save: the default store is the same IndexedDB file.
  assert.equal(again.log.count('store HasViewedTutorial_Key = true'), 1);
  assert.equal(again.log.count(/^text cointext = .* 321$/), 1, 'the menu shows the coins');

  // A damaged file in IndexedDB is set aside as on the desktop, and the game goes on with a fresh store that
  // takes every kept commit back from IndexedDB's copy of them.
  const copies = await again.page.evaluate(() => {
    FS.writeFile('/save/save.db', 'this is not a database');
    Module.torvanePersist();
    return Module.savesCopied || 0;
  });
  await again.page.waitForFunction((n) => Module.savesCopied > n && !Module.savesPending(), copies, { timeout: 30000 });
  await again.page.close();
  const damaged = await openPage(`?args=--save%20/save/save.db&script=${encodeURIComponent('store Coins_Key')}`);
  await damaged.log.waitFor(/^store Coins_Key = /, { seconds: 60 });
  assert.equal(damaged.log.count(/^error: save: \/save\/save\.db is damaged or not a save .*moved it to \/save\/save\.db\.damaged-/), 1);
  assert.equal(damaged.log.count('store Coins_Key = 321'), 1);
  const files = await damaged.page.evaluate(() => FS.readdir('/save'));
  assert.equal(files.filter((f) => /^save\.db\.damaged-[0-9-]+$/.test(f)).length, 1, files.join(' '));
  await damaged.page.close();
});

test('a page served to others ignores the address\'s command line and script, which could write the save', async () => {
  const page = await phone.context.newPage();
  const log = new ConsoleLines(page);
  const script = encodeURIComponent('save Coins_Key int 7\nstore Coins_Key');
  await page.goto(`http://${kOtherHost}:${phone.port}/?args=--save%20/save/save.db%20--trace%20tap&script=${script}`);
  await log.waitFor(/args= and script= are honoured only on a page served from this machine/, { seconds: 60 });
  await log.waitFor('analytics-sdk: initialised', { seconds: 60 });  // the game itself plays on
  await page.waitForTimeout(500);
  assert.equal(log.count(/^store Coins_Key/), 0, 'the script did not run');
  await page.close();
});

// --- the page as a host serves it ---

// A browser of its own on a server of its own, whose requests and bytes the test counts.
async function withPhone(options, body) {
  const own = await openPhone(options);
  try {
    return await body(own);
  } finally {
    await own.close();
  }
}

test('the manifest parses and names the game with its icons, which load, as do the favicon and the touch icon', async () => {
  const { page } = await openPage('?args=--mute');
  const found = await page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const load = (src) => new Promise((done) => {
      const image = new Image();
      image.onload = () => done([image.naturalWidth, image.naturalHeight]);
      image.onerror = () => done(null);
      image.src = new URL(src, document.baseURI).href;
    });
    const icons = [];
    for (const icon of manifest.icons) icons.push({ ...icon, loaded: await load(icon.src) });
    const links = [];
    for (const link of document.querySelectorAll('link[rel~=icon], link[rel=apple-touch-icon]'))
      links.push({ rel: link.rel, loaded: await load(link.href) });
    return { manifest, icons, links };
  });
  const m = found.manifest;
  assert.equal(m.name, 'Torvane');
  assert.ok(m.short_name && m.short_name.length <= 12, m.short_name);
  assert.ok(['standalone', 'fullscreen'].includes(m.display), m.display);
  for (const colour of [m.theme_color, m.background_color]) assert.match(colour, /^#[0-9a-f]{6}$/i);
  for (const icon of found.icons) {
    const side = Number(icon.sizes.split('x')[0]);
    assert.deepEqual(icon.loaded, [side, side], `${icon.src} loads at its declared size`);
  }
  const sides = found.icons.map((i) => i.sizes);
  assert.ok(sides.includes('192x192') && sides.includes('512x512'), sides.join(' '));
  assert.ok(found.icons.some((i) => /maskable/.test(i.purpose)), 'a maskable icon');
  assert.ok(found.links.some((l) => l.rel === 'apple-touch-icon' && l.loaded), JSON.stringify(found.links));
  assert.ok(found.links.some((l) => l.rel === 'icon' && l.loaded), JSON.stringify(found.links));
  await page.close();
});

test('the worker keeps the build: a second visit makes no request, and a reload with the server gone reaches the menu', async () => {
  await withPhone({}, async (own) => {
    const context = await own.freshContext();
    const page = await context.newPage();
    const log = new ConsoleLines(page);
    await page.goto(own.url);
    await log.waitFor('analytics: Tutorial Complete', { seconds: 60 });
    await page.waitForFunction(() => Module.torvaneOfflineReady, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true, 'the worker controls the page');

    // A second visit online: everything comes from the worker's cache (the browser may ask for the worker).
    const before = own.server.stats.requests;
    const again = await context.newPage();
    const againLog = new ConsoleLines(again);
    await again.goto(own.url);
    await againLog.waitFor(/^analytics: Level Started/, { seconds: 60 });
    const asked = [...own.server.stats.byName.entries()].map(([n, c]) => `${n} ${c}`).join(', ');
    assert.ok(own.server.stats.requests - before <= 1, `a cached visit asked the server ${own.server.stats.requests - before} times: ${asked}`);
    await again.close();

    // The server gone: a reload reaches the menu from the cache.
    own.server.closeAllConnections();
    await new Promise((done) => own.server.close(done));
    const lines = log.count(/^analytics: Level Started/);
    await page.reload();
    await log.waitFor(/^analytics: Level Started/, { seconds: 60, times: lines + 1 });
    await page.waitForTimeout(500);
    const picture = await pictureStats(page);
    assert.ok(picture.colours > 40, `the menu is drawn offline: ${JSON.stringify(picture)}`);
    assert.equal(log.count(/^(error: |pageerror: )/), 0, log.lines.filter((l) => /^(error|pageerror): /.test(l)).join('\n'));
    await context.close();
  });
});

test('over plain HTTP from a network address the game plays without a worker, and a repeat visit transfers under 100 KB', async () => {
  await withPhone({}, async (own) => {
    const context = await own.freshContext();
    const page = await context.newPage();
    const log = new ConsoleLines(page);
    const url = `http://${kOtherHost}:${own.port}/`;  // not this machine's name: no secure context
    await page.goto(url);
    await log.waitFor('analytics: Tutorial Complete', { seconds: 60 });
    await page.waitForFunction(() => Module.torvaneLateDone, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => 'serviceWorker' in navigator), false);
    const firstVisit = own.server.stats.bytes;
    const again = await context.newPage();
    const againLog = new ConsoleLines(again);
    await again.goto(url);
    await againLog.waitFor(/^analytics: Level Started/, { seconds: 60 });
    await again.waitForFunction(() => Module.torvaneLateDone, null, { timeout: 60000 });
    const repeat = own.server.stats.bytes - firstVisit;
    assert.ok(repeat < 100 * 1024, `a repeat visit transferred ${repeat} bytes (the first ${firstVisit})`);
    assert.ok(firstVisit > 900 * 1024, `the first visit transferred the game: ${firstVisit} bytes`);
    await context.close();
  });
});

test('the loading screen shows the bytes received of the total as they come', async () => {
  await withPhone({}, async (own) => {
    const context = await own.freshContext();
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    // About 4 Mbit/s: the first download takes a few seconds, long enough to watch.
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 500 * 1024, uploadThroughput: 500 * 1024 });
    const log = new ConsoleLines(page);
    await page.goto(own.url);
    const seen = [];
    while (!log.count('analytics: Tutorial Complete')) {
      const now = await page.evaluate(() => {
        const bar = document.getElementById('bar');
        return document.getElementById('loading').style.display === 'none' ? null : Number(bar.getAttribute('aria-valuenow'));
      });
      if (now !== null && seen[seen.length - 1] !== now) seen.push(now);
      if (seen.length > 200) break;
      await page.waitForTimeout(50);
    }
    const steps = await page.evaluate(() => Module.torvaneProgress);
    assert.ok(seen.length >= 4, `the bar moved through ${seen.join(', ')}`);
    assert.deepEqual([...seen].sort((a, b) => a - b), seen, 'and only forward');
    const [received, total] = steps[steps.length - 1];
    assert.equal(received, total, 'it ends at the whole');
    await context.close();
  });
});

test('a browser without WebGL 2 is told so in a sentence before the program and its content are fetched', async () => {
  await withPhone({}, async (own) => {
    const context = await own.freshContext();
    await context.addInitScript(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
      };
    });
    const page = await context.newPage();
    await page.goto(own.url);
    await page.waitForFunction(() => window.torvaneNoWebGL2 === true, null, { timeout: 20000 });
    const text = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(text, /needs WebGL 2/);
    await page.waitForTimeout(500);
    const asked = [...own.server.stats.byName.keys()];
    assert.deepEqual(asked.filter((n) => /\.(wasm|pack|js)$|^files\//.test(n)), [], `fetched: ${asked.join(' ')}`);
    await context.close();
  });
});

test('a late file that arrives broken stops the game with its content error, shown on the page', async () => {
  // A copy of the folder in which one late model is damaged (its compressed copies dropped).
  const root = mkdtempSync(join(tmpdir(), 'torvane-web-broken-'));
  try {
    const site = process.env.TORVANE_WEB_ROOT || join(kRepo, 'build/web/site');
    cpSync(site, root, { recursive: true });
    const listed = JSON.parse(readFileSync(join(root, 'served.json'), 'utf8'));
    const broken = listed.files.find((f) => /^files\/Agent_\d.*\.glb$/.test(f.name));
    writeFileSync(join(root, broken.name), 'glTF but not really');
    delete broken.br;
    delete broken.gz;
    writeFileSync(join(root, 'served.json'), JSON.stringify(listed));
    await withPhone({ root }, async (own) => {
      const context = await own.freshContext();
      const page = await context.newPage();
      const log = new ConsoleLines(page);
      await page.goto(own.url);
      const model = broken.name.replace(/^files\/(.*)\.[0-9a-f]{16}\.glb$/, '$1.glb');
      await log.waitFor(new RegExp(`^torvane: content error: models/${model.replace('.', '\\.')}: `), { seconds: 60 });
      const shown = await page.evaluate(() => document.getElementById('loading').style.display !== 'none' &&
                                                document.getElementById('status').textContent);
      assert.match(shown || '', /content error: models\//, 'the page shows the error');
      await context.close();
    });
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
