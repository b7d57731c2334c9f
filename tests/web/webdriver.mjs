// Debian's WebKitGTK under WebDriver: WebKitWebDriver drives MiniBrowser on
// an X display of its own (xvfb-run -a picks a free one), and
// selenium-webdriver, the standard client, talks to the driver. Every run has its own port, its own X authority file and its own
// home for the browser's data, all in the caller's scratch folder, so that
// runs side by side do not meet; stop() ends the driver, the browser and
// Xvfb, and a run that ends otherwise kills them on its way out.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { Builder } from 'selenium-webdriver';

export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const delay = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// A port no one listens on now (the driver takes it a moment later; should
// another process take it in between, the driver fails and start() tries
// another).
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

class WebDriverError extends Error {}

// The driver and its display, as one process group.
class Driver {
  #process;
  #exited;
  #log = [];
  base;

  constructor(child, port) {
    this.#process = child;
    this.base = `http://127.0.0.1:${port}`;
    this.#exited = new Promise((resolve) => child.on('exit', resolve));
    for (const stream of [child.stdout, child.stderr]) {
      stream.setEncoding('utf8');
      stream.on('data', (text) => this.#log.push(text));
    }
  }

  get log() {
    return this.#log.join('');
  }

  get alive() {
    return this.#process.exitCode === null && this.#process.signalCode === null;
  }

  // A command and its answer; a browser that does not answer in limit ms
  // fails it (a script has 120 s, a wait in the page 60 s of them).
  async call(method, route, body, limit = 150000) {
    const response = await fetch(this.base + route, {
      method,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(limit),
    });
    const reply = await response.json();
    if (!response.ok || reply.value?.error) {
      throw new WebDriverError(`${method} ${route}: ${reply.value?.error}: ${reply.value?.message}`);
    }
    return reply.value;
  }

  // Signals every process of the group: xvfb-run, Xvfb, the driver, the
  // browser and WebKit's processes.
  signal(name) {
    try {
      process.kill(-this.#process.pid, name);
    } catch {
      // Already gone.
    }
  }

  groupAlive() {
    try {
      process.kill(-this.#process.pid, 0);
      return true;
    } catch {
      return false;
    }
  }

  // Xvfb removes its lock file when it is asked to end; SIGKILL is for a
  // group that will not.
  async stop() {
    this.signal('SIGTERM');
    await this.#exited;
    for (let waited = 0; this.groupAlive() && waited < 10000; waited += 50) await delay(50);
    if (this.groupAlive()) this.signal('SIGKILL');
    this.forget?.();
  }
}

async function launchDriver(scratch, env) {
  const port = await freePort();
  const home = fs.mkdtempSync(path.join(scratch, 'webkit-'));
  const child = spawn('xvfb-run', ['-a', '-f', path.join(home, 'Xauthority'),
    '-s', '-screen 0 1280x1024x24', 'WebKitWebDriver', `--port=${port}`], {
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
    // The browser keeps its data and caches in this run's own folder.
    env: {
      ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'),
      XDG_CACHE_HOME: path.join(home, 'cache'), XDG_DATA_HOME: path.join(home, 'data'),
      XDG_RUNTIME_DIR: home, TMPDIR: home, NO_AT_BRIDGE: '1', ...env,
    },
  });
  const driver = new Driver(child, port);
  // On the way out there is no waiting: asked to end, Xvfb still removes
  // its lock file.
  const kill = () => driver.signal('SIGTERM');
  process.on('exit', kill);
  driver.forget = () => process.off('exit', kill);
  // Until the driver answers, or the limit.
  for (let waited = 0; waited < 60000 && driver.alive; waited += 100) {
    try {
      const status = await driver.call('GET', '/status');
      if (status.ready) return driver;
    } catch {
      // Not listening yet.
    }
    await delay(100);
  }
  await driver.stop();
  throw new Error(`WebKitWebDriver did not start on port ${port}: ${driver.log}`);
}

// A session of MiniBrowser in automation mode, on a fresh display; args are
// more of MiniBrowser's options (its WebKitSettings among them), env more
// of its environment (LANGUAGE, the languages it asks pages in). quit()
// closes the browser, then ends the driver and the display.
export async function startWebKit(scratch, args = [], env = {}) {
  let driver;
  for (let attempt = 1; ; ++attempt) {
    try {
      driver = await launchDriver(scratch, env);
      break;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
  try {
    const session = await new Builder().usingServer(driver.base).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', ...args] },
    }).build();
    await session.manage().setTimeouts({ script: 120000, pageLoad: 120000, implicit: 0 });
    const quit = session.quit.bind(session);
    session.quit = async () => {
      try {
        if (driver.alive) await Promise.race([quit(), delay(20000)]);
      } catch {
        // The driver or the browser has gone already.
      } finally {
        await driver.stop();
      }
    };
    return session;
  } catch (error) {
    await driver.stop();
    throw error;
  }
}
