// Serves the page's folder (build/web/site, made by tools/web/pack.mjs) over HTTP as a real host would:
// ./play --web runs it, and the web tests and the benchmark start it on 127.0.0.1 themselves.
//   node tools/web/serve.mjs [--root DIR] [--host ADDRESS] [--port N]
// Only the files the folder's served.json lists are served, and only while each is a regular file inside the
// folder (a symbolic link, even one of those names, is refused with 404), so a phone on the same network
// sees the game and nothing else. A file goes out as its brotli or gzip copy when the browser accepts one,
// with a strong validator (its content's hash); a file with a hash in its name is cached for a year, the
// others (index.html, the worker, the manifest, the icons) are asked after on every visit and answered with
// 304 when they have not changed.
import { createServer } from 'node:http';
import { lstat, readFile, realpath } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { networkInterfaces } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.pack': 'application/octet-stream',
  '.glb': 'model/gltf-binary',
  '.wav': 'audio/wav',
  '.ogg': 'audio/ogg',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const kHashedName = /\.[0-9a-f]{16}\.[a-z]+$/;

// What the browser accepts, best first: brotli, then gzip, then the file as it is.
function encodingsFor(header = '') {
  const accepted = new Map();
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    accepted.set(name, q ? Number(q.slice(2)) : 1);
  }
  const ok = (name) => (accepted.get(name) ?? accepted.get('*') ?? 0) > 0;
  return [...(ok('br') ? ['br'] : []), ...(ok('gzip') ? ['gzip'] : [])];
}

// A file of the list, read only when it is a regular file whose real path lies inside the root.
async function readInside(root, name) {
  const file = join(root, name);
  const stat = await lstat(file);
  if (!stat.isFile()) return null;  // a symbolic link, a folder, a device
  const real = await realpath(file);
  if (!real.startsWith(root + sep)) return null;  // a folder on the way links elsewhere
  return readFile(real);
}

// Starts serving `root`; resolves to the listening server once it accepts connections. server.stats counts
// the requests and the bytes of the bodies sent (for the tests and the benchmark).
export async function startServer({ root, host = '127.0.0.1', port = 8080, log = false }) {
  root = await realpath(resolve(root));
  let listed;
  try {
    listed = JSON.parse(readFileSync(join(root, 'served.json'), 'utf8'));
  } catch (error) {
    throw new Error(`${root} has no served.json (${error.code || error.message}): build the web preset first`);
  }
  const files = new Map(listed.files.map((f) => [f.name, f]));
  const stats = { requests: 0, bytes: 0, byName: new Map() };
  const server = createServer(async (request, response) => {
    const send = (status, headers, body) => {
      response.writeHead(status, headers);
      const length = body && request.method !== 'HEAD' ? body.length : 0;
      stats.bytes += length;
      response.end(request.method === 'HEAD' ? undefined : body);
      if (log) console.error(`${request.method} ${request.url} ${status} ${length}`);
    };
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://page/').pathname.slice(1)) || 'index.html';
    } catch {
      name = '';
    }
    ++stats.requests;
    stats.byName.set(name, (stats.byName.get(name) || 0) + 1);
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      send(405, { Allow: 'GET, HEAD' });
      return;
    }
    const entry = files.get(name);
    const notFound = () => send(404, { 'Content-Type': 'text/plain; charset=utf-8' }, Buffer.from('not found\n'));
    if (!entry) return notFound();
    // The smallest copy the browser accepts; each copy has its own validator.
    let encoding = null;
    for (const e of encodingsFor(request.headers['accept-encoding']))
      if (entry[e === 'br' ? 'br' : 'gz']) { encoding = e; break; }
    const etag = `"${entry.etag}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': kTypes[extname(name)] || 'application/octet-stream',
      'Cache-Control': kHashedName.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ETag: etag,
      Vary: 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    const matches = (request.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
    if (matches.includes(etag)) return send(304, headers);
    let body;
    try {
      body = await readInside(root, encoding ? `${name}.${encoding === 'br' ? 'br' : 'gz'}` : name);
    } catch {
      body = null;
    }
    if (!body) return notFound();
    headers['Content-Length'] = body.length;
    send(200, headers, body);
  });
  server.stats = stats;
  await new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolvePromise);
  });
  return server;
}

function usage(problem) {
  if (problem) console.error(`serve: ${problem}`);
  console.error('usage: node tools/web/serve.mjs [--root DIR] [--host ADDRESS] [--port N]');
  process.exit(2);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = { root: resolve(fileURLToPath(import.meta.url), '../../../build/web/site'), host: '127.0.0.1', port: 8080, log: true };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; ++i) {
    const value = () => (i + 1 < argv.length ? argv[++i] : usage(`${argv[i]} needs a value`));
    if (argv[i] === '--root') options.root = resolve(value());
    else if (argv[i] === '--host') options.host = value();
    else if (argv[i] === '--port') {
      options.port = Number(value());
      if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) usage('--port needs 0 to 65535');
    } else if (argv[i] === '--help' || argv[i] === '-h') usage();
    else usage(`unknown option '${argv[i]}'`);
  }
  startServer(options).then(
    (server) => {
      const { port } = server.address();
      const shown = options.host.includes(':') ? `[${options.host}]` : options.host;
      console.log(`Torvane is served on http://${shown}:${port}/  (Ctrl-C stops it)`);
      // Listening on every address: name the ones a phone on the same network can open.
      if (options.host === '0.0.0.0' || options.host === '::') {
        for (const addresses of Object.values(networkInterfaces()))
          for (const a of addresses || [])
            if (!a.internal && a.family === 'IPv4') console.log(`  on this network: http://${a.address}:${port}/`);
      }
    },
    (error) => {
      console.error(`serve: cannot serve ${options.root} on ${options.host}:${options.port}: ${error.message}`);
      process.exit(1);
    });
}
