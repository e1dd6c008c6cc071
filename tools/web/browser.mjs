// Headless Chromium with a phone's screen, for the web tests and the benchmark: Debian's chromium driven by
// playwright-core, WebGL2 on the CPU (SwiftShader), the page served from 127.0.0.1.
import { chromium } from 'playwright-core';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from './serve.mjs';

export const kRepo = resolve(fileURLToPath(import.meta.url), '../../..');
export const kPhone = { width: 390, height: 844, deviceScaleFactor: 3 };
export const kOtherHost = 'torvane.test';

const kChromiumArgs = [
  '--headless=new',
  '--use-gl=angle',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required',
  '--no-sandbox',  // the suite runs as root in CI
  // A name for this machine that is not a loopback name, for the page's rules on pages served to others.
  `--host-resolver-rules=MAP ${kOtherHost} 127.0.0.1`,
];

export function chromiumPath() {
  for (const path of [process.env.TORVANE_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (path && existsSync(path)) return path;
  throw new Error('no chromium found: install Debian\'s chromium (tools/install-deps.sh web) or set TORVANE_CHROMIUM');
}

// Serves the page folder on 127.0.0.1 (a free port unless given) and starts the browser; close() ends both.
// The port is part of the page's origin, and so of the IndexedDB it sees: a later visit to the same saves
// passes the port of the first.
export async function openPhone({ root = process.env.TORVANE_WEB_ROOT || resolve(kRepo, 'build/web/site'), userDataDir, port = 0,
                                   args = [] } = {}) {
  const server = await startServer({ root, host: '127.0.0.1', port });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const contextOptions = { viewport: { width: kPhone.width, height: kPhone.height }, deviceScaleFactor: kPhone.deviceScaleFactor,
                           isMobile: true, hasTouch: true };
  // A persistent profile keeps IndexedDB across pages (a reload, a new tab) as a phone's browser does.
  const context = userDataDir
    ? await chromium.launchPersistentContext(userDataDir, { executablePath: chromiumPath(), args: [...kChromiumArgs, ...args], headless: true, ...contextOptions })
    : await (await chromium.launch({ executablePath: chromiumPath(), args: [...kChromiumArgs, ...args], headless: true })).newContext(contextOptions);
  return {
    url,
    server,
    port: server.address().port,
    context,
    // Another context of the same browser with nothing stored: a first visit (without a persistent profile).
    freshContext: () => context.browser().newContext(contextOptions),
    async close() {
      const browser = context.browser();
      await context.close();
      if (browser) await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

// Collects the page's console lines, in order, and lets a test wait for one.
export class ConsoleLines {
  constructor(page) {
    this.lines = [];
    this.waiters = [];
    page.on('console', (message) => {
      const text = message.text();
      this.lines.push(text);
      this.waiters = this.waiters.filter((w) => !(w.test(text) && (w.resolve(text), true)));
    });
    page.on('pageerror', (error) => this.lines.push(`pageerror: ${error.message}`));
  }
  count(test) { return this.lines.filter((line) => matches(test, line)).length; }
  // Resolves once `times` lines in all have matched (the first by default); rejects after `seconds`.
  waitFor(test, { seconds = 30, times = 1 } = {}) {
    if (this.count(test) >= times) return Promise.resolve();
    return new Promise((resolvePromise, reject) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no console line matching ${test} within ${seconds} s; the last lines:\n  ` + this.lines.slice(-15).join('\n  ')));
      }, seconds * 1000);
      const waiter = {
        test: (line) => matches(test, line) && this.count(test) >= times,
        resolve: (line) => { clearTimeout(timer); resolvePromise(line); },
      };
      this.waiters.push(waiter);
    });
  }
}

function matches(test, line) { return typeof test === 'string' ? line === test : test.test(line); }
