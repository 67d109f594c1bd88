// SPDX-License-Identifier: GPL-3.0-or-later
// A tiny static server for the page's tests and the benchmark: one folder, on 127.0.0.1 only, each file with
// its own MIME type (the .wasm as application/wasm, which streaming compilation needs), nothing stale.
// As a program: node server.mjs FOLDER [PORT] prints "http://127.0.0.1:PORT/" once it listens.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const kMimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.wav': 'audio/wav',
  '.txt': 'text/plain; charset=utf-8',
};

// Resolves a request path inside root, or null when it would leave it.
function fileFor(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

// Starts serving root; resolves to { url, port, close(), requests } once listening. requests lists every
// path asked for, so a test can see what the page fetched. head, when given, is called for each HTML page
// served and its text put first in the page's <head> (the init scripts of a WebDriver classic test).
export function serve(root, port = 0, { head } = {}) {
  const folder = path.resolve(root);
  const requests = [];
  const server = createServer(async (request, response) => {
    requests.push(request.url);
    let file = fileFor(folder, request.url);
    try {
      if (file && (await stat(file)).isDirectory()) file = path.join(file, 'index.html');
      if (!file) throw new Error('outside');
      // Asked again every time, answered "not modified" when it is not: a page loaded many times in one
      // browser keeps its compiled WebAssembly, and never sees a stale file.
      const modified = (await stat(file)).mtime;
      modified.setMilliseconds(0);
      const since = Date.parse(request.headers['if-modified-since'] ?? '');
      const type = kMimeTypes[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
      const inject = head && path.extname(file).toLowerCase() === '.html';
      if (!inject && !Number.isNaN(since) && modified.getTime() <= since) {
        response.writeHead(304, { 'Cache-Control': 'no-cache', 'Last-Modified': modified.toUTCString() });
        response.end();
        return;
      }
      let body = await readFile(file);
      if (inject) body = Buffer.from(String(body).replace(/<head[^>]*>/i, (tag) => `${tag}\n${head()}\n`));
      response.writeHead(200, {
        'Content-Type': type,
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        'Last-Modified': modified.toUTCString(),
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const actual = server.address().port;
      resolve({
        url: `http://127.0.0.1:${actual}/`,
        port: actual,
        requests,
        close: () =>
          new Promise((done) => {
            server.closeAllConnections?.();
            server.close(() => done());
          }),
      });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node server.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const { url } = await serve(root, Number(port ?? 0));
  console.log(url);
  for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
}
