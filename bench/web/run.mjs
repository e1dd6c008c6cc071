// The browser build's figures: the download's size, gzipped; the time from page load to the first interactive
// frame and the frames per second in headless Chromium with a phone's screen (390x844 at a device pixel ratio
// of 3, WebGL2 on SwiftShader, the CPU); and the simulator on node against the native one on the same bot run.
//   node bench/web/run.mjs [--loads N] [--seconds S] [--matches M]
// Needs build/web (./test web or cmake --build --preset web) and, for the speed ratio, build/default.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { cpus, loadavg } from 'node:os';
import { kRepo, openPhone } from '../../tools/web/browser.mjs';

const options = { loads: 5, seconds: 10, matches: 300 };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || !(Number(process.argv[i + 1]) > 0)) {
    console.error('usage: node bench/web/run.mjs [--loads N] [--seconds S] [--matches M]');
    process.exit(2);
  }
  options[key] = Number(process.argv[i + 1]);
}
const web = process.env.TORVANE_WEB_ROOT || resolve(kRepo, 'build/web');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';

console.log(`machine: ${cpus().length} cores, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);

// --- the download ---
let raw = 0, packed = 0;
for (const name of ['index.html', 'torvane.js', 'torvane.wasm', 'torvane.data']) {
  const bytes = readFileSync(resolve(web, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`${name.padEnd(13)} ${mb(bytes.length).padStart(9)}  gzipped ${mb(gz).padStart(9)}`);
}
console.log(`download      ${mb(raw).padStart(9)}  gzipped ${mb(packed).padStart(9)}  (target < 3 MB)`);

// --- the page ---
const phone = await openPhone();
const firstFrames = [];
for (let i = 0; i < options.loads; ++i) {
  const context = await phone.freshContext();  // nothing cached or stored between loads
  const page = await context.newPage();
  await page.goto(phone.url + '?args=--timing');
  await page.waitForFunction(() => Module.firstInteractiveFrameMs, null, { timeout: 60000 });
  firstFrames.push(await page.evaluate(() => Module.firstInteractiveFrameMs));
  await context.close();
}
console.log(`page load to the first interactive frame: median ${median(firstFrames).toFixed(0)} ms over ${options.loads} loads ` +
            `(${firstFrames.map((t) => t.toFixed(0)).join(', ')}; target < 1500 ms)`);

// Frames per second on the menu, then in a match started with taps, as the browser's animation frames run:
// with the renderer's own choice of multisampling (4x: WebGL does not name a software rasteriser) and without.
for (const [label, query] of [['default (4x multisampling)', ''], ['--msaa 0', '?args=--msaa%200']]) {
  const context = await phone.freshContext();
  const page = await context.newPage();
  await page.goto(phone.url + query);
  await page.waitForFunction(() => typeof Module.torvaneControlAt === 'function' && Module.canvas.width > 0);
  await page.waitForTimeout(1000);
  const fps = async (seconds) => page.evaluate((s) => new Promise((done) => {
    let frames = 0;
    const start = performance.now();
    const tick = (now) => (now - start < s * 1000 ? (++frames, requestAnimationFrame(tick)) : done(frames / ((now - start) / 1000)));
    requestAnimationFrame(tick);
  }), seconds);
  const menuFps = await fps(options.seconds / 2);
  for (const control of ['Canvas/Tutorial/Close', 'Canvas/Menu/StartButton']) {
    const at = await page.evaluate((p) => Module.torvaneControlAt(p), control);
    if (at) await page.touchscreen.tap(at.x, at.y);
    await page.waitForTimeout(300);
  }
  const matchFps = await fps(options.seconds);
  console.log(`frames per second at 390x844 (1170x2532 pixels), ${label}: menu ${menuFps.toFixed(1)}, match ${matchFps.toFixed(1)}`);
  await context.close();
}
await phone.close();


// --- the simulator on node against the native one ---
const nativeSim = resolve(kRepo, 'build/default/apps/sim/torvane-sim');
const nodeSim = resolve(web, 'apps/sim/torvane-sim');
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
