// The page's server on a folder made here: only the listed regular files inside the folder go out, each as the
// copy the browser accepts, with validators that answer a repeat request with 304.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { startServer } from '../../tools/web/serve.mjs';

const work = mkdtempSync(join(tmpdir(), 'torvane-serve-'));
const site = join(work, 'site');
const page = Buffer.from('<!doctype html><title>Torvane</title>' + ' game'.repeat(200));
const wasm = Buffer.from('\0asm' + 'x'.repeat(4000));
let server;

before(async () => {
  mkdirSync(join(site, 'files'), { recursive: true });
  writeFileSync(join(site, 'index.html'), page);
  writeFileSync(join(site, 'index.html.br'), brotliCompressSync(page));
  writeFileSync(join(site, 'index.html.gz'), gzipSync(page));
  writeFileSync(join(site, 'torvane.0123456789abcdef.wasm'), wasm);
  writeFileSync(join(site, 'unlisted.txt'), 'not for the network\n');
  writeFileSync(join(work, 'secret.txt'), 'outside the folder\n');
  symlinkSync(join(work, 'secret.txt'), join(site, 'secret.txt'));  // listed, but a link out of the folder
  symlinkSync(work, join(site, 'outside'));                          // a folder that leads out of it
  writeFileSync(join(site, 'served.json'), JSON.stringify({
    version: 'test',
    files: [
      { name: 'index.html', size: page.length, etag: 'aaaa', br: 1, gz: 1 },
      { name: 'torvane.0123456789abcdef.wasm', size: wasm.length, etag: 'bbbb' },
      { name: 'secret.txt', size: 19, etag: 'cccc' },
      { name: 'outside/secret.txt', size: 19, etag: 'dddd' },
    ],
  }));
  server = await startServer({ root: site, port: 0 });
});
after(async () => {
  if (server) await new Promise((done) => server.close(done));
  rmSync(work, { recursive: true, force: true });
});

function get(path, headers = {}, method = 'GET') {
  return new Promise((done, fail) => {
    const r = request({ host: '127.0.0.1', port: server.address().port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    r.on('error', fail);
    r.end();
  });
}

test('each browser gets the copy it accepts, and a repeat request with the validator gets 304', async () => {
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', decode: gunzipSync },
    { accept: 'br;q=0, gzip;q=1', encoding: 'gzip', decode: gunzipSync },
    { accept: '', encoding: undefined, decode: (b) => b },
  ];
  const etags = new Set();
  for (const c of cases) {
    const r = await get('/', { 'Accept-Encoding': c.accept });
    assert.equal(r.status, 200, c.accept);
    assert.equal(r.headers['content-encoding'], c.encoding, c.accept);
    assert.deepEqual(c.decode(r.body), page, c.accept);
    assert.equal(r.headers['cache-control'], 'no-cache', 'the page is asked after on every visit');
    assert.match(r.headers.vary, /Accept-Encoding/);
    etags.add(r.headers.etag);
    const again = await get('/index.html', { 'Accept-Encoding': c.accept, 'If-None-Match': r.headers.etag });
    assert.equal(again.status, 304, c.accept);
    assert.equal(again.body.length, 0);
  }
  assert.equal(etags.size, 3, 'each copy has a validator of its own');

  const hashed = await get('/torvane.0123456789abcdef.wasm', { 'Accept-Encoding': 'br' });
  assert.equal(hashed.status, 200);
  assert.equal(hashed.headers['content-type'], 'application/wasm');
  assert.equal(hashed.headers['content-encoding'], undefined, 'no copy made: the file as it is');
  assert.match(hashed.headers['cache-control'], /max-age=31536000, immutable/);
  assert.equal((await get('/index.html', {}, 'HEAD')).body.length, 0);
});

test('nothing unlisted, no link leading out of the folder and no other method is served', async () => {
  for (const path of ['/unlisted.txt', '/secret.txt', '/outside/secret.txt', '/served.json', '/../secret.txt', '/%2e%2e/secret.txt', '/files/']) {
    const r = await get(path);
    assert.equal(r.status, 404, path);
    assert.doesNotMatch(r.body.toString(), /outside the folder/, path);
  }
  assert.equal((await get('/', {}, 'POST')).status, 405);
});
