// One tab of a browser, the same for every engine: the browser checks are
// written once against it, and a thin adapter per driver carries them out,
// as web-platform-tests' executors do. Chromium and Firefox are Debian's,
// driven by puppeteer-core (harness.mjs launches them); WebKit is WebKitGTK's
// MiniBrowser over WebDriver (webdriver.mjs, selenium-webdriver's client).
//
//   const browser = await openBrowser('chromium' | 'firefox' | 'webkit', { scheme, profile, languages });
//   const tab = await browser.newTab();
//   await tab.goto(url); await tab.type('450'); await tab.press('Enter');
//
// A tab records the page's script errors, console errors and what the
// Content-Security-Policy refuses (problems()), and what the page asked for
// (requests()); where the driver sees them as the page loads, it says at
// once when its script is stopped (untilScriptStopped()). Keys are named as
// puppeteer names them: 'Enter', 'Escape', 'ArrowDown', 'Backspace', a
// chord as 'Control+d'. A tap, click or drag names its target (a selector,
// or a function run in the page that gives the point) and lands once the
// target stands still inside the viewport: tab.tap('#again'),
// tab.clickAt(() => ({ x, y })).
//
// A tab's close() leaves nothing in the page's storage for the next check:
// it waits for the emptying, and throws StorageNotEmptied should it not be
// done (the browser is then started anew). What an engine cannot do is said
// in CANNOT, and nowhere else.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Key, Origin } from 'selenium-webdriver';
import { WAIT, launch, openTab, scratch, stopsScript } from './harness.mjs';
import { startWebKit } from './webdriver.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// What a check may need that not every engine can do, and why not.
export const CANNOT = {
  chromium: {},
  firefox: {
    throttling: 'only Chromium slows its CPU (CDP Emulation.setCPUThrottlingRate)',
    'app manifest': 'only Chromium reports installability (CDP Page.getInstallabilityErrors)',
    'visual viewport': 'only Chromium scales the visual viewport (CDP Emulation.setPageScaleFactor)',
    commit: 'its driver types a text key by key, never as one committed word',
    'coarse pointer': 'its driver emulates no touch screen for CSS: (pointer: coarse) stays false',
  },
  webkit: {
    touch: 'the desktop WebKit has no touch events, and its driver no touch actions',
    'coarse pointer': 'the desktop WebKit has a fine pointer, and its driver emulates no touch screen',
    phone: "MiniBrowser's window does not go narrower than about 450 CSS px, nor emulates a phone",
    'key repeats': 'its driver sends no repeated key-downs (a held Enter)',
    throttling: 'only Chromium slows its CPU (CDP Emulation.setCPUThrottlingRate)',
    'app manifest': 'only Chromium reports installability (CDP Page.getInstallabilityErrors)',
    'visual viewport': 'only Chromium scales the visual viewport (CDP Emulation.setPageScaleFactor)',
    commit: 'its driver types a text key by key, never as one committed word',
    'browser restart': 'MiniBrowser in automation mode keeps a website\'s data in memory only, for one session',
    'language list': 'WebKitGTK asks pages in one language only, its locale\'s (LC_ALL)',
    'script before the page': 'WebDriver runs no script in a page before the page\'s own',
  },
};

// Why engine cannot run a check that needs these, or null.
export function cannot(engine, needs = []) {
  const reasons = needs.filter((need) => CANNOT[engine][need]).map((need) => CANNOT[engine][need]);
  return reasons.length > 0 ? reasons.join('; ') : null;
}

const waitFailed = (what) => (error) => {
  throw new Error(`waited ${WAIT.timeout / 1000} s for ${what}: ${error.message}`);
};

// Where a tap or a click lands, taken as a finger takes it: once the
// target has stood still, with the page's scroll and viewport, for a few
// frames in a row (the page scrolls to its cursor a frame after it
// writes; the viewport grows as the keyboard is put away) and lies inside
// the visual viewport. A target is a selector (its element's centre; with
// scroll, an element out of view is scrolled into it first, as a
// driver's click does) or a function run in the page with args that gives
// a point { x, y }, or { from, to } for a drag. The points, in CSS px of
// the viewport.
const STILL_FRAMES = 3;
async function standStill(tab, target, args = [], { scroll = false } = {}) {
  const locate = typeof target === 'string' ? `() => {
      const element = document.querySelector(${JSON.stringify(target)});
      if (!element) return null;
      const box = element.getBoundingClientRect();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2, box, element };
    }` : `${target}`;
  const seen = await tab.eval(`(limit, frames, scroll, ...args) => new Promise((resolve) => {
    const locate = ${locate};
    const start = performance.now();
    let last = null;
    let still = 0;
    const look = () => {
      const found = locate(...args);
      const points = found && ('from' in found ? [found.from, found.to] : [found]);
      const view = window.visualViewport ?? { offsetLeft: 0, offsetTop: 0, width: innerWidth, height: innerHeight };
      // An element's whole box, where it fits (to half a pixel); a point a
      // pixel clear of the edges (a driver rounds it).
      const within = (left, top, right, bottom, margin) => left >= view.offsetLeft + margin
        && top >= view.offsetTop + margin && right <= view.offsetLeft + view.width - margin
        && bottom <= view.offsetTop + view.height - margin;
      const box = found?.box;
      const fits = box && box.width < view.width - 2 && box.height < view.height - 2;
      const inside = points !== null && (fits ? within(box.left, box.top, box.right, box.bottom, -0.5)
        : points.every(({ x, y }) => within(x, y, x, y, 1)));
      if (scroll && found?.element && !inside) found.element.scrollIntoView({ block: 'center', inline: 'center' });
      const now = JSON.stringify([points?.map(({ x, y }) => [x, y]), view.offsetLeft, view.offsetTop,
        view.width, view.height, view.scale, scrollX, scrollY, innerWidth, innerHeight]);
      still = inside && now === last ? still + 1 : 0;
      last = now;
      if (still >= frames) resolve({ points: points.map(({ x, y }) => ({ x, y })) });
      else if (performance.now() - start > limit) resolve({ last: now, inside });
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  })`, WAIT.timeout, STILL_FRAMES, scroll, ...args);
  if (!seen?.points) {
    throw new Error(`waited ${WAIT.timeout / 1000} s for ${typeof target === 'string' ? target : 'the point'}`
      + ` to stand still inside the viewport: last seen [points, viewport, scroll, window] ${seen?.last}`
      + (seen?.inside ? '' : ', outside the viewport'));
  }
  return seen.points;
}

// puppeteer: Chromium and Firefox. A tab is a page of its own.
class PuppeteerTab {
  #page;
  #requests = [];

  constructor(page, requests) {
    this.#page = page;
    this.#requests = requests;
  }

  get page() {
    return this.#page;
  }

  goto(url) {
    return this.#page.goto(url);
  }

  // fn(...args) run in the page, a promise awaited; fn may be a function's
  // source.
  eval(fn, ...args) {
    if (typeof fn === 'string') return this.#page.evaluate(`(${fn})(...${JSON.stringify(args)})`);
    return this.#page.evaluate(fn, ...args);
  }

  waitFor(what, fn, ...args) {
    return this.#page.waitForFunction(fn, WAIT, ...args).catch(waitFailed(what));
  }

  // A mark of the problems reported so far; then, from the mark on, once one
  // that stops the page's script is reported, those (a promise; its wait
  // ended with end()).
  problemsMark() {
    return this.problems().length;
  }

  untilScriptStopped(mark) {
    let end;
    const stopped = new Promise((resolve) => {
      const look = () => {
        const found = this.problems().slice(mark).filter(stopsScript);
        if (found.length > 0) resolve(found);
      };
      this.#page.on('pageerror', look);
      this.#page.on('console', look);
      end = () => {
        this.#page.off('pageerror', look);
        this.#page.off('console', look);
        resolve([]);
      };
      look();
    });
    return { stopped, end };
  }

  type(text) {
    return this.#page.keyboard.type(text);
  }

  async press(...keys) {
    for (const key of keys) {
      const chord = key.split('+');
      const last = chord.pop();
      for (const modifier of chord) await this.#page.keyboard.down(modifier);
      // Chromium's headless shell copies and pastes only when told to.
      const command = chord.includes('Control') && { c: 'Copy', v: 'Paste' }[last];
      const commands = command ? [command] : undefined;
      await this.#page.keyboard.press(last.length === 1 ? `Key${last.toUpperCase()}` : last,
        commands && { commands });
      for (const modifier of chord.reverse()) await this.#page.keyboard.up(modifier);
    }
  }

  // fn run in every page the tab loads from now on, before the page's own
  // script.
  beforeLoad(fn) {
    return this.#page.evaluateOnNewDocument(fn);
  }

  // A key held down: a key-down, and each repeat another key-down.
  keyDown(key) {
    return this.#page.keyboard.down(key);
  }

  keyUp(key) {
    return this.#page.keyboard.up(key);
  }

  // A click, a tap or a drag: on its target once it stands still inside
  // the viewport (standStill); click(selector) brings the element into
  // view first.
  async click(selector) {
    const [{ x, y }] = await standStill(this, selector, [], { scroll: true });
    await this.#page.mouse.click(x, y);
  }

  async clickAt(target, ...args) {
    const [{ x, y }] = await standStill(this, target, args);
    await this.#page.mouse.click(x, y);
  }

  // The mouse pressed at one point, moved to another and let go, as a
  // user selects text: target gives { from, to }.
  async drag(target, ...args) {
    const [from, to] = await standStill(this, target, args);
    await this.#page.mouse.move(from.x, from.y);
    await this.#page.mouse.down();
    await this.#page.mouse.move(to.x, to.y, { steps: 5 });
    await this.#page.mouse.up();
  }

  async tap(target, ...args) {
    const [{ x, y }] = await standStill(this, target, args);
    await this.#page.touchscreen.tap(x, y);
  }

  // { width, height } and, for a phone, isMobile, hasTouch, deviceScaleFactor.
  viewport(size) {
    return this.#page.setViewport(size);
  }

  // Text put in at once, as a phone's keyboard commits a word.
  commit(text) {
    return this.#page.keyboard.sendCharacter(text);
  }

  screenshot(file) {
    return this.#page.screenshot({ path: file });
  }

  async throttle(rate) {
    this.cdp ??= await this.#page.createCDPSession();
    await this.cdp.send('Emulation.setCPUThrottlingRate', { rate });
  }

  async pageScale(factor) {
    this.cdp ??= await this.#page.createCDPSession();
    await this.cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: factor });
  }

  async installability() {
    this.cdp ??= await this.#page.createCDPSession();
    const { installabilityErrors } = await this.cdp.send('Page.getInstallabilityErrors');
    const { errors, url } = await this.cdp.send('Page.getAppManifest');
    return { installabilityErrors, errors, url };
  }

  // Over HTTP a browser asks for /favicon.ico of its own accord, for a page
  // that names no icon, and the page's policy refuses it.
  problems() {
    return this.#page.problems.filter((problem) => !problem.includes('/favicon.ico'));
  }

  clearProblems() {
    this.#page.problems.length = 0;
  }

  requests() {
    return this.#requests;
  }

  // The page's storage emptied for the next check, then the tab closed; a
  // storage not emptied within the limit fails (the browser must then go:
  // an emptying still on its way would land in the next check's storage).
  async close() {
    try {
      await emptied(this.#page.evaluate(clearStorage));
    } finally {
      await this.#page.close();
    }
  }
}

// Run in the page: its origin's localStorage emptied, where it has one (an
// opaque origin, about:blank, has none; a page made to have none neither);
// how many items are left in it, or null for none.
function clearStorage() {
  let storage;
  try {
    storage = localStorage;
  } catch {
    return null;
  }
  if (!storage) return null;
  storage.clear();
  return storage.length;
}

// Until the emptying of a page's storage (a promise of clearStorage's
// answer) is done, within the limit; else why not.
async function emptied(clearing) {
  let timer;
  const limit = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`not done in ${WAIT.timeout / 1000} s`)), WAIT.timeout);
  });
  try {
    const left = await Promise.race([clearing, limit]);
    if (left) throw new Error(`${left} items left`);
  } catch (error) {
    throw new StorageNotEmptied(`the page's storage was not emptied for the next check: ${error.message}`);
  } finally {
    clearTimeout(timer);
  }
}

// What a tab's close() throws when the page's storage could not be emptied.
export class StorageNotEmptied extends Error {
  name = 'StorageNotEmptied';
}

// profile: the folder of a browser started before, to start it again.
async function openPuppeteer(engine, { scheme, profile, languages } = {}) {
  const start = () => launch(engine, [], { colorScheme: scheme, profile, languages });
  let browser = await start();
  return {
    engine,
    version: await browser.version(),
    async newTab() {
      const requests = [];
      const page = await openTab(browser, requests);
      if (scheme && engine === 'chromium') {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      }
      return new PuppeteerTab(page, requests);
    },
    // The browser closed and started anew (on a fresh profile, unless it
    // was given one): nothing of the checks before it is left in it.
    async restart() {
      await browser.close().catch(() => {});
      browser = await start();
    },
    close: () => browser.close(),
  };
}

const KEYS = {
  Enter: Key.ENTER, Escape: Key.ESCAPE, ArrowDown: Key.ARROW_DOWN, Backspace: Key.BACK_SPACE,
  Control: Key.CONTROL, Shift: Key.SHIFT,
};

// WebDriver: WebKit. The browser has one tab, used by one check after
// another. WebDriver has no log of the page's errors and runs no script
// before the page's own, so the page records its problems from its load on.
class WebDriverTab {
  #session;

  constructor(session) {
    this.#session = session;
  }

  async goto(url) {
    await this.#session.get(url);
    await this.eval(() => {
      window.problems = [];
      addEventListener('error', (event) => window.problems.push(`page error: ${event.message}`));
      addEventListener('unhandledrejection',
        (event) => window.problems.push(`unhandled rejection: ${event.reason}`));
      // Over HTTP WebKit asks for /favicon.ico of its own accord, for a page
      // that names no icon, and the page's policy refuses it, now or later.
      document.addEventListener('securitypolicyviolation', (event) => {
        if (new URL(event.blockedURI, location.href).pathname === '/favicon.ico') return;
        window.problems.push(`refused by the policy: ${event.violatedDirective} ${event.blockedURI}`);
      });
    });
  }

  // fn(...args) run in the page, a promise awaited; its result back.
  async eval(fn, ...args) {
    const reply = await this.#session.executeAsyncScript(`const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1)))
        .then((value) => done({ value }), (error) => done({ thrown: String(error) }));`, ...args);
    if (reply && 'thrown' in reply) throw new Error(`in the page: ${reply.thrown}`);
    return reply?.value ?? null;
  }

  // Until fn(...args) in the page is true, or the limit.
  async waitFor(what, fn, ...args) {
    const met = await this.eval(`(limit, ...args) => new Promise((resolve) => {
      const condition = ${fn};
      const start = performance.now();
      const check = () => {
        if (condition(...args)) resolve(true);
        else if (performance.now() - start > limit) resolve(false);
        else setTimeout(check, 10);
      };
      check();
    })`, WAIT.timeout, ...args);
    if (!met) throw new Error(`waited ${WAIT.timeout / 1000} s for ${what}`);
  }

  // Each key a chord ("Control+c"), or with chords false each a character
  // of typed text ("+" among them).
  async #keys(keys, chords = true) {
    const actions = this.#session.actions({ async: true });
    for (const key of keys) {
      const chord = chords ? key.split('+').map((k) => KEYS[k] ?? k) : [key];
      for (const k of chord) actions.keyDown(k);
      for (const k of chord.reverse()) actions.keyUp(k);
    }
    if (keys.length > 0) await actions.perform();
  }

  type(text) {
    return this.#keys([...text], false);
  }

  press(...keys) {
    return this.#keys(keys);
  }

  // As the puppeteer tab's: on a target that stands still (standStill).
  async click(selector) {
    await standStill(this, selector, [], { scroll: true });
    await (await this.#session.findElement({ css: selector })).click();
  }

  async clickAt(target, ...args) {
    const [{ x, y }] = await standStill(this, target, args);
    await this.#session.actions({ async: true })
      .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT }).press().release().perform();
  }

  async drag(target, ...args) {
    const [from, to] = await standStill(this, target, args);
    const at = ({ x, y }) => ({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT });
    await this.#session.actions({ async: true }).move(at(from)).press()
      .move({ ...at(to), duration: 100 }).release().perform();
  }

  // The window's size; no phone.
  async viewport({ width, height }) {
    await this.#session.manage().window().setRect({ width, height });
  }

  async screenshot(file) {
    fs.writeFileSync(file, Buffer.from(await this.#session.takeScreenshot(), 'base64'));
  }

  async problems() {
    return (await this.eval(() => window.problems)) ?? [];
  }

  // The page's own script refused or failed as it loaded is not seen here
  // (WebDriver runs nothing before it): a dead page is found at the limit.
  problemsMark() {
    return 0;
  }

  untilScriptStopped() {
    let end;
    const stopped = new Promise((resolve) => { end = () => resolve([]); });
    return { stopped, end };
  }

  clearProblems() {
    return this.eval(() => { window.problems = []; });
  }

  // What the page in the tab asked for (its resource timing list), but
  // WebKit's own /favicon.ico.
  async requests() {
    return (await this.eval(() => performance.getEntriesByType('resource').map((e) => e.name)))
      .filter((url) => !url.endsWith('/favicon.ico'));
  }

  // As the puppeteer tab's: the page's storage emptied for the next check,
  // or StorageNotEmptied; the window as it was.
  async close() {
    await emptied(this.eval(clearStorage));
    await this.#session.manage().window().setRect(this.window);
  }
}

// WebKitGTK takes its language from its locale: the first of languages
// ("de-AT"), compiled by localedef from Debian's locale sources into this
// run's own folder.
function localeOf(languages = []) {
  if (languages.length === 0) return {};
  const [language, region] = languages[0].split('-');
  const name = region ? `${language}_${region.toUpperCase()}` : language;
  const folder = path.join(scratch, 'locales');
  if (!fs.existsSync(path.join(folder, `${name}.UTF-8`))) {
    fs.mkdirSync(folder, { recursive: true });
    execFileSync('localedef', ['-i', name, '-f', 'UTF-8', path.join(folder, `${name}.UTF-8`)]);
  }
  return { LOCPATH: folder, LC_ALL: `${name}.UTF-8` };
}

async function openWebDriver(engine, { scheme, languages } = {}) {
  const args = scheme === 'dark' ? ['--dark-mode'] : [];
  const env = localeOf(languages);
  let session = await startWebKit(scratch, args, env);
  const window = await session.manage().window().getRect();
  return {
    engine,
    version: `WebKitGTK ${(await session.getCapabilities()).get('browserVersion')} (MiniBrowser)`,
    async newTab() {
      const tab = new WebDriverTab(session);
      tab.window = { width: window.width, height: window.height };
      return tab;
    },
    // A page that stopped answering takes the browser with it: the next
    // check gets a fresh one.
    async restart() {
      await session.quit();
      session = await startWebKit(scratch, args, env);
    },
    close: () => session.quit(),
  };
}

export function openBrowser(engine, options) {
  return engine === 'webkit' ? openWebDriver(engine, options) : openPuppeteer(engine, options);
}
