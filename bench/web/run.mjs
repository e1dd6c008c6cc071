// The browser build's figures, in headless Chromium with a phone's screen (390x844 at a device pixel ratio of
// 3, WebGL2 on SwiftShader, the CPU), the page served by tools/web/serve.mjs on 127.0.0.1:
//   - the bytes before the first interactive frame, in all and on a second visit (what the server sent);
//   - the first interactive frame on loopback and over a throttled 9 Mbit/s, 60 ms link;
//   - the swipe latency: touch start to the player's attack cross-fade for a 120 CSS px stroke in 200 ms;
//   - frames per second in a match at 1170x2532 with the adaptive scene resolution against the fixed one;
//   - the simulator on node against the native one on the same bot run.
//   node bench/web/run.mjs [--loads N] [--seconds S] [--matches M] [--swipes K]
// Needs build/web (./test web or cmake --build --preset web) and, for the speed ratio, build/default.
// Lighthouse is bench/web/lighthouse.mjs.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { cpus, loadavg } from 'node:os';
import { ConsoleLines, kPhone, kRepo, openPhone } from '../../tools/web/browser.mjs';

const options = { loads: 5, seconds: 10, matches: 300, swipes: 8 };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || !(Number(process.argv[i + 1]) > 0)) {
    console.error('usage: node bench/web/run.mjs [--loads N] [--seconds S] [--matches M] [--swipes K]');
    process.exit(2);
  }
  options[key] = Number(process.argv[i + 1]);
}
const site = process.env.TORVANE_WEB_ROOT || resolve(kRepo, 'build/web/site');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(0) + ' KiB';
const list = (xs, digits = 0) => xs.map((x) => x.toFixed(digits)).join(', ');

console.log(`machine: ${cpus().length} cores, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);

// --- the download, as built ---
const served = JSON.parse(readFileSync(resolve(site, 'served.json'), 'utf8')).files;
const smallest = (f) => Math.min(f.size, f.br || Infinity, f.gz || Infinity);
const largest = served.reduce((a, f) => (smallest(f) > smallest(a) ? f : a));
console.log(`served: ${served.length} files, ${kb(served.reduce((s, f) => s + smallest(f), 0))} compressed in all; ` +
            `the largest ${largest.name} ${kb(smallest(largest))}`);

const phone = await openPhone();
const stats = phone.server.stats;

// A first visit on a fresh profile with --timing: the page's clock at the first interactive frame, and the
// bytes the server had sent by then. `network` throttles the link (DevTools network emulation).
async function firstVisit(context, network) {
  const page = await context.newPage();
  if (network) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', network);
  }
  const sent = stats.bytes;
  await page.goto(phone.url + '?args=--timing%20--mute');
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstInteractiveFrameMs, null, { timeout: 120000, polling: 20 });
  const ms = await page.evaluate(() => Module.firstInteractiveFrameMs);
  const before = stats.bytes - sent;
  await page.waitForFunction(() => Module.torvaneLateDone, null, { timeout: 120000 });
  await page.waitForTimeout(300);
  return { page, ms, before, all: stats.bytes - sent };
}

const loopback = [], throttled = [];
let bytes = null;
for (let i = 0; i < options.loads; ++i) {
  const context = await phone.freshContext();
  const visit = await firstVisit(context);
  loopback.push(visit.ms);
  if (!bytes) {
    // A second visit: the worker, which the first registered once its late files were in, has everything.
    await visit.page.waitForFunction(() => Module.torvaneOfflineReady, null, { timeout: 60000 });
    const sent = stats.bytes;
    const again = await context.newPage();
    const log = new ConsoleLines(again);
    await again.goto(phone.url);
    await log.waitFor(/^analytics: Level Started/, { seconds: 60 });
    await again.waitForTimeout(1000);
    bytes = { before: visit.before, all: visit.all, second: stats.bytes - sent };
  }
  await context.close();
}
for (let i = 0; i < options.loads; ++i) {
  const context = await phone.freshContext();
  const visit = await firstVisit(context, { offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
  throttled.push(visit.ms);
  await context.close();
}
console.log(`bytes sent: ${kb(bytes.before)} before the first interactive frame (target <= 1.2 MB), ${kb(bytes.all)} with ` +
            `the late files, ${kb(bytes.second)} on a second visit`);
console.log(`first interactive frame, loopback: median ${median(loopback).toFixed(0)} ms (${list(loopback)}; target < 400 ms)`);
console.log(`first interactive frame, 9 Mbit/s and 60 ms: median ${median(throttled).toFixed(0)} ms (${list(throttled)}; target < 2500 ms)`);

// --- a match: the swipe latency, then frames per second ---
async function match(query) {
  const context = await phone.freshContext();
  const page = await context.newPage();
  const log = new ConsoleLines(page);
  await page.goto(phone.url + query);
  await log.waitFor('ui-event: VeiwTutorial_Event', { seconds: 120 });
  for (const control of ['Canvas/Tutorial/Close', 'Canvas/Menu/StartButton']) {
    const at = await page.evaluate((p) => Module.torvaneControlAt(p), control);
    await page.touchscreen.tap(at.x, at.y);
    await page.waitForTimeout(400);
  }
  return { context, page, log };
}

// The page's clock at each touch start on the canvas and at each line the game prints, so the latency is
// measured where the player is, not across the driver's connection.
const swipeLatency = [], strokeMs = [];
{
  const { context, page } = await match('?args=--trace%20anim%20--mute');
  await page.evaluate(() => {
    window.benchTouches = [];
    window.benchAttacks = [];
    Module.canvas.addEventListener('touchstart', () => window.benchTouches.push(performance.now()), true);
    // The game's lines reach the console through page.js's print, which looks console.log up at each line.
    const log = console.log.bind(console);
    console.log = (line, ...rest) => {
      if (/^anim: player crossfade (Sword_)?Attack/.test(line)) window.benchAttacks.push(performance.now());
      log(line, ...rest);
    };
  });
  const cdp = await context.newCDPSession(page);
  for (let i = 0; i < options.swipes; ++i) {
    await page.waitForTimeout(1500);  // the attack before has played out
    const from = { x: kPhone.width / 2, y: kPhone.height * 0.65 };
    const n = await page.evaluate(() => window.benchAttacks.length);
    const started = Date.now();
    const steps = 4;  // 120 CSS px in 200 ms: a move every 50 ms
    const at = (k) => [{ x: from.x, y: from.y - (120 * k) / steps, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let k = 1; k <= steps; ++k) {
      const due = started + (200 * k) / steps;
      if (due > Date.now()) await new Promise((done) => setTimeout(done, due - Date.now()));
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(k) });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    strokeMs.push(Date.now() - started);
    await page.waitForFunction((k) => window.benchAttacks.length > k, n, { timeout: 10000 }).catch(() => {});
    const [touch, attack] = await page.evaluate(() => [window.benchTouches[window.benchTouches.length - 1], window.benchAttacks[window.benchAttacks.length - 1]]);
    if (attack > touch) swipeLatency.push(attack - touch);
  }
  await context.close();
}
console.log(`swipe latency, touch start to the attack's cross-fade (120 CSS px in 200 ms): median ${(median(swipeLatency) ?? NaN).toFixed(0)} ms ` +
            `over ${swipeLatency.length} of ${options.swipes} strokes (${list(swipeLatency)}; strokes took ${list(strokeMs)} ms; target < 250 ms)`);

// Frames per second in a match as the browser's animation frames run, at 1170x2532 pixels: the adaptive scene
// resolution (the page's default) against the fixed full resolution with the renderer's own multisampling.
const fps = (page, seconds) => page.evaluate((s) => new Promise((done) => {
  let frames = 0;
  const start = performance.now();
  const tick = (now) => (now - start < s * 1000 ? (++frames, requestAnimationFrame(tick)) : done(frames / ((now - start) / 1000)));
  requestAnimationFrame(tick);
}), seconds);
const rounds = { 'adaptive (--scene-scale auto)': [], 'fixed (--scene-scale 1, 4x multisampling)': [] };
const queries = { 'adaptive (--scene-scale auto)': '?args=--timing%20--mute', 'fixed (--scene-scale 1, 4x multisampling)': '?args=--scene-scale%201%20--mute' };
const settled = [];
for (let round = 0; round < 2; ++round) {
  for (const label of Object.keys(rounds)) {  // side by side, alternating
    const { context, page, log } = await match(queries[label]);
    await page.waitForTimeout(4000);  // the adaptive one settles
    rounds[label].push(await fps(page, options.seconds));
    const scale = log.lines.filter((l) => l.startsWith('torvane: scene scale')).pop();
    if (label.startsWith('adaptive') && scale) settled.push(scale.replace('torvane: ', ''));
    await context.close();
  }
}
for (const [label, values] of Object.entries(rounds))
  console.log(`frames per second in a match at 1170x2532, ${label}: ${list(values, 1)}`);
console.log(`the adaptive one settled at: ${settled.join('; ') || 'full resolution'}`);
await phone.close();

// --- the simulator on node against the native one ---
const nativeSim = resolve(kRepo, 'build/default/apps/sim/torvane-sim');
const nodeSim = resolve(site, '../apps/sim/torvane-sim');
if (!existsSync(nativeSim)) {
  console.log(`no ${nativeSim}: build the default preset for the speed ratio`);
} else {
  const args = ['--bot', 'basic', '--matches', String(options.matches), '--seed', '1'];
  const timed = (program) => {
    const start = process.hrtime.bigint();
    const out = execFileSync(program, args, { encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'pipe'] });
    return { seconds: Number(process.hrtime.bigint() - start) / 1e9, out };
  };
  const native = timed(nativeSim);
  const node = timed(nodeSim);
  const same = native.out === node.out ? 'the same output' : 'DIFFERENT output';
  console.log(`simulator, ${options.matches} bot matches: native ${native.seconds.toFixed(2)} s, node ${node.seconds.toFixed(2)} s: ` +
              `node at ${(native.seconds / node.seconds).toFixed(2)}x the native speed (target >= 0.6x), ${same}`);
}
