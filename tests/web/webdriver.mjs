// A plain W3C WebDriver client for Debian's WebKitGTK: WebKitWebDriver
// drives MiniBrowser on an X display of its own (xvfb-run -a picks a free
// one). Every run has its own port, its own X authority file and its own
// home for the browser's data, all in the caller's scratch folder, so that
// runs side by side do not meet; stop() ends the driver, the browser and
// Xvfb, and a run that ends otherwise kills them on its way out.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
export const KEY = {
  BACKSPACE: '\uE003', ENTER: '\uE007', CONTROL: '\uE009', ESCAPE: '\uE00C', ARROW_DOWN: '\uE015',
};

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

async function launchDriver(scratch) {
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
      XDG_RUNTIME_DIR: home, TMPDIR: home, NO_AT_BRIDGE: '1',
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
// more of MiniBrowser's options (its WebKitSettings among them).
export async function startWebKit(scratch, args = []) {
  let driver;
  for (let attempt = 1; ; ++attempt) {
    try {
      driver = await launchDriver(scratch);
      break;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
  try {
    const { sessionId, capabilities } = await driver.call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', ...args] },
        },
      },
    });
    const session = new Session(driver, sessionId, capabilities);
    await session.call('POST', '/timeouts', { script: 120000, pageLoad: 120000, implicit: 0 });
    return session;
  } catch (error) {
    await driver.stop();
    throw error;
  }
}

export class Session {
  #driver;
  #route;
  capabilities;

  constructor(driver, id, capabilities) {
    this.#driver = driver;
    this.#route = `/session/${id}`;
    this.capabilities = capabilities;
  }

  call(method, route, body, limit) {
    return this.#driver.call(method, this.#route + route, body, limit);
  }

  navigate(url) {
    return this.call('POST', '/url', { url });
  }

  // Runs fn(...args) in the page; its result back. A promise is awaited.
  execute(fn, ...args) {
    return this.call('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1)))
          .then((value) => done({ value }), (error) => done({ thrown: String(error) }));`,
      args,
    }).then((reply) => {
      if (reply && 'thrown' in reply) throw new Error(`in the page: ${reply.thrown}`);
      return reply?.value ?? null;
    });
  }

  // Until fn(...args) in the page is true, checked at every frame, or the
  // limit; the test fails with what on the limit.
  async waitFor(what, fn, ...args) {
    const met = await this.execute(`(limit, ...args) => new Promise((resolve) => {
      const condition = ${fn};
      const start = performance.now();
      const check = () => {
        if (condition(...args)) resolve(true);
        else if (performance.now() - start > limit) resolve(false);
        else setTimeout(check, 10);
      };
      check();
    })`, 60000, ...args);
    if (!met) throw new Error(`waited 60 s for ${what}`);
  }

  async element(selector) {
    const found = await this.call('POST', '/element', { using: 'css selector', value: selector });
    return found[ELEMENT];
  }

  async click(selector) {
    const id = await this.element(selector);
    await this.call('POST', `/element/${id}/click`, {});
  }

  // Keys pressed one after another, as a user types them, to whatever has
  // the focus. A key is a character or one of KEY; [KEY.CONTROL, 'd'] is a
  // chord.
  async press(...keys) {
    const actions = [];
    for (const key of keys) {
      if (Array.isArray(key)) {
        for (const k of key) actions.push({ type: 'keyDown', value: k });
        for (const k of [...key].reverse()) actions.push({ type: 'keyUp', value: k });
      } else {
        for (const k of key) actions.push({ type: 'keyDown', value: k }, { type: 'keyUp', value: k });
      }
    }
    if (actions.length === 0) return;
    await this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  // A click of the mouse at a point of the viewport.
  async clickAt(x, y) {
    await this.call('POST', '/actions', {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      }],
    });
  }

  async screenshot(file) {
    fs.writeFileSync(file, Buffer.from(await this.call('GET', '/screenshot'), 'base64'));
  }

  // Closes the browser, then ends the driver and the display.
  async quit() {
    try {
      if (this.#driver.alive) await this.call('DELETE', '', undefined, 20000);
    } catch {
      // The driver or the browser has gone already.
    } finally {
      await this.#driver.stop();
    }
  }
}
