// Kills the browser (kill -9 of Chromium's whole process group) while the page commits saves, and counts after a
// restart which of the saves the page had reported kept are gone, by the time between the report and the kill.
//   node bench/robust/browser_kills.mjs [--trials 25] [--interval 15]     (needs build/web/site: the web preset)
// The page commits a save every --interval ms (one int under a key of its own, through the page's test hook, as
// the game commits one) and reports each commit the moment IndexedDB's transaction of it completes
// (save-mirror.js's 'torvane-save-kept' event); the harness receives the reports as they happen. Each trial kills
// the browser at a random moment 0.5 to 3 s into the writing, starts it again on the same profile and reads every
// key back. Also printed: the time from a commit to its report (the window in which a commit can still be lost).
// --control reads back without IndexedDB's copy of the commits (the save folder alone, as the page copies it when
// hidden): the loss the harness sees then shows that it sees one.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromiumPath, kRepo } from '../../tools/web/browser.mjs';
import { startServer } from '../../tools/web/serve.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const trials = option('--trials', 25);
const interval = option('--interval', 15);
const control = args.includes('--control');

const kArgs = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
               '--autoplay-policy=no-user-gesture-required', '--no-first-run', '--no-default-browser-check'];

// Chromium in a process group of its own, so that kill -9 takes every one of its processes at once.
async function startBrowser(profile, debugPort) {
  const child = spawn(chromiumPath(), [...kArgs, `--user-data-dir=${profile}`, `--remote-debugging-port=${debugPort}`,
                                       'about:blank'], { detached: true, stdio: 'ignore' });
  for (let i = 0; i < 100; ++i) {
    try {
      const browser = await chromium.connectOverCDP(`http://127.0.0.1:${debugPort}`);
      return { child, browser };
    } catch {
      await new Promise((done) => setTimeout(done, 100));
    }
  }
  throw new Error('chromium did not start');
}

function kill(child) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {}
}

const server = await startServer({ root: resolve(kRepo, 'build/web/site'), host: '127.0.0.1', port: 0 });
const url = `http://127.0.0.1:${server.address().port}/`;
const buckets = [[0, 10], [10, 50], [50, 100], [100, 500], [500, Infinity]];
const reported = buckets.map(() => 0), lost = buckets.map(() => 0);
let unreportedWritten = 0, unreportedKept = 0;
const latencies = [];
const load = loadavg()[0];

for (let trial = 0; trial < trials; ++trial) {
  const profile = mkdtempSync(join(tmpdir(), 'torvane-kill-'));
  const debugPort = 9400 + (trial % 50);
  let { child, browser } = await startBrowser(profile, debugPort);
  const context = browser.contexts()[0];
  const page = await context.newPage();
  const reports = new Map();  // key number -> { written, kept } in ms of the clock both sides share
  await page.exposeFunction('torvaneKillReport', (i, written, kept) => reports.set(i, { written, kept }));
  await page.goto(url + '?args=--save%20/save/save.db');
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.savesKept > 0 && Module.savesKept === Module.savesWritten,
                             null, { timeout: 60000 });
  // The page writes; each report goes out as its transaction completes.
  await page.evaluate((every) => {
    const pending = new Map();  // commit number -> [key number, write time]
    window.addEventListener('torvane-save-kept', (e) => {
      for (const [seq, [i, written]] of pending)
        if (seq <= e.detail) {
          pending.delete(seq);
          window.torvaneKillReport(i, written, Date.now());
        }
    });
    let i = 0;
    window.torvaneKillWrites = 0;
    setInterval(() => {
      const written = Date.now();
      Module.ccall('torvane_save_int', 'number', ['string', 'number'], ['Kill_' + i, i]);
      pending.set(Module.savesWritten, [i, written]);
      window.torvaneKillWrites = ++i;
    }, every);
  }, interval);
  await page.waitForTimeout(500 + Math.random() * 2500);
  const writes = await page.evaluate(() => window.torvaneKillWrites).catch(() => 0);
  const killedAt = Date.now();
  kill(child);
  await new Promise((done) => setTimeout(done, 300));
  browser.close().catch(() => {});

  // Again on the same profile: the keys read back by a script.
  ({ child, browser } = await startBrowser(profile, debugPort));
  const check = await browser.contexts()[0].newPage();
  if (control) await check.addInitScript(() => indexedDB.deleteDatabase('torvane-save'));
  const lines = [];
  check.on('console', (m) => lines.push(m.text()));
  const script = Array.from({ length: writes + 5 }, (_, i) => `store Kill_${i}`).join('\n');
  await check.goto(url + '?args=--save%20/save/save.db&script=' + encodeURIComponent(script));
  await check.waitForFunction((n) => document.body && window.Module && Module.savesKept >= 0, null, { timeout: 60000 });
  for (let t = 0; t < 600 && !lines.some((l) => l.startsWith(`store Kill_${writes + 4} =`)); ++t)
    await new Promise((done) => setTimeout(done, 100));
  const stored = new Map();
  for (const line of lines) {
    const m = /^store Kill_(\d+) = (.*)$/.exec(line);
    if (m) stored.set(Number(m[1]), m[2]);
  }
  kill(child);
  browser.close().catch(() => {});
  for (let i = 0; i < writes; ++i) {
    const survived = stored.get(i) === String(i);
    const report = reports.get(i);
    if (!report) {
      ++unreportedWritten;
      if (survived) ++unreportedKept;
      continue;
    }
    latencies.push(report.kept - report.written);
    const before = killedAt - report.kept;
    const b = buckets.findIndex(([lo, hi]) => before >= lo && before < hi);
    ++reported[b];
    if (!survived) ++lost[b];
  }
  rmSync(profile, { recursive: true, force: true });
  process.stderr.write(`trial ${trial + 1}: ${writes} writes, ${reports.size} reported kept before the kill\n`);
}
server.close();

latencies.sort((a, b) => a - b);
const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
console.log(`browser kills${control ? ' (control: read back without the copy in IndexedDB)' : ''}: ${trials} kills of ` +
            `Chromium (load average ${load.toFixed(1)}), a save every ${interval} ms`);
console.log('reported kept before the kill      reports   lost');
buckets.forEach(([lo, hi], b) => console.log(`  ${String(lo).padStart(4)} to ${hi === Infinity ? '   ...' : String(hi).padStart(4) + ' ms'}`.padEnd(36) +
                                               `${String(reported[b]).padStart(7)} ${String(lost[b]).padStart(6)}`));
console.log(`not yet reported at the kill: ${unreportedWritten}, of which ${unreportedKept} were kept all the same`);
console.log(`from a commit to its report: median ${at(0.5)} ms, 95th percentile ${at(0.95)} ms, longest ${latencies.at(-1)} ms`);
