// A folder as Debian's own nginx (nginx-light) hands it out, with the
// package's MIME types and everything else as nginx does by default: each
// file's Last-Modified its time stamp, its ETag its time stamp and size, and
// 304 to a request that has it (If-None-Match, If-Modified-Since). Text is
// gzip-compressed, as hosts set it up. The server is on 127.0.0.1 under
// SUB_PATH, on a port of its own, with its configuration, logs, process id
// and temporary files in a folder of its own; it runs as the current user
// (as root, its worker stays root too: nginx's default would be nobody,
// who may not read the test's scratch folder).
//
// serveWithNginx(folder) starts it; serve(folder) puts another folder in
// the first one's place (a link that nginx follows on every request),
// answered() lists the status and path of each request so far, and stop()
// ends nginx by its process id and waits for it to go.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { WAIT, scratch } from './harness.mjs';
import { SUB_PATH } from './static-host.mjs';

const NGINX = '/usr/sbin/nginx';

// A port no one listens on now.
const freePort = () => new Promise((resolve, reject) => {
  const probe = net.createServer();
  probe.on('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

function configuration(home, port) {
  const at = (name) => path.join(home, name);
  return `${process.getuid() === 0 ? 'user root;\n' : ''}worker_processes 1;
pid ${at('nginx.pid')};
error_log ${at('error.log')} warn;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  log_format requests '$status $request_uri';
  access_log ${at('access.log')} requests;
  client_body_temp_path ${at('body')};
  proxy_temp_path ${at('proxy')};
  fastcgi_temp_path ${at('fastcgi')};
  uwsgi_temp_path ${at('uwsgi')};
  scgi_temp_path ${at('scgi')};
  gzip on;
  gzip_vary on;
  gzip_types text/javascript application/javascript application/manifest+json image/svg+xml;
  server {
    listen 127.0.0.1:${port};
    location ${SUB_PATH} {
      alias ${at('site')}/;
    }
  }
}
`;
}

async function answering(url, child, log) {
  const deadline = Date.now() + WAIT.timeout;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`nginx ended (${child.exitCode}): ${log()}`);
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) throw new Error(`nginx did not answer ${url} within ${WAIT.timeout / 1000} s: ${log()}`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

export async function serveWithNginx(folder) {
  if (!fs.existsSync(NGINX)) throw new Error(`no ${NGINX}: Debian's nginx-light, which ./run-tests installs`);
  const home = fs.mkdtempSync(path.join(scratch, 'nginx-'));
  const site = path.join(home, 'site');
  fs.symlinkSync(folder, site);
  const port = await freePort();
  const conf = path.join(home, 'nginx.conf');
  fs.writeFileSync(conf, configuration(home, port));
  let output = '';
  // In the foreground (daemon off): the process started is nginx's master,
  // which takes its worker along when it ends.
  const child = spawn(NGINX, ['-p', home, '-c', conf, '-e', path.join(home, 'error.log'), '-g', 'daemon off;'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.on('data', (data) => { output += data; });
  child.stderr.on('data', (data) => { output += data; });
  const ended = new Promise((resolve) => { child.on('exit', resolve); });
  const log = () => {
    const errors = path.join(home, 'error.log');
    return `${output}${fs.existsSync(errors) ? fs.readFileSync(errors, 'utf8') : ''}`.trim();
  };
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      process.kill(child.pid, 'SIGTERM');
      await ended;
    }
  };
  // A test that ends on its own still takes nginx along (its master ends
  // its worker on SIGTERM).
  process.on('exit', () => {
    if (child.exitCode === null && child.signalCode === null) process.kill(child.pid, 'SIGTERM');
  });
  const origin = `http://127.0.0.1:${port}`;
  try {
    await answering(origin + SUB_PATH, child, log);
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    origin,
    url: origin + SUB_PATH,
    serve(other) {
      const link = path.join(home, 'site-next');
      fs.symlinkSync(other, link);
      fs.renameSync(link, site);
    },
    log,
    // Each request's status and path, as nginx logged them.
    answered: () => fs.readFileSync(path.join(home, 'access.log'), 'utf8').trim().split('\n'),
    stop,
  };
}
