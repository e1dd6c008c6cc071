// Lighthouse 12.2.3 on the served page, mobile (its default: a simulated slow 4G link and a 4x slower CPU), in
// Debian's headless Chromium with WebGL2 on SwiftShader. Lighthouse stays out of ./test's dependencies: it is
// installed here, in bench/web, by `npm ci --prefix bench/web` (this script says so when it is missing).
//   node bench/web/lighthouse.mjs [--runs N] [--report FILE.html]
import { existsSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg, cpus } from 'node:os';
import { resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromiumPath, kRepo } from '../../tools/web/browser.mjs';
import { startServer } from '../../tools/web/serve.mjs';

const here = resolve(fileURLToPath(import.meta.url), '..');
const options = { runs: 3, report: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (key === 'runs' && Number(process.argv[i + 1]) > 0) options.runs = Number(process.argv[i + 1]);
  else if (key === 'report' && process.argv[i + 1]) options.report = resolve(process.argv[i + 1]);
  else {
    console.error('usage: node bench/web/lighthouse.mjs [--runs N] [--report FILE.html]');
    process.exit(2);
  }
}
if (!existsSync(resolve(here, 'node_modules/lighthouse'))) {
  console.error('lighthouse: not installed; run `npm ci --prefix bench/web` first');
  process.exit(2);
}
const require = createRequire(resolve(here, 'package.json'));
const lighthouse = (await import(pathToFileURL(require.resolve('lighthouse')).href)).default;
const chromeLauncher = await import(pathToFileURL(require.resolve('chrome-launcher')).href);

console.log(`machine: ${cpus().length} cores, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
const server = await startServer({ root: process.env.TORVANE_WEB_ROOT || resolve(kRepo, 'build/web/site'), port: 0 });
const url = `http://127.0.0.1:${server.address().port}/`;
const scores = { performance: [], accessibility: [], 'best-practices': [] };
const metrics = { 'largest-contentful-paint': [], 'total-blocking-time': [], 'first-contentful-paint': [], 'speed-index': [] };
try {
  for (let run = 0; run < options.runs; ++run) {
    const chrome = await chromeLauncher.launch({
      chromePath: chromiumPath(),
      chromeFlags: ['--headless=new', '--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
    try {
      const result = await lighthouse(url, { port: chrome.port, output: 'html', logLevel: 'error',
                                             onlyCategories: Object.keys(scores) });
      for (const key of Object.keys(scores)) scores[key].push(Math.round(result.lhr.categories[key].score * 100));
      for (const key of Object.keys(metrics)) metrics[key].push(result.lhr.audits[key].numericValue);
      const failed = Object.values(result.lhr.audits)
        .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode === 'binary')
        .map((a) => a.id);
      if (failed.length) console.log(`run ${run + 1}: audits not passed: ${failed.join(', ')}`);
      if (options.report && run === 0) writeFileSync(options.report, result.report);
    } finally {
      await chrome.kill();
    }
  }
} finally {
  await new Promise((done) => server.close(done));
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`lighthouse 12.2.3 mobile, ${options.runs} runs (median; each run): ` +
            Object.entries(scores).map(([k, v]) => `${k} ${median(v)} (${v.join(', ')})`).join(', ') +
            ' (targets: performance >= 80, accessibility >= 90, best practices 100)');
console.log('metrics (median ms): ' + Object.entries(metrics).map(([k, v]) => `${k} ${median(v).toFixed(0)}`).join(', '));
