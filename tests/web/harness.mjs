// What the page's browser tests share: Debian's chromium or firefox-esr
// launched by puppeteer-core, a scratch folder that goes when the test ends,
// the page copied alone into an empty folder, tabs that record every script
// or console error and request, and the policy the page must carry.

import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const WAIT = { timeout: 60000 };

// What load() throws when the page never reaches the voltage prompt: the
// page is dead (its script refused or broken, its start failed), and the
// checks after this one would each wait out their limit on it. The test
// stops at the first.
export class PageNotStarted extends Error {
  name = 'PageNotStarted';
}

// A problem a tab reports that stops the page's script: its policy refusing
// a script (not an image: a browser asks for /favicon.ico of its own
// accord), or a script error (Firefox reports a refusal as one too).
export const stopsScript = (problem) => (/Content.Security.Policy/i.test(problem)
  ? /script/i.test(problem) : problem.startsWith('page error:'));

export const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'valthorniquemar-web-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// options.colorScheme: 'light' or 'dark' for every page of the browser
// (Firefox's driver cannot emulate it page by page); options.profile: a
// profile folder to use again (a browser started anew), or a fresh one;
// options.languages: the languages the browser asks pages in, first the
// one it prefers (navigator.languages), as BCP 47 tags.
export async function launch(browserName, extraArgs = [], options = {}) {
  const profile = options.profile ?? fs.mkdtempSync(path.join(scratch, 'profile-'));
  const languages = options.languages ?? [];
  if (browserName === 'firefox') {
    const override = { dark: 0, light: 1 }[options.colorScheme];
    const prefs = override === undefined ? {}
      : { 'layout.css.prefers-color-scheme.content-override': override };
    if (languages.length > 0) prefs['intl.accept_languages'] = languages.join(', ');
    return puppeteer.launch({
      browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      userDataDir: profile, extraPrefsFirefox: prefs,
    });
  }
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...extraArgs];
  if (languages.length > 0) args.push(`--lang=${languages[0]}`, `--accept-lang=${languages.join(',')}`);
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args,
  });
}

// The page copied alone into an empty folder: it needs nothing beside it.
export function copyPage(page) {
  const folder = fs.mkdtempSync(path.join(scratch, 'alone-'));
  const copy = path.join(folder, 'valthorniquemar.html');
  fs.copyFileSync(page, copy);
  return pathToFileURL(copy).href;
}

// A tab that records any script error, console error (a
// Content-Security-Policy refusal shows there) or dialog, and every request.
export async function openTab(browser, requests = []) {
  const tab = await browser.newPage();
  const problems = [];
  tab.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  tab.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  tab.on('dialog', async (dialog) => {
    problems.push(`dialog: ${dialog.message()}`);
    await dialog.dismiss();
  });
  tab.on('request', (request) => requests.push(request.url()));
  tab.problems = problems;
  return tab;
}

// The Content-Security-Policy that the page must carry, exactly: its inline
// style and script named by their SHA-256, WebAssembly compiled, nothing
// else from anywhere; the hosted page also takes its icons, its manifest,
// its service worker and its languages' texts from its own origin.
export function expectedPolicy(html, hosted) {
  const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text).digest('base64')}'`;
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => m[1]);
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  assert.equal(styles.length, 1, 'one inline style');
  assert.equal(scripts.length, 1, 'one inline script');
  return `default-src 'none'; script-src ${hash(scripts[0])} 'wasm-unsafe-eval'; `
    + `style-src ${hash(styles[0])}; `
    + (hosted ? "img-src 'self'; manifest-src 'self'; worker-src 'self'; connect-src 'self'; " : '')
    + "base-uri 'none'; form-action 'none'";
}

export function policyOf(html) {
  const metas = [...html.matchAll(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/g)];
  assert.equal(metas.length, 1, 'one Content-Security-Policy');
  return metas[0][1];
}
