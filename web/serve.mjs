// A small static file server for the web player: what `./run.sh --web` runs, and what the browser tests use.
//
// It serves one folder (the web build: index.html, the script, the WebAssembly and Data), and optionally more
// folders under URL prefixes (`--mount /fixture=tests/fixtures`), on 127.0.0.1 only. Every answer carries the
// two cross-origin-isolation headers (the page's audio ring lives in a SharedArrayBuffer, which browsers give only
// to isolated pages) and the MIME type the browser insists on for WebAssembly. Nothing but GET and HEAD; nothing
// outside the served folders (a path that climbs out is refused); files are read as they are at each request.
//
//   node web/serve.mjs [--port N] [--mount /prefix=DIR ...] DIR
// prints "serving DIR at http://127.0.0.1:PORT/ ..." once it listens (port 0, the default, takes a free port).

import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const mimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.mp3': 'audio/mpeg',
  '.txt': 'text/plain; charset=utf-8',
};

// The headers that make a page cross-origin isolated (SharedArrayBuffer, precise timers).
export const isolationHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
};

// The file under `mounts` that `urlPath` names, or null when it names none (or climbs out of its folder).
function resolve(mounts, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  for (const [prefix, folder] of mounts) {
    if (!decoded.startsWith(prefix)) continue;
    const rest = decoded.slice(prefix.length);
    const file = path.resolve(folder, '.' + path.posix.normalize('/' + rest));
    if (file !== folder && !file.startsWith(folder + path.sep)) return null;
    return file;
  }
  return null;
}

// Starts serving; resolves to { server, url } once it listens. `root` is served at /, `mounts` maps URL
// prefixes ("/fixture/") to folders.
export async function serve({ root, mounts = {}, port = 0, host = '127.0.0.1' }) {
  // Longer prefixes first, so that /fixture/ wins over /.
  const table = Object.entries(mounts)
    .map(([prefix, folder]) => [prefix.endsWith('/') ? prefix : prefix + '/', path.resolve(folder)])
    .concat([['/', path.resolve(root)]])
    .sort((a, b) => b[0].length - a[0].length);

  const server = createServer(async (request, response) => {
    const headers = { ...isolationHeaders, 'Cache-Control': 'no-cache' };
    const fail = (status, text) => {
      response.writeHead(status, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(text + '\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405, 'only GET and HEAD');
    const urlPath = new URL(request.url, 'http://localhost').pathname;
    let file = resolve(table, urlPath);
    if (!file) return fail(404, 'not found');
    try {
      let stat = await fs.stat(file);
      if (stat.isDirectory()) {
        file = path.join(file, 'index.html');
        stat = await fs.stat(file);
      }
      if (!stat.isFile()) return fail(404, 'not found');
      headers['Content-Type'] = mimeTypes[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
      headers['Content-Length'] = stat.size;
      response.writeHead(200, headers);
      if (request.method === 'HEAD') return response.end();
      createReadStream(file).on('error', () => response.destroy()).pipe(response);
    } catch {
      fail(404, 'not found');
    }
  });
  await new Promise((resolved, rejected) => {
    server.once('error', rejected);
    server.listen(port, host, resolved);
  });
  const { port: actual } = server.address();
  return { server, url: `http://${host}:${actual}/` };
}

function usage(message) {
  process.stderr.write(`serve: ${message}\nusage: node web/serve.mjs [--port N] [--mount /prefix=DIR ...] DIR\n`);
  process.exit(2);
}

async function main(argv) {
  let port = 0;
  let root = null;
  const mounts = {};
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--port') {
      port = Number(argv[++i]);
      if (!Number.isInteger(port) || port < 0 || port > 65535) usage(`bad port '${argv[i]}'`);
    } else if (a === '--mount') {
      const m = /^(\/[^=]*)=(.+)$/.exec(argv[++i] ?? '');
      if (!m) usage(`bad mount '${argv[i]}' (expected /prefix=DIR)`);
      mounts[m[1]] = m[2];
    } else if (a.startsWith('-')) {
      usage(`unknown option '${a}'`);
    } else if (root === null) {
      root = a;
    } else {
      usage(`one folder only ('${a}')`);
    }
  }
  if (root === null) usage('no folder given');
  for (const folder of [root, ...Object.values(mounts)]) {
    const stat = await fs.stat(folder).catch(() => null);
    if (!stat?.isDirectory()) usage(`'${folder}' is not a folder`);
  }
  try {
    const { url } = await serve({ root, mounts, port });
    process.stdout.write(`serving ${root} at ${url} (open it in a browser; Ctrl-C stops the server)\n`);
  } catch (error) {
    process.stderr.write(`serve: cannot listen on port ${port}: ${error.message}\n`);
    process.exit(1);
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) main(process.argv.slice(2));
