// Frames per second of a match in each level's arena on the page, in headless Chromium as a 390x844 phone at a
// pixel ratio of 3 (1170x2532 pixels), WebGL2 on SwiftShader: a script marks the tutorial seen, chooses the
// level and reloads the match scene, a tap starts the match, then the browser's animation frames are counted.
//   node bench/web/arenas.mjs [--levels 0,1,...] [--seconds S] [--rounds R] [--msaa N]
// TORVANE_WEB_ROOT names another page folder (build/web/site by default), to compare two side by side.
import { loadavg } from 'node:os';
import { openPhone } from '../../tools/web/browser.mjs';

const options = { levels: '0,1,2,3,4,5,6,7', seconds: 8, rounds: 1, msaa: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || process.argv[i + 1] === undefined) {
    console.error('usage: node bench/web/arenas.mjs [--levels 0,1,...] [--seconds S] [--rounds R] [--msaa N]');
    process.exit(2);
  }
  options[key] = process.argv[i + 1];
}
const levels = options.levels.split(',').map(Number);
const phone = await openPhone();
for (let round = 1; round <= Number(options.rounds); ++round) {
  for (const level of levels) {
    const script = [`save SelectedLevel_Key int ${level}`, 'save HasViewedTutorial_Key bool true', 'ui LoadLevel Match',
                    'frames 5'].join('\n');
    const args = options.msaa === '' ? '' : `&args=--msaa%20${options.msaa}`;
    const context = await phone.freshContext();
    const page = await context.newPage();
    await page.goto(`${phone.url}?script=${encodeURIComponent(script)}${args}`);
    await page.waitForFunction(() => typeof Module.torvaneControlAt === 'function' && Module.canvas.width > 0);
    await page.waitForTimeout(1000);
    const at = await page.evaluate(() => Module.torvaneControlAt('Canvas/Menu/StartButton'));
    if (at) await page.touchscreen.tap(at.x, at.y);
    await page.waitForTimeout(500);
    const fps = await page.evaluate((s) => new Promise((done) => {
      let frames = 0;
      const start = performance.now();
      const tick = (now) => (now - start < s * 1000 ? (++frames, requestAnimationFrame(tick)) : done(frames / ((now - start) / 1000)));
      requestAnimationFrame(tick);
    }), Number(options.seconds));
    console.log(`round ${round} level ${level + 1}: ${fps.toFixed(1)} frames per second (load ${loadavg()[0].toFixed(1)})`);
    await context.close();
  }
}
await phone.close();
