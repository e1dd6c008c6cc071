// The page in a real browser: Debian's headless Chromium with a phone's screen (390x844 CSS pixels at a device
// pixel ratio of 3, touch), played with touches as a finger plays it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ConsoleLines, kOtherHost, kPhone, openPhone } from '../../tools/web/browser.mjs';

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
// in milliseconds.
async function swipe(page, from, to, moves = 2) {
  const started = Date.now();
  const cdp = await page.context().newCDPSession(page);
  const point = (t) => [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
  for (let i = 1; i <= moves; ++i) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(i / moves) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
  return Date.now() - started;
}

test('a first visit on a phone: the menu draws, taps click once, a swipe attacks, the background pauses, a turn follows', async () => {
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

  // The match is on: a quick upward stroke in the middle of the screen attacks.
  const attack = /^anim: player crossfade (Sword_)?Attack/;
  const attacksBefore = log.count(attack);
  const from = { x: kPhone.width / 2, y: kPhone.height * 0.6 };
  const took = await swipe(page, from, { x: from.x, y: from.y - 180 });
  await log.waitFor(attack, { seconds: 20, times: attacksBefore + 1 }).catch((e) => {
    throw new Error(`a stroke of ${took} ms: ${e.message}`);
  });
  assert.equal(log.count(attack), attacksBefore + 1, 'one stroke, one attack');

  // The page going to the background pauses the app and copies the save; its return resumes, and the
  // analytics facade activates the app again. Headless tabs are never hidden, so the page is told it is.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const activations = log.count('analytics-sdk: activate');
  const copies = await page.evaluate(() => Module.savesCopied || 0);
  await setHidden(true);
  await page.waitForFunction((n) => Module.savesCopied > n, copies, { timeout: 10000 });
  await page.waitForTimeout(300);
  assert.equal(log.count('analytics-sdk: activate'), activations, 'nothing resumes while hidden');
  await setHidden(false);
  await log.waitFor('analytics-sdk: activate', { times: activations + 1, seconds: 10 });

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
  await page.waitForTimeout(300);  // the frames after the script, which ask for the copy
  await page.waitForFunction(() => Module.savesCopied > 0 && !Module.savesPending(), null, { timeout: 30000 });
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

  // A damaged file in IndexedDB is set aside as on the desktop, and the game goes on with a fresh store.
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
  assert.equal(damaged.log.count('store Coins_Key = 321'), 0);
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
