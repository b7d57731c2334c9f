// The hosted page's folder as a static web server hands it out: from a
// sub-path (/tools/bias/) of a small server on 127.0.0.1 (a secure context,
// as HTTPS is), its text gzip-compressed for a client that accepts it, as
// hosts serve it. The folder's URL gives its index.html; everything else is
// 404. It records every path asked for.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

export const SUB_PATH = '/tools/bias/';
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};
const COMPRESSED = new Set(['.html', '.js', '.webmanifest', '.svg']);

export function serve(folder) {
  const served = [];
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    served.push(pathname);
    const name = pathname === SUB_PATH ? 'index.html' : pathname.slice(SUB_PATH.length);
    const file = path.join(folder, name);
    if (!pathname.startsWith(SUB_PATH) || name.includes('/') || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const type = path.extname(name);
    const headers = { 'Content-Type': TYPES[type] ?? 'application/octet-stream' };
    let body = fs.readFileSync(file);
    if (COMPRESSED.has(type)) {
      headers.Vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        headers['Content-Encoding'] = 'gzip';
        body = zlib.gzipSync(body, { level: 6 });
      }
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}${SUB_PATH}`;
      const stop = () => new Promise((done) => {
        server.closeAllConnections();
        server.close(done);
      });
      resolve({ url, served, stop });
    });
  });
}
