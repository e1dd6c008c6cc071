// Makes the page's folder from the browser build: what a static host serves, and nothing else.
//   node tools/web/pack.mjs --build DIR --content DIR --page DIR --out DIR [--check COMMAND...]
// --build holds emscripten's torvane.js and torvane.wasm, --content the game's content, --page the page's
// sources (index.html, sw.js, manifest.webmanifest, icons/), --out the folder made (replaced whole). The
// arguments after --check are a program that checks media files (torvane-mediacheck on node): it gets the
// packed content folder and the late files, and a broken file fails the build as it would fail the game.
//
// The first download is the program and the content the first screen needs, in one pack: every scene,
// template, clip and data file, the UI's font cut down to the letters the content uses, the images, and the
// models of the first screen (the authored selections and the first level's fighters, weapons and arena).
// Everything else (the sounds, the other models) is a late file: fetched after the first frame, or sooner
// when the game asks for it. Every file but index.html, sw.js and the manifest has its content's hash in its
// name, and each has a brotli and a gzip copy beside it when those are smaller.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, extname, join, relative, resolve } from 'node:path';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';

// The content files that stay at home: the generators and the fonts the page does not draw with.
const kLeftOut = /(^|\/)(tools|__pycache__)\/|\.py$|^fonts\/DejaVuSans\.ttf$|^fonts\/LICENSE/;
const kUiFont = 'fonts/DejaVuSans-Bold.ttf';
const kMedia = /\.(glb|wav|ogg)$/;
const kLateList = 'late-files.txt';  // platform/content/LateContent.h reads it

function parseArgs(argv) {
  const options = { check: [] };
  for (let i = 0; i < argv.length; ++i) {
    const key = argv[i].replace(/^--/, '');
    if (key === 'check') { options.check = argv.slice(i + 1); break; }
    if (!['build', 'content', 'page', 'out'].includes(key) || i + 1 >= argv.length) {
      console.error('usage: node tools/web/pack.mjs --build DIR --content DIR --page DIR --out DIR [--check COMMAND...]');
      process.exit(2);
    }
    options[key] = resolve(argv[++i]);
  }
  for (const key of ['build', 'content', 'page', 'out'])
    if (!options[key]) { console.error(`pack: --${key} is missing`); process.exit(2); }
  return options;
}

function filesUnder(root, dir = root) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    return e.isDirectory() ? filesUnder(root, path) : [relative(root, path).split('\\').join('/')];
  });
}

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);

// Every string of a JSON value.
function* strings(value) {
  if (typeof value === 'string') yield value;
  else if (Array.isArray(value)) for (const v of value) yield* strings(v);
  else if (value && typeof value === 'object') for (const v of Object.values(value)) yield* strings(v);
}

// The models the first screen shows: what the scenes name, through the templates they place, and what the
// authored selections and the first level bring in. The data asset names every template of the game, so it is
// read for those choices only. Sounds are never on the first screen: a phone plays none before a touch.
function firstScreenModels(content, names) {
  const json = (path) => JSON.parse(readFileSync(join(content, path), 'utf8'));
  const media = new Set();
  const seen = new Set();
  const visit = (path) => {
    if (seen.has(path) || !names.has(path) || path === 'resources.json') return;
    seen.add(path);
    for (const s of strings(json(path))) {
      if (s.endsWith('.json')) visit(s);
      else if (s.endsWith('.glb') && names.has(s)) media.add(s);
    }
  };
  for (const scene of json('build.json').scenes) visit(scene);
  const r = json('resources.json');
  const pick = (list, i) => (Array.isArray(list) && list[i] && list[i].objectTemplate) || null;
  const level = (r.levels || [])[r.selectedLevel || 0] || {};
  const templates = [pick(r.skins, r.selectedSkin || 0), pick(r.weapons, r.selectedWeapon || 0), level.objectTemplate];
  const range = (list, [from, to] = [0, 0]) => { for (let i = from; i < to; ++i) templates.push(pick(list, i)); };
  range(r.agents, level.agentsIndexRange);
  range(r.weapons, level.weaponIndexRange);
  for (const t of templates) if (t) visit(t);
  return media;
}

// Every character the renderer draws from the font (src/platform/render/FontFile.cpp, FontCharset): the program
// composes texts of its own from them (an upgrade's "100 \u2192 150"), which no content file holds.
const kRendererCharacters = [[0x20, 0x7e], [0xa0, 0xff], [0x2022], [0x2026], [0x2190, 0x2193], [0x2605], [0x2713],
                             [0x2715], [0x20ac], [0x2013, 0x2014], [0x2018, 0x2019], [0x201c, 0x201d], [0x25b2],
                             [0x25b6], [0x25bc], [0x25c0]];

// The characters the content can show: every string of its JSON files, and every one the renderer draws.
function textCharacters(content, names) {
  const chars = new Set();
  for (const [first, last = first] of kRendererCharacters)
    for (let c = first; c <= last; ++c) chars.add(String.fromCharCode(c));
  for (const name of names) {
    if (!name.endsWith('.json')) continue;
    for (const s of strings(JSON.parse(readFileSync(join(content, name), 'utf8')))) for (const c of s) chars.add(c);
  }
  return [...chars].filter((c) => c >= ' ').join('');
}

// The UI font cut down to those characters with fontTools, as TrueType with its hinting.
function subsetFont(file, characters, scratch) {
  const text = join(scratch, 'glyphs.txt');
  const out = join(scratch, 'font.ttf');
  writeFileSync(text, characters);
  // Debian's python3 (with python3-fonttools), not one a user's environment puts first.
  const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  execFileSync(python, ['-m', 'fontTools.subset', file, `--text-file=${text}`, `--output-file=${out}`,
                           '--layout-features=*', '--notdef-outline', '--name-IDs=*'], { stdio: ['ignore', 'inherit', 'inherit'] });
  return readFileSync(out);
}

// "TVPK", the index's length (u32 little-endian), the index (JSON: [[path, size], ...]), then the files.
function makePack(files) {
  const index = Buffer.from(JSON.stringify(files.map(([path, bytes]) => [path, bytes.length])));
  const head = Buffer.alloc(8);
  head.write('TVPK', 0, 'ascii');
  head.writeUInt32LE(index.length, 4);
  return Buffer.concat([head, index, ...files.map(([, bytes]) => bytes)]);
}

function main() {
  const o = parseArgs(process.argv.slice(2));
  const scratch = mkdtempSync(join(tmpdir(), 'torvane-pack-'));
  try {
    const names = new Set(filesUnder(o.content).filter((n) => !kLeftOut.test(n)));
    const first = firstScreenModels(o.content, names);
    const late = [...names].filter((n) => kMedia.test(n) && !first.has(n));
    // Sounds first (small, and wanted at the first touch), then the models, the music last.
    const rank = (n) => (/music/.test(n) ? 2 : /\.(wav|ogg)$/.test(n) ? 0 : 1);
    late.sort((a, b) => rank(a) - rank(b) || a.localeCompare(b));

    // The packed content folder: what the first pack holds, plus the late files beside it for the check.
    const packed = join(scratch, 'content');
    const packFiles = [];
    for (const name of [...names].sort()) {
      const bytes = name === kUiFont ? subsetFont(join(o.content, name), textCharacters(o.content, names), scratch)
                                     : readFileSync(join(o.content, name));
      mkdirSync(dirname(join(packed, name)), { recursive: true });
      writeFileSync(join(packed, name), bytes);
      if (!late.includes(name)) packFiles.push([name, bytes]);
    }
    packFiles.push([kLateList, Buffer.from(late.map((n) => n + '\n').join(''))]);
    if (o.check.length) {
      // The same check the game runs on a late file when it arrives; a broken one stops the build.
      const [program, ...args] = o.check;
      execFileSync(program, [...args, packed, ...late], { stdio: 'inherit' });
    }

    rmSync(o.out, { recursive: true, force: true });
    mkdirSync(o.out, { recursive: true });
    const served = [];  // [name, bytes]
    const hashed = (name, bytes, folder = '') => {
      const ext = extname(name);
      const out = `${folder}${basename(name, ext)}.${hashOf(bytes)}${ext}`;
      served.push([out, bytes]);
      return out;
    };
    const js = readFileSync(join(o.build, 'torvane.js'));
    const wasm = readFileSync(join(o.build, 'torvane.wasm'));
    const pack = makePack(packFiles);
    const build = {
      js: { url: hashed('torvane.js', js), size: js.length },
      wasm: { url: hashed('torvane.wasm', wasm), size: wasm.length },
      pack: { url: hashed('content.pack', pack), size: pack.length },
      late: late.map((n) => {
        const bytes = readFileSync(join(packed, n));
        return { path: n, url: hashed(basename(n), bytes, 'files/'), size: bytes.length };
      }),
    };
    const icons = filesUnder(join(o.page, 'icons')).map((n) => {
      const bytes = readFileSync(join(o.page, 'icons', n));
      served.push(['icons/' + n, bytes]);
      return 'icons/' + n;
    });
    build.version = hashOf(Buffer.from(JSON.stringify(build) + icons.join()));

    // The manifest, the worker and the page name the build's files; they keep their names, with validators.
    const manifest = readFileSync(join(o.page, 'manifest.webmanifest'));
    served.push(['manifest.webmanifest', manifest]);
    const cached = ['./', build.js.url, build.wasm.url, build.pack.url, ...build.late.map((l) => l.url), 'manifest.webmanifest', ...icons];
    const worker = readFileSync(join(o.page, 'sw.js'), 'utf8')
      .replace('__VERSION__', build.version)
      .replace('__FILES__', JSON.stringify(cached));
    served.push(['sw.js', Buffer.from(worker)]);
    const page = readFileSync(join(o.page, 'index.html'), 'utf8')
      .replace('__BUILD__', JSON.stringify(build))
      .replaceAll('__JS__', build.js.url);
    served.push(['index.html', Buffer.from(page)]);

    // Each file, and a brotli and a gzip copy of it where they are smaller (a host that knows them sends
    // one of them to a browser that accepts it; the page's own server does).
    const list = [];
    for (const [name, bytes] of served) {
      mkdirSync(dirname(join(o.out, name)), { recursive: true });
      writeFileSync(join(o.out, name), bytes);
      const entry = { name, size: bytes.length, etag: hashOf(bytes) };
      const br = brotliCompressSync(bytes, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_LGWIN]: 24,
                                                         [zlib.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
      const gz = gzipSync(bytes, { level: 9 });
      if (br.length < bytes.length * 0.95) writeFileSync(join(o.out, name + '.br'), br), (entry.br = br.length);
      if (gz.length < bytes.length * 0.95) writeFileSync(join(o.out, name + '.gz'), gz), (entry.gz = gz.length);
      list.push(entry);
    }
    // The served set, for tools/web/serve.mjs and the benchmark: nothing outside this list is served.
    writeFileSync(join(o.out, 'served.json'), JSON.stringify({ version: build.version, files: list }, null, 1) + '\n');
    const compressed = (e) => Math.min(e.size, e.br || Infinity, e.gz || Infinity);
    const firstBytes = list.filter((e) => ['index.html', build.js.url, build.wasm.url, build.pack.url].includes(e.name))
      .reduce((sum, e) => sum + compressed(e), 0);
    console.log(`pack: ${o.out}: first download ${(firstBytes / 1024).toFixed(0)} KiB compressed, ` +
                `${late.length} late files, ${list.length} files served`);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

main();
