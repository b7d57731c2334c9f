// Folders as a static web server hands them out: the tests' one server, on
// 127.0.0.1 (a secure context, as HTTPS is), its text gzip-compressed for a
// client that accepts it, as hosts serve it. Each folder is under a path
// prefix, the hosted page's under a sub-path (SUB_PATH); a folder's URL
// gives its index.html, and everything else is 404.
//
// serveFolders(folders, caching): folders maps each prefix to its folder,
// and may be changed while the server runs (a new build put in place). What
// was asked for is in requests. stop() takes the server away: the network
// is off for pages of its origin. With caching (headers, perhaps none) it
// answers as a static host does: every file as last changed at the
// server's changed (a date that may be changed too), with those headers,
// and 304 to a request that has it already (If-Modified-Since).
// serveFolder(folder, prefix, caching) is one folder, with its url.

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

// Each file compressed once, as a host keeps its compressed copies (nginx's
// gzip_static, a CDN's cache): the server's own work then takes nothing of
// the machine from the browser it serves, which the page's timings measure.
// A copy serves only the very bytes it was made from: the next release put
// in place may keep each file's name, time stamp and size.
const compressedCopies = new Map();
function compressed(file, body) {
  const copy = compressedCopies.get(file);
  if (copy?.body.equals(body)) return copy.gzipped;
  const gzipped = zlib.gzipSync(body, { level: 6 });
  compressedCopies.set(file, { body, gzipped });
  return gzipped;
}

export async function serveFolders(folders, caching = null) {
  const requests = [];
  const served = { folders, requests, changed: new Date(Date.now() - 30 * 86400000) };
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://host');
    requests.push(pathname);
    const prefix = Object.keys(folders).find((p) => pathname.startsWith(p));
    const name = pathname === prefix ? 'index.html' : pathname.slice(prefix?.length);
    const file = prefix && path.join(folders[prefix], name);
    if (!prefix || name.includes('/') || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const headers = {};
    if (caching) {
      const changed = Math.floor(served.changed.getTime() / 1000) * 1000;
      Object.assign(headers, { 'last-modified': new Date(changed).toUTCString() }, caching);
      if (Date.parse(request.headers['if-modified-since'] ?? '') >= changed) {
        response.writeHead(304, headers).end();
        return;
      }
    }
    const type = path.extname(file);
    headers['content-type'] = TYPES[type] ?? 'application/octet-stream';
    let body = fs.readFileSync(file);
    if (COMPRESSED.has(type)) {
      headers.vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        headers['content-encoding'] = 'gzip';
        body = compressed(file, body);
      }
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  await new Promise((resolve) => { server.listen(0, '127.0.0.1', resolve); });
  return Object.assign(served, {
    origin: `http://127.0.0.1:${server.address().port}`,
    stop: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  });
}

export async function serveFolder(folder, prefix = SUB_PATH, caching = null) {
  const served = await serveFolders({ [prefix]: folder }, caching);
  return Object.assign(served, { url: served.origin + prefix });
}
