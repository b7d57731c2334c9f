// The page in a real browser: one list of checks (checks.mjs), run in each
// engine through its driver's adapter (drivers.mjs): Debian's chromium and
// firefox-esr by puppeteer-core, WebKitGTK's MiniBrowser by WebDriver.
//
//   browser-test.mjs SUITE ENGINE --page PAGE --hosted DIR --next DIR --e2e DIR --banner FILE
//       --output DIR --program PROGRAM.wasm [--only REGEX] [input=table...]
//
// SUITE is console (the page opened from a copy alone in an empty folder:
// the console as a terminal, its keys, phones, pastes, what the program
// reads, the page's safety, axe-core's rules; the transcripts typed at the
// keyboard), layout (phone and desk sizes), hosted (the hosted folder from
// a server of the test's own, under a sub-path) or timing (the page's
// figures). ENGINE is chromium, firefox or webkit. Each
// check prints "ok", "FAILED" with why, or "skipped" with what the engine
// cannot do; one failure does not hide the others, but for a page that
// does not start: the first check that finds so ends the test (a line
// says how many checks were not run), so that a dead page fails in a
// minute, not in each check's limit. --only runs just the checks whose names match
// REGEX.
//
// A failed check leaves evidence in the repository's build/logs/failures/:
// a screenshot of the page as the check left it and the console's text
// (what the program wrote and what was typed), ENGINE--CHECK.png and .txt,
// CHECK the check's name made safe for a file's; its FAILED line names
// both. A check run again first removes what it left before.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { ENGINES, cannot, openBrowser } from './drivers.mjs';
import { WAIT } from './harness.mjs';
import { consoleChecks, hostedChecks, layoutChecks } from './checks.mjs';
import { languageChecks } from './languages-checks.mjs';
import { PageNotStarted, copyPage } from './harness.mjs';
import { timing } from './timing.mjs';
import fs from 'node:fs';

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: Object.fromEntries(['page', 'hosted', 'next', 'e2e', 'banner', 'output', 'program', 'only']
    .map((name) => [name, { type: 'string' }])),
});
const [suite, engine, ...transcripts] = positionals;
assert.ok(['console', 'layout', 'hosted', 'languages', 'timing'].includes(suite),
  `a suite: console, layout, hosted, languages or timing, not ${suite}`);
assert.ok(ENGINES.includes(engine), `an engine: ${ENGINES.join(', ')}, not ${engine}`);

// Stopped from outside, the test still takes its browsers (and WebKit's
// display) along; a run that hangs past every wait's limit still ends, a
// minute inside CTest's limit.
for (const [signal, number] of [['SIGHUP', 1], ['SIGINT', 2], ['SIGTERM', 15]]) {
  process.on(signal, () => process.exit(128 + number));
}
setTimeout(() => {
  console.error('browser-test: still running after 14 minutes; giving up');
  process.exit(2);
}, 14 * 60000).unref();

const ctx = {
  engine,
  page: options.page,
  hosted: options.hosted,
  hostedNext: options.next,
  program: options.program,
  outputDir: options.output,
  transcripts,
  read: (name) => fs.readFileSync(path.join(options.e2e, name), 'utf8'),
  banner: options.banner && fs.readFileSync(options.banner, 'utf8'),
  url: options.page && copyPage(options.page),
  cleanups: [],
};
fs.mkdirSync(ctx.outputDir, { recursive: true });

// What a browser says when its page's process has crashed: WebKit's driver
// ("session deleted because of page crash or hang", or a script's result it
// could not parse once the page was gone), Chromium's ("Target crashed").
const CRASHED = /page crash or hang|Could not parse script result|Target crashed/;

// Where a failed check's evidence goes: the repository's build/logs/failures/
// (this script is tests/web/ of it), each check's files named by the engine
// and the check, lower case, words joined by hyphens (a long name cut, with
// a hash of the whole to keep it apart).
const FAILURES = fileURLToPath(new URL('../../build/logs/failures/', import.meta.url));
function evidenceFiles(name) {
  let safe = name.toLowerCase().normalize('NFKD').replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
  if (safe.length > 100) {
    safe = `${safe.slice(0, 90).replace(/-$/, '')}-${crypto.createHash('sha256').update(name).digest('hex').slice(0, 8)}`;
  }
  const base = path.join(FAILURES, `${engine}--${safe}`);
  return { screenshot: `${base}.png`, text: `${base}.txt` };
}

// promise, or why not within the limit (a page that stopped answering
// takes no screenshot).
function within(promise, limit = WAIT.timeout / 2) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`not done in ${limit / 1000} s`)), limit);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The page of a failed check as it was left: its screenshot and its
// console's text written; a line that names them (or says why not).
async function keepEvidence(tab, name) {
  const { screenshot, text } = evidenceFiles(name);
  fs.mkdirSync(FAILURES, { recursive: true });
  const kept = [];
  try {
    await within(tab.screenshot(screenshot));
    kept.push(screenshot);
  } catch (error) {
    kept.push(`no screenshot (${error.message})`);
  }
  try {
    const shown = await within(tab.eval(() => document.getElementById('console')?.textContent ?? null));
    fs.writeFileSync(text, shown ?? '(no console on the page)\n');
    kept.push(text);
  } catch (error) {
    kept.push(`no console text (${error.message})`);
  }
  return `   evidence: ${kept.join(', ')}`;
}

// Runs the checks, each in a fresh tab of the browser for its colour
// scheme and its languages (a browser closed after the last check that
// wants it); a check fails on any script or console error, anything the
// policy refused, or a request for anything but the page (and what the
// check allows). The first check that finds the page not started
// (PageNotStarted) ends the run: the checks after it are named, not run.
async function run(checks) {
  const results = [];
  const notes = [];
  ctx.note = (line) => notes.push(`   (${line})`);
  const browsers = {};
  let dead = null; // the check that found the page not started
  let left = 0; // the checks after it, not run
  try {
    const only = new RegExp(options.only ?? '');
    const wanted = checks.filter(({ name }) => only.test(name));
    for (const { name } of wanted) {
      for (const file of Object.values(evidenceFiles(name))) fs.rmSync(file, { force: true });
    }
    const keyOf = ({ scheme = 'light', languages = [] }) => [scheme, ...languages].join(' ');
    const last = new Map(wanted.map((check, i) => [keyOf(check), i]));
    for (const [i, check] of wanted.entries()) {
      if (dead) {
        left += 1;
        continue;
      }
      const { name, run: body, needs, scheme = 'light', languages, allow = [], browserless } = check;
      if (i > 0 && last.get(keyOf(wanted[i - 1])) === i - 1 && browsers[keyOf(wanted[i - 1])]) {
        await browsers[keyOf(wanted[i - 1])].close();
        delete browsers[keyOf(wanted[i - 1])];
      }
      const reason = cannot(engine, needs);
      if (reason) {
        results.push(`skipped ${name}: ${reason}`);
        continue;
      }
      if (browserless) {
        try {
          await body();
          results.push(`ok ${name}`);
        } catch (error) {
          results.push(`FAILED ${name}: ${error.stack}`);
          if (error instanceof PageNotStarted) dead = name;
        }
        continue;
      }
      browsers[keyOf(check)] ??= await openBrowser(engine, { scheme, languages });
      const browser = browsers[keyOf(check)];
      for (let attempt = 1; ; ++attempt) {
        const tab = await browser.newTab();
        let failure = null;
        try {
          await body(tab);
          assert.deepEqual(await tab.problems(), [], 'no script or console errors, nothing refused');
          const others = (await tab.requests()).filter((url) => url !== ctx.url && !url.startsWith('data:')
            && !allow.some((prefix) => url.startsWith(prefix)));
          assert.deepEqual(others, [], 'nothing requested but the page');
        } catch (error) {
          failure = error;
          if (error instanceof PageNotStarted) dead = name;
        }
        const evidence = failure ? await keepEvidence(tab, name) : null;
        // The page's storage emptied before the next check starts; where it
        // cannot be, or the page stopped answering, the browser goes with it,
        // and the next check has a fresh one.
        let fresh = /Timeout/.test(failure?.name);
        if (!fresh) {
          try {
            await tab.close();
          } catch (error) {
            failure ??= error;
            fresh = true;
          }
        }
        const crashed = failure && !dead && CRASHED.test(`${failure.message}\n${evidence}`);
        if (fresh || crashed) await browser.restart();
        // A browser whose page process crashed (WebKit's, now and then on a
        // busy machine) is no fault of the page's: the check runs once more,
        // in a fresh browser, and the log says so; a second crash fails it.
        if (crashed && attempt === 1) {
          notes.splice(0, notes.length, `   (run again in a fresh browser: the first time its page crashed: ${failure.message.split('\n')[0]})`);
          continue;
        }
        results.push(failure ? `FAILED ${name}: ${failure.stack}\n${evidence ?? '   evidence: none, the page was closed'}`
          : `ok ${name}`, ...notes.splice(0));
        break;
      }
    }
  } finally {
    for (const browser of Object.values(browsers)) await browser.close();
    for (const cleanup of ctx.cleanups) cleanup();
  }
  if (dead) results.push(`FAILED: the page did not start in "${dead}"; the ${left} checks after it were not run`);
  console.log(results.join('\n'));
  if (results.some((r) => r.startsWith('FAILED'))) process.exitCode = 1;
}

if (suite === 'timing') {
  const browser = await openBrowser(engine);
  try {
    await timing(browser, ctx);
  } finally {
    await browser.close();
  }
} else {
  await run({
    console: consoleChecks, hosted: hostedChecks, layout: layoutChecks, languages: languageChecks,
  }[suite](ctx));
}
