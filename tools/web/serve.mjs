// Serves the browser build's page (build/web) over HTTP: ./play --web runs it, and the web tests and the
// benchmark start it on 127.0.0.1 themselves.
//   node tools/web/serve.mjs [--root DIR] [--host ADDRESS] [--port N]
// Only the page's own files at the top of the folder are served (index.html and torvane.*), never the build
// tree beneath them, so a phone on the same network sees the game and nothing else.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};
const kServed = /^(index\.html|torvane\.(js|wasm|data))$/;

// Starts serving `root`; resolves to the listening server once it accepts connections.
export function startServer({ root, host = '127.0.0.1', port = 8080, log = false }) {
  const server = createServer(async (request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://page/').pathname.slice(1)) || 'index.html';
    } catch {
      name = '';
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    if (!kServed.test(name) || basename(name) !== name) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    try {
      const body = await readFile(join(root, name));
      const type = kTypes[name.slice(name.lastIndexOf('.'))];
      // The page always loads the build it was served with: nothing is cached across rebuilds.
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-cache' });
      response.end(request.method === 'HEAD' ? undefined : body);
      if (log) console.error(`${request.method} /${name} 200`);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not built: ' + name + '\n');
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolvePromise(server));
  });
}

function usage(problem) {
  if (problem) console.error(`serve: ${problem}`);
  console.error('usage: node tools/web/serve.mjs [--root DIR] [--host ADDRESS] [--port N]');
  process.exit(2);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = { root: resolve(fileURLToPath(import.meta.url), '../../../build/web'), host: '127.0.0.1', port: 8080, log: true };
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
      console.error(`serve: cannot listen on ${options.host}:${options.port}: ${error.message}`);
      process.exit(1);
    });
}
