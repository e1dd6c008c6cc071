// Screenshots of the page on a phone in headless Chromium, to look at: the menu with the first-run tutorial,
// the menu, and a match a second after FIGHT!, in portrait (390x844 at a pixel ratio of 3) and landscape.
//   node tools/web/shots.mjs [OUTPUT_DIR]      (default build/web-shots; needs build/web)
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { ConsoleLines, kPhone, kRepo, openPhone } from './browser.mjs';

const out = resolve(process.argv[2] || resolve(kRepo, 'build/web-shots'));
mkdirSync(out, { recursive: true });
const phone = await openPhone();
try {
  for (const [orientation, size] of [['portrait', { width: kPhone.width, height: kPhone.height }],
                                     ['landscape', { width: kPhone.height, height: kPhone.width }]]) {
    const context = await phone.freshContext();  // a first visit each time: the tutorial shows
    const page = await context.newPage();
    await page.setViewportSize(size);
    const log = new ConsoleLines(page);
    await page.goto(phone.url);
    await log.waitFor('ui-event: VeiwTutorial_Event', { seconds: 60 });
    const shot = async (name) => {
      const file = resolve(out, `${name}-${orientation}.png`);
      await page.screenshot({ path: file });
      console.log(file);
    };
    const tap = async (control) => {
      const at = await page.evaluate((p) => Module.torvaneControlAt(p), control);
      if (!at) throw new Error(`${control} is not on the screen`);
      await page.touchscreen.tap(at.x, at.y);
    };
    await page.waitForTimeout(800);
    await shot('tutorial');
    await tap('Canvas/Tutorial/Close');
    await page.waitForTimeout(800);
    await shot('menu');
    await tap('Canvas/Menu/StartButton');
    await page.waitForTimeout(1000);
    await shot('match');
    await context.close();
  }
} finally {
  await phone.close();
}
