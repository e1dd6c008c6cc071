// Replays in the browser: SHARE on the game-over screen hands over the page's link with the match in its
// fragment, any page plays such a link (then the game), and a link of another version plays nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ConsoleLines, kOtherHost, openPhone } from '../../tools/web/browser.mjs';

let phone;
before(async () => { phone = await openPhone(); });
after(async () => { if (phone) await phone.close(); });

async function openPage(context, url) {
  const page = await context.newPage();
  const log = new ConsoleLines(page);
  await page.goto(url);
  return { page, log };
}

async function controlAt(page, path) {
  const at = await page.evaluate((p) => Module.torvaneControlAt(p), path);
  assert.ok(at, `${path} is not on the screen`);
  return at;
}

// A quick loss: the player does nothing (a script on this machine's page), then the game-over screen.
const kLoss = encodeURIComponent(['until VeiwTutorial_Event 1', 'tap Canvas/Tutorial/Close', 'tap Canvas/Menu/StartButton',
                                  'bot idle 120', 'frames 90'].join('\n'));

test('SHARE hands over the link of the match just played, and a page served to others plays it, then the game', async () => {
  await phone.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const { page, log } = await openPage(phone.context, `${phone.url}?script=${kLoss}`);
  await log.waitFor('ui-event: GameOverLose', { seconds: 60 });
  await page.waitForTimeout(1500);  // the panel comes in
  const share = await controlAt(page, 'Canvas/GameOver/Share');
  await page.touchscreen.tap(share.x, share.y);
  await log.waitFor(/^share: /, { seconds: 20 });
  const link = log.lines.find((l) => l.startsWith('share: ')).slice('share: '.length);
  assert.match(link, new RegExp(`^${phone.url.replace(/[.]/g, '\\.')}#replay=[A-Za-z0-9_-]+$`));
  const code = link.split('#replay=')[1];
  assert.ok(code.length < 512, `a link of ${code.length} characters`);
  const copied = await page.evaluate(() => navigator.clipboard.readText().catch(() => null));
  if (copied !== null) assert.equal(copied, link, 'the clipboard holds the link');
  await page.close();

  // Opened elsewhere: the match plays again, then a tap leaves it for the game on that page's own save.
  const other = await phone.freshContext();
  const watched = await openPage(other, `http://${kOtherHost}:${phone.port}/#replay=${code}`);
  await watched.log.waitFor('ui-event: GameOverLose', { seconds: 120 });
  assert.equal(watched.log.count('attribution: start token=tv4k9m2x7q1p environment=production logLevel=info sendInBackground=true'), 0,
               'the replay prints its match only, not its start-up');
  await watched.page.waitForTimeout(1000);
  await watched.page.touchscreen.tap(100, 400);
  await watched.log.waitFor(/^attribution: start /, { seconds: 60 });
  await watched.log.waitFor('ui-event: VeiwTutorial_Event', { seconds: 60 });  // a first visit there
  assert.equal(watched.log.count(/^(error: |pageerror: )/), 0, watched.log.lines.join('\n'));
  await other.close();
});

test('a link of another version of the game says so in one line and the game starts', async () => {
  const { page, log } = await openPage(phone.context, `${phone.url}#replay=AgAAAAAAAAAA`);
  await log.waitFor(/^torvane: this replay was made by another version of the game/, { seconds: 60 });
  await log.waitFor(/^attribution: start /, { seconds: 60 });
  await page.close();
});
