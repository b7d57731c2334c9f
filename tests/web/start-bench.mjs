// The page's start against the floor of any page that runs the program: the
// time from navigation start to the voltage prompt in the console's text
// ("in the DOM") and to the first animation frame after it ("on screen"),
// for the page and for a reference page made from it that holds the same
// program the same way (gzip in base93, inline) and only decodes and
// compiles it, then writes the prompt. Medians of loads taken in turn
// (page, reference, page, ...), cold and cached, and their ratio.
//
//   node tests/web/start-bench.mjs PAGE [--runs N] [--engines chromium,firefox,webkit]
//       [--rates 1,4] [--modes cached,cold] [--file] [--program PROGRAM.wasm]
//
// prints the figures (by default Chromium's, cached, CPU 1x and 4x, 15 runs).
// The page's figures suite (timing.mjs) runs the same with its own setting.
//
// Chromium and Firefox (puppeteer) watch the console from a script run
// before the page's own; WebDriver runs none, so in WebKit the page loads
// in a frame of a page beside it, which watches the frame's document from
// the moment it appears (before the page's start has written anything).

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';
import { fromBase93, toBase93 } from '../../web/base93.js';
import { cannot, openBrowser } from './drivers.mjs';
import { WAIT, launch, scratch } from './harness.mjs';
import { serveFolder } from './static-host.mjs';
import { VOLTAGE_PROMPT } from './typed-session.mjs';

export const MODES = {
  cold: 'each load in a fresh browser context (Chromium, Firefox: its own empty HTTP, script and'
    + ' WebAssembly caches, a renderer process of its own) or a fresh MiniBrowser (WebKit: its frame\'s'
    + ' first page after the empty harness page); the browser process and the machine\'s file cache stay warm',
  cached: 'the 2nd and later loads of each URL in one tab, one after the other (the first load of each not counted)',
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The page's program element, exactly as the page holds it.
const PROGRAM_ELEMENT = /<script type="application\/gzip;encoding=base93" id="program">[\s\S]*?<\/script>/;

// The program element for the reference, and where it came from: the
// page's own (the very bytes), or, for a page that holds the program
// otherwise, the build's program gzip-compressed by zopfli as the build
// does (zlib's best, without zopfli) in base93.
export function programElement(html, program) {
  const own = html.match(PROGRAM_ELEMENT)?.[0];
  if (own) return { element: own, source: "the page's own program element" };
  if (!program || !fs.existsSync(program)) {
    throw new Error('the page holds no program element (gzip in base93, id "program") and no program file'
      + ' was given (--program) to make the reference of');
  }
  let gzipped;
  let by = 'zopfli';
  try {
    gzipped = execFileSync('zopfli', ['-c', program], { maxBuffer: 1 << 28 });
  } catch {
    gzipped = zlib.gzipSync(fs.readFileSync(program), { level: 9 });
    by = 'zlib (no zopfli)';
  }
  return {
    element: `<script type="application/gzip;encoding=base93" id="program">\n${toBase93(gzipped)}\n</script>`,
    source: `${path.basename(program)} gzip-compressed by ${by}, in base93 (the page holds no program element)`,
  };
}

// The reference page: the program element, and a script that decodes and
// compiles it as the page does, then writes the prompt into a console of
// the same id.
export function referencePage(element) {
  const script = `(async () => {
  const compressed = (${fromBase93})(document.getElementById('program').textContent.trim());
  const stream = new Blob([compressed]).stream().pipeThrough(new DecompressionStream('gzip'));
  await WebAssembly.compile(await new Response(stream).arrayBuffer());
  document.getElementById('console').textContent = ${JSON.stringify(VOLTAGE_PROMPT)};
})();`;
  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>reference: the program decoded and compiled</title>
</head>
<body>
<pre id="console"></pre>
${element}
<script>${script}</script>
</body>
</html>
`;
}

// Run in the page before its own script: the time of the first mutation
// after which the console's text holds the prompt, and of the animation
// frame after it, ms from the navigation's start (performance.timeOrigin).
function watchStart(prompt) {
  const observer = new MutationObserver(() => {
    if (!document.getElementById('console')?.textContent.includes(prompt)) return;
    observer.disconnect();
    const dom = performance.now();
    requestAnimationFrame(() => { window.startMeasured = { dom, frame: performance.now() }; });
  });
  observer.observe(document, { subtree: true, childList: true, characterData: true });
}

// Run in the harness page (WebKit): the page loaded in a frame, whose
// document is watched as soon as it is the frame's (polled task by task:
// frame and harness share one event loop), the same two times from the
// frame's navigation start. Fails should the prompt be there already.
function frameStart(src, prompt, limit) {
  return new Promise((resolve, reject) => {
    document.querySelector('iframe')?.remove();
    const frame = document.createElement('iframe');
    frame.title = 'the page';
    const channel = new MessageChannel();
    const began = performance.now();
    const poll = () => {
      const win = frame.contentWindow;
      const doc = frame.contentDocument;
      if (doc && win.location.href === src) {
        const found = () => doc.getElementById('console')?.textContent.includes(prompt);
        if (found()) {
          reject(new Error('the prompt was in the frame before its document could be watched'));
          return;
        }
        const observer = new MutationObserver(() => {
          if (!found()) return;
          observer.disconnect();
          const dom = win.performance.now();
          win.requestAnimationFrame(() => resolve({ dom, frame: win.performance.now() }));
        });
        observer.observe(doc, { subtree: true, childList: true, characterData: true });
        setTimeout(() => reject(new Error(`no prompt in the frame in ${limit / 1000} s`)), limit);
      } else if (performance.now() - began > limit) {
        reject(new Error(`the frame's page not loaded in ${limit / 1000} s`));
      } else {
        channel.port2.postMessage(0);
      }
    };
    channel.port1.onmessage = poll;
    frame.src = src;
    document.body.append(frame);
    poll();
  });
}

// puppeteer: a tab that watches every page it loads, at rate times slower CPU.
async function puppeteerTab(context, rate) {
  const tab = await context.newPage();
  if (rate !== 1) {
    const cdp = await tab.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  }
  await tab.evaluateOnNewDocument(watchStart, VOLTAGE_PROMPT);
  return tab;
}

async function puppeteerLoad(tab, url) {
  await tab.goto(url, { timeout: WAIT.timeout });
  await tab.waitForFunction(() => window.startMeasured, WAIT).catch((error) => {
    throw new Error(`${url}: no prompt seen in ${WAIT.timeout / 1000} s: ${error.message}`);
  });
  return tab.evaluate(() => window.startMeasured);
}

// One engine's loads at one rate in one mode: { page: [{dom, frame}...], reference: [...] }.
async function measure(engine, mode, rate, urls, runs, harness) {
  const loads = { page: [], reference: [] };
  if (engine === 'webkit') {
    const onBrowser = async (body) => {
      const browser = await openBrowser('webkit');
      try {
        const tab = await browser.newTab();
        await tab.goto(harness);
        return await body(tab);
      } finally {
        await browser.close();
      }
    };
    const load = (tab, url) => tab.eval(frameStart, url, VOLTAGE_PROMPT, WAIT.timeout);
    if (mode === 'cold') {
      for (let i = 0; i < runs; ++i) {
        for (const kind of ['page', 'reference']) loads[kind].push(await onBrowser((tab) => load(tab, urls[kind])));
      }
    } else {
      await onBrowser(async (tab) => {
        for (const kind of ['page', 'reference']) await load(tab, urls[kind]);
        for (let i = 0; i < runs; ++i) {
          for (const kind of ['page', 'reference']) loads[kind].push(await load(tab, urls[kind]));
        }
      });
    }
    return loads;
  }
  const browser = await launch(engine);
  try {
    if (mode === 'cold') {
      for (let i = 0; i < runs; ++i) {
        for (const kind of ['page', 'reference']) {
          const context = await browser.createBrowserContext();
          try {
            loads[kind].push(await puppeteerLoad(await puppeteerTab(context, rate), urls[kind]));
          } finally {
            await context.close();
          }
        }
      }
    } else {
      const tab = await puppeteerTab(browser.defaultBrowserContext(), rate);
      for (const kind of ['page', 'reference']) await puppeteerLoad(tab, urls[kind]);
      for (let i = 0; i < runs; ++i) {
        for (const kind of ['page', 'reference']) loads[kind].push(await puppeteerLoad(tab, urls[kind]));
      }
      await tab.close();
    }
  } finally {
    await browser.close();
  }
  return loads;
}

// The reference's program's source and each figure: { engine, mode, rate, runs, page: {dom, frame}, reference: {dom, frame} } (medians, ms).
// Over HTTP from the tests' server (as the page's other figures), or with
// file from file: URLs (not WebKit: its frame must share the harness's origin).
export async function startBench({ page, program, engines = ['chromium'], rates = [1, 4], modes = ['cached'], runs = 15,
  file = false, progress = () => {} }) {
  const folder = fs.mkdtempSync(path.join(scratch, 'start-'));
  const html = fs.readFileSync(page, 'utf8');
  fs.writeFileSync(path.join(folder, 'index.html'), html);
  const reference = programElement(html, program);
  fs.writeFileSync(path.join(folder, 'reference.html'), referencePage(reference.element));
  fs.writeFileSync(path.join(folder, 'harness.html'), '<!DOCTYPE html><title>harness</title><style>html, body, iframe '
    + '{ margin: 0; border: 0; width: 100%; height: 100%; display: block; }</style>');
  const server = await serveFolder(folder, '/');
  const figures = [];
  try {
    for (const engine of engines) {
      const local = file && engine !== 'webkit';
      const at = (name) => (local ? pathToFileURL(path.join(folder, name)).href : server.url + name);
      const urls = { page: at('index.html'), reference: at('reference.html') };
      for (const rate of rates) {
        if (rate !== 1 && cannot(engine, ['throttling'])) continue;
        for (const mode of modes) {
          const loads = await measure(engine, mode, rate, urls, runs, at('harness.html'));
          const of = (kind) => ({
            dom: median(loads[kind].map((l) => l.dom)), frame: median(loads[kind].map((l) => l.frame)),
          });
          const figure = { engine, mode, rate, runs, served: local ? 'file:' : 'http:', page: of('page'), reference: of('reference') };
          figures.push(figure);
          progress(describe(figure));
        }
      }
    }
  } finally {
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  return { figures, reference: reference.source };
}

// One line of a figure.
export function describe({ engine, mode, rate, runs, served, page, reference }) {
  const ms = (value) => `${value.toFixed(1)} ms`;
  const pair = (name, key) => `${name} ${ms(page[key])} vs ${ms(reference[key])}, ratio ${(page[key] / reference[key]).toFixed(2)}`;
  return `start, ${engine}, CPU ${rate}x, ${mode}, ${served} medians of ${runs} (page vs reference): `
    + `${pair('prompt in the DOM', 'dom')}; ${pair('on screen', 'frame')}`;
}

// What the lines measure, to print above them.
export const LEGEND = [
  'start: navigation start to the voltage prompt in the console\'s text (prompt in the DOM) and to the first',
  'animation frame after it (on screen), the page against a reference page that holds the same program',
  'the same way and only decodes and compiles it, then writes the prompt; loads taken in turn',
  ...Object.entries(MODES).map(([mode, meaning]) => `  ${mode}: ${meaning}`),
  '  (Firefox and WebKit give the times to the millisecond; WebKit\'s page is in a frame of the harness page)',
];

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: {
      runs: { type: 'string', default: '15' },
      engines: { type: 'string', default: 'chromium' },
      rates: { type: 'string', default: '1,4' },
      modes: { type: 'string', default: 'cached' },
      file: { type: 'boolean', default: false },
      program: { type: 'string' },
    },
  });
  if (positionals.length !== 1) {
    console.error('usage: start-bench.mjs PAGE [--runs N] [--engines chromium,firefox,webkit] [--rates 1,4] '
      + '[--modes cached,cold] [--file] [--program PROGRAM.wasm]');
    process.exit(2);
  }
  const list = (text) => text.split(',').filter(Boolean);
  console.log(LEGEND.join('\n'));
  const { reference } = await startBench({
    page: positionals[0],
    program: values.program ?? path.join(path.dirname(positionals[0]), 'valthorniquemar.wasm'),
    runs: Number(values.runs),
    engines: list(values.engines),
    rates: list(values.rates).map(Number),
    modes: list(values.modes),
    file: values.file,
    progress: (line) => console.log(line),
  });
  console.log(`the reference's program: ${reference}`);
}
