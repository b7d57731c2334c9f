// The page in every language it speaks: each language's browser (its
// navigator.languages) gets every text of the page's own in that language
// and <html lang> set, while the console shows the program's text as it is;
// the choice on the page switches every text at once and is kept over a
// reload (or, where the browser keeps nothing, lasts as long as the page);
// axe-core finds nothing; and on a phone 360 CSS px wide no word of the
// page's own breaks across lines. The expected texts are the language files
// themselves (web/messages/), their placeholders filled.
//
// Every wait is for a condition, with a generous limit.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  PHONE, axeViolations, consoleText, finish, frames, load, reload, typeKeys, waitForState,
} from './page-actions.mjs';
import { WAIT } from './harness.mjs';
import { serveFolder } from './static-host.mjs';

const folder = fileURLToPath(new URL('../../web/messages/', import.meta.url));
const read = (name) => JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8'));
const program = read('program.json');
const languages = Object.fromEntries(fs.readdirSync(folder)
  .filter((name) => name.endsWith('.json') && name !== 'program.json')
  .map((name) => [name.slice(0, -5), read(name)]));

// The browser language each of the page's languages is tried with: one with
// a country, as browsers send it, so that the page matches it by language.
const BROWSER = {
  en: 'en-GB', de: 'de-DE', fr: 'fr-FR', it: 'it-IT', es: 'es-ES', 'pt-BR': 'pt-BR', nl: 'nl-NL',
  pl: 'pl-PL', cs: 'cs-CZ', sv: 'sv-SE', ru: 'ru-RU', ja: 'ja-JP',
};

// A message of a language, its placeholders filled.
function message(code, key, values = {}) {
  const text = languages[code].messages[key];
  assert.ok(text !== undefined, `${code}.json has "${key}"`);
  return text.replace(/\{(\w+)\}/g, (placeholder, name) => values[name] ?? program[name] ?? placeholder);
}

// Run in the page: every text of the page's own, where it is, and what
// text is left outside the console that is not one of them.
function pageTexts() {
  const choice = document.getElementById('language');
  const body = document.body.cloneNode(true);
  // Besides the messages and the program's text: what is the same in every
  // language, a kept run's time and caption, the keypad's keys; the runs'
  // heading, with their number (checked on its own).
  const apart = '#console, #earlier pre, h1, select, [data-message], script, #note, .note, #hint, '
    + '.run-head, #keypad, #runs-heading';
  for (const element of body.querySelectorAll(apart)) {
    element.remove();
  }
  return {
    lang: document.documentElement.lang,
    shown: getComputedStyle(document.body).visibility,
    version: document.documentElement.dataset.version,
    title: document.title,
    description: document.querySelector('meta[name="description"]').content,
    texts: [...document.querySelectorAll('[data-message]')].map((e) => [e.dataset.message, e.textContent]),
    labels: [...document.querySelectorAll('[data-message-label]')]
      .map((e) => [e.dataset.messageLabel, e.getAttribute('aria-label')]),
    chosen: choice.value,
    options: [...choice.options].map((o) => [o.value, o.lang, o.textContent]),
    others: body.textContent.replace(/\s+/g, ''),
    note: document.getElementById('note').textContent,
    earlierNotes: [...document.querySelectorAll('#earlier .note')].map((e) => e.textContent),
  };
}

// The page's texts are all code's.
function expectLanguage(code, page) {
  assert.equal(page.lang, code, '<html lang>');
  assert.equal(page.shown, 'visible', 'the page is shown');
  assert.equal(page.chosen, code, 'the choice on the page');
  assert.equal(page.title, message(code, 'page.title', { version: page.version }), 'the title');
  assert.equal(page.description, message(code, 'page.description'), 'the description');
  assert.ok(page.texts.length > 0, 'the page has its texts');
  for (const [key, text] of page.texts) assert.equal(text, message(code, key), key);
  for (const [key, text] of page.labels) assert.equal(text, message(code, key), key);
  assert.equal(page.others, '', 'no text of the page\'s own outside its messages');
}

// The note for "450", Enter, "6,5", Enter: the table for 6 W.
const COMMA = { typed: '6,5', number: '6', meant: '6.5' };
const commaNote = (code) => message(code, 'note.commaDissipation', COMMA);

const choose = (tab, code) => tab.eval(`(code) => {
  const choice = document.getElementById('language');
  choice.value = code;
  choice.dispatchEvent(new Event('change', { bubbles: true }));
  return (${pageTexts})();
}`, code);
const texts = (tab) => tab.eval(`() => (${pageTexts})()`);
const forget = (tab) => tab.eval(() => localStorage.clear());

// Run in the page: the words of the page's own texts (not those of a script
// that breaks lines between any characters) that a line break splits, also
// a word that runs over several of an element's text nodes ("“-Infinity”").
function brokenWords() {
  const broken = [];
  for (const element of document.querySelectorAll('[data-message], #note, #hint, option')) {
    if (element.getClientRects().length === 0) continue;
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    const nodes = []; // [text node, where its text starts in the element's]
    let text = '';
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      nodes.push([node, text.length]);
      text += node.data;
    }
    const at = (offset) => {
      let i = nodes.length - 1;
      while (nodes[i][1] > offset) --i;
      return [nodes[i][0], offset - nodes[i][1]];
    };
    for (const { 0: word, index } of text.matchAll(/[^ \n]+/g)) {
      if (/[\u3000-\u9fff\uff00-\uffef]/.test(word)) continue;
      const range = document.createRange();
      range.setStart(...at(index));
      range.setEnd(...at(index + word.length));
      const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0)
        .map((r) => Math.round(r.bottom)));
      if (lines.size > 1) broken.push(word);
    }
  }
  return broken;
}

export function languageChecks(ctx) {
  const { url } = ctx;
  const checks = [];
  const codes = Object.keys(languages);

  checks.push({
    name: 'every language the page speaks has a browser language to be tried with',
    browserless: true,
    run: async () => assert.deepEqual(Object.keys(BROWSER).sort(), codes.sort()),
  });

  for (const [i, code] of codes.entries()) {
    const browserLanguages = [BROWSER[code]];
    const other = codes[(i + 1) % codes.length];
    const check = (name, run, options = {}) => checks.push({
      name: `${code} (browser ${browserLanguages}): ${name}`, run, languages: browserLanguages, ...options,
    });

    check('every text of the page in it, lang set, the decimal-comma note in it with 6.5, the swapped note in it; axe-core finds nothing', async (tab) => {
      await load(tab, url);
      const page = await texts(tab);
      expectLanguage(code, page);
      assert.deepEqual(page.options.map(([value]) => value).sort(), codes.sort(), 'a choice of each language');
      for (const [value, lang, name] of page.options) {
        assert.deepEqual([lang, name], [value, languages[value].name], `the choice of ${value}: its own name`);
      }
      assert.ok((await consoleText(tab)).startsWith(ctx.banner), 'the console shows the program\'s own text');
      await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '6,5', end: 'enter' }]);
      await waitForState(tab, 'key');
      const { note } = await texts(tab);
      assert.equal(note, commaNote(code), 'the note for 6,5');
      assert.ok(note.includes('6.5'), 'the note names 6.5');
      assert.deepEqual(await axeViolations(tab), [], 'axe-core, with the note');
      // The numbers the wrong way round: the note in it too.
      await finish(tab);
      await tab.press('Enter');
      await waitForState(tab, 'reading');
      await typeKeys(tab, [{ text: '25', end: 'enter' }, { text: '450', end: 'enter' }]);
      await waitForState(tab, 'key');
      assert.equal((await texts(tab)).note, message(code, 'note.swapped', { voltage: '25', dissipation: '450' }),
        'the note for 25, then 450');
    });

    check(`choosing ${other} switches every text at once, the notes too; it is kept over a reload`, async (tab) => {
      try {
        await load(tab, url);
        await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '6,5', end: 'enter' }]);
        await finish(tab);
        await tab.press('Enter'); // once more: the first run and its note stay above
        await waitForState(tab, 'reading');
        // (Lower case: WebKit's driver under a Japanese locale types "V" as "v".)
        await typeKeys(tab, [{ text: '640 volts', end: 'enter' }]);
        await waitForState(tab, 'key');
        const page = await choose(tab, other);
        expectLanguage(other, page);
        assert.deepEqual(page.earlierNotes, [commaNote(other)], 'the earlier run\'s note');
        assert.equal(await tab.eval(() => document.getElementById('runs-heading').textContent),
          message(other, 'runs.heading', { count: 1 }), 'the runs\' heading');
        assert.equal(page.note, message(other, 'note.unitAfterVoltage',
          { typed: '640 volts', number: '640', text: 'volts' }), 'this run\'s note');
        await finish(tab);
        await reload(tab, url, `the page in ${other}`, (lang) => document.documentElement.lang === lang, other);
        expectLanguage(other, await texts(tab));
      } finally {
        await forget(tab);
      }
    });

    check('on a phone 360 CSS px wide, no word of the page\'s own broken across lines, nothing wider than the screen', async (tab) => {
      await tab.viewport(PHONE);
      await load(tab, url);
      await typeKeys(tab, [{ text: '450', end: 'enter' }, { text: '6,5', end: 'enter' }]);
      await finish(tab);
      await tab.waitFor('the offer to run again', () => !document.getElementById('ending').hidden);
      const [width, scrolled] = await tab.eval(() => [innerWidth, document.documentElement.scrollWidth]);
      assert.equal(width, 360);
      assert.ok(scrolled <= width, `the page is ${scrolled} CSS px wide`);
      assert.deepEqual(await tab.eval(brokenWords), [], 'words broken across lines');
      // To look at: the top, the note with the offer to run again, the help.
      const views = { top: () => scrollTo(0, 0), note: () => document.getElementById('note').scrollIntoView(),
        help: () => scrollTo(0, document.documentElement.scrollHeight) };
      for (const [view, scroll] of Object.entries(views)) {
        await tab.eval(scroll);
        await tab.screenshot(path.join(ctx.outputDir, `language-${code}-360-${view}.png`));
      }
    }, { needs: ['phone'] });

    check('the hint where to tap, on a touch screen, in it', async (tab) => {
      await tab.viewport(PHONE);
      await load(tab, url);
      await tab.waitFor('the hint', () => !document.getElementById('hint').hidden);
      assert.equal(await tab.eval(() => document.getElementById('hint').textContent), message(code, 'hint.type'));
    }, { needs: ['phone', 'coarse pointer'] });

    if (code !== 'en') {
      check('no frame shows the page before its texts are in it (no English first)', async (tab) => {
        // Before each frame is painted: whether the page is seen, and in
        // which language.
        await tab.beforeLoad(() => {
          window.framesSeen = [];
          const look = () => {
            const body = document.body;
            if (body && getComputedStyle(body).visibility !== 'hidden') {
              window.framesSeen.push([document.documentElement.lang,
                document.querySelector('[data-message="help.heading"]')?.textContent]);
            }
            if (window.framesSeen.length < 5) requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        });
        await load(tab, url);
        await tab.waitFor('five frames seen', () => window.framesSeen.length >= 5);
        const heading = message(code, 'help.heading');
        assert.deepEqual(await tab.eval(() => window.framesSeen), Array(5).fill([code, heading]));
      }, { needs: ['script before the page'] });
    }

    if (code === 'de') {
      check('a browser that keeps nothing (its storage throws): the choice lasts as long as the page', async (tab) => {
        await tab.beforeLoad(() => {
          Object.defineProperty(window, 'localStorage', {
            configurable: true,
            get() {
              throw new DOMException('The storage is off', 'SecurityError');
            },
          });
        });
        await load(tab, url);
        expectLanguage(code, await texts(tab));
        expectLanguage(other, await choose(tab, other));
        await reload(tab, url, `the page in ${code}`, (lang) => document.documentElement.lang === lang, code);
        expectLanguage(code, await texts(tab));
      }, { needs: ['script before the page'] });
    }
  }

  // The hosted page: an app installed from it has its language's name.
  const manifestOf = (code) => (code === 'en' ? 'manifest.webmanifest' : `manifest-${code}.webmanifest`);
  checks.push({
    name: 'the hosted folder: each language\'s texts, and its manifest: name, short name, description, lang',
    browserless: true,
    run: async () => {
      const version = /data-version="([^"]+)"/.exec(fs.readFileSync(path.join(ctx.hosted, 'index.html'), 'utf8'))[1];
      const english = JSON.parse(fs.readFileSync(path.join(ctx.hosted, 'manifest.webmanifest'), 'utf8'));
      assert.deepEqual(fs.readdirSync(ctx.hosted).filter((name) => name.endsWith('.webmanifest')).sort(),
        codes.map(manifestOf).sort());
      for (const code of codes) {
        const manifest = JSON.parse(fs.readFileSync(path.join(ctx.hosted, manifestOf(code)), 'utf8'));
        const own = {
          name: message(code, 'page.title', { version }), short_name: message(code, 'app.shortName'),
          description: message(code, 'page.description'), lang: code,
        };
        assert.deepEqual(manifest, { ...english, ...own }, manifestOf(code));
        const fetched = JSON.parse(fs.readFileSync(path.join(ctx.hosted, `messages-${code}.json`), 'utf8'));
        assert.deepEqual(fetched, { code, name: languages[code].name, messages: languages[code].messages },
          `messages-${code}.json`);
      }
    },
  });
  checks.push({
    name: 'the hosted page, browser de-DE: installable, its manifest the German one',
    languages: ['de-DE'],
    needs: ['app manifest'],
    allow: ['http://127.0.0.1:'],
    run: async (tab) => {
      const host = await serveFolder(ctx.hosted);
      try {
        await load(tab, host.url);
        expectLanguage('de', await texts(tab));
        assert.equal(await tab.eval(() => document.querySelector('link[rel=manifest]').getAttribute('href')),
          'manifest-de.webmanifest', 'the page links the German manifest');
        // The browser reads the manifest the page linked first, then the
        // one it links now: until it has, or the limit.
        let found = await tab.installability();
        for (const start = Date.now(); !found.url.endsWith('-de.webmanifest')
          && Date.now() - start < WAIT.timeout;) {
          await frames(tab);
          found = await tab.installability();
        }
        const { installabilityErrors, errors, url } = found;
        assert.equal(url, `${host.url}manifest-de.webmanifest`);
        assert.deepEqual(installabilityErrors, [], 'installable');
        assert.deepEqual(errors, [], 'the manifest parses');
      } finally {
        await host.stop();
      }
    },
  });

  checks.push({
    name: 'the hosted page, browser de-DE: its texts German, fetched; choosing French fetches French, kept over a reload',
    languages: ['de-DE'],
    allow: ['http://127.0.0.1:'],
    run: async (tab) => {
      const host = await serveFolder(ctx.hosted);
      try {
        await load(tab, host.url);
        expectLanguage('de', await texts(tab));
        await tab.eval(() => {
          const choice = document.getElementById('language');
          choice.value = 'fr';
          choice.dispatchEvent(new Event('change', { bubbles: true }));
        });
        await tab.waitFor('the page in French', () => document.documentElement.lang === 'fr');
        expectLanguage('fr', await texts(tab));
        await reload(tab, host.url, 'the page in French', () => document.documentElement.lang === 'fr');
        expectLanguage('fr', await texts(tab));
        const asked = (await tab.requests()).map((url) => new URL(url).pathname);
        assert.ok(asked.includes('/tools/bias/messages-fr.json'), `French asked for: ${asked}`);
      } finally {
        await forget(tab);
        await host.stop();
      }
    },
  });
  // What a review of the translations found, fixed: each language's own
  // words, as its glossary has them.
  const REVIEWED = [
    ['pl', (m) => !Object.values(m).some((t) => /przebieg/.test(t)), 'the runs are "wyniki", never "przebiegi" (waveforms)'],
    ['pl', (m) => /napięcia, które mogą zabić, nawet po wyłączeniu/.test(m['danger.text']), 'the danger notice says "nawet"'],
    ['es', (m) => /pueden matar, incluso apagado/.test(m['danger.text']), 'the danger notice says "incluso"'],
    ['de', (m) => !Object.values(m).some((t) => /Anodenbetriebsspannung/.test(t))
      && /nicht die Betriebsspannung \(B\+\)/.test(m['measure.voltage']), 'B+ is "Betriebsspannung (B+)"'],
    ['de', (m) => m['keypad.enter'] === 'Enter', 'the keypad\'s key says Enter, as the help does'],
    ['it', (m) => !Object.values(m).some((t) => /placca/.test(t)), 'the plate is "anodo" throughout'],
    ...['de', 'nl', 'it', 'es', 'pt-BR'].map((code) => [code,
      (m) => !/^\{point\} \S+ \{thousands\}$/.test(m['note.thousands']),
      '"1.200 or 1200" says which is the decimal point, where a point also separates thousands']),
  ];
  checks.push({
    name: 'the words the translations\' review fixed',
    browserless: true,
    run: async () => {
      const wrong = REVIEWED.filter(([code, right]) => !right(languages[code].messages))
        .map(([code, , what]) => `${code}: ${what}`);
      assert.deepEqual(wrong, []);
      assert.equal(languages.de.glossary.bPlus, 'Betriebsspannung (B+)', 'the German glossary');
    },
  });
  checks.push({
    name: 'an empty navigator.languages: the browser\'s navigator.language (pl-PL) decides',
    languages: ['en-GB'],
    needs: ['script before the page'],
    run: async (tab) => {
      await tab.beforeLoad(() => {
        Object.defineProperty(Navigator.prototype, 'languages', { configurable: true, get: () => [] });
        Object.defineProperty(Navigator.prototype, 'language', { configurable: true, get: () => 'pl-PL' });
      });
      await load(tab, url);
      expectLanguage('pl', await texts(tab));
    },
  });
  checks.push({
    name: 'browser languages eo, pt-PT, de-DE: the first the page speaks, by its language (pt-BR)',
    languages: ['eo', 'pt-PT', 'de-DE'],
    needs: ['language list'],
    run: async (tab) => {
      await load(tab, url);
      expectLanguage('pt-BR', await texts(tab));
    },
  });
  return checks;
}
