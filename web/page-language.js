// The page's own texts in the reader's language: every text of the page is
// a message, named by a key, in each language the page speaks (the
// program's own text in the console stays English). This chooses the
// language, puts every text in it, and tells the page's parts when it
// changes. How the language is chosen, and why the page stays unseen until
// its texts are in it: doc/page-design.md, "Languages".

import { browserStore } from './browser-store.js';

export const pageLanguage = (() => {
  // The choice is kept for every copy of the page on a host alike.
  const store = browserStore('valthorniquemar.language');
  let program = {};
  let languages = [];
  let current = null;
  const listeners = [];
  let fetchMessages = null; // (code) => a promise of a language's messages

  const primary = (code) => code.toLowerCase().split('-')[0];

  function text(key, values = {}) {
    return current.messages[key].replace(/\{(\w+)\}/g,
      (placeholder, name) => values[name] ?? program[name] ?? placeholder);
  }

  // A message as the page's nodes: each of the program's own words in a box
  // of its own, kept whole on one line ("-Infinity", never "-" and
  // "Infinity").
  function nodes(key) {
    return current.messages[key].split(/(\{\w+\})/).map((part) => {
      const name = /^\{(\w+)\}$/.exec(part)?.[1];
      if (name === undefined || !(name in program)) return part;
      const word = document.createElement('span');
      word.className = 'program-word';
      word.textContent = program[name];
      return word;
    });
  }

  // The browser may keep nothing (storage turned off, or full): then the
  // choice lasts as long as the page. (An older build kept the code alone.)
  function kept() {
    const { status, value, text } = store.read();
    const code = status === 'damaged' ? text : value?.language;
    return typeof code === 'string' ? code : null;
  }

  function keep(code) {
    store.write({ language: code });
  }

  // Of the codes of the languages the page speaks (English's first), the
  // one to show.
  function chosen(codes) {
    // An empty list of the browser's languages falls back on its one.
    const wanted = [kept(), ...(navigator.languages?.length ? navigator.languages : [navigator.language])]
      .filter(Boolean);
    for (const code of wanted) {
      const found = codes.find((c) => c.toLowerCase() === code.toLowerCase())
        ?? codes.find((c) => primary(c) === primary(code));
      if (found) return found;
    }
    return codes[0];
  }

  // Every text of the page in language, at once.
  function show(language) {
    current = language;
    const root = document.documentElement;
    root.lang = language.code;
    document.title = text('page.title', { version: root.dataset.version });
    document.querySelector('meta[name="description"]').content = text('page.description');
    for (const element of document.querySelectorAll('[data-message]')) {
      element.replaceChildren(...nodes(element.dataset.message));
    }
    for (const element of document.querySelectorAll('[data-message-label]')) {
      element.setAttribute('aria-label', text(element.dataset.messageLabel));
    }
    document.getElementById('language').value = language.code;
    for (const listener of listeners) listener(language.code);
    root.dataset.language = language.code;
  }

  // language, its messages fetched if the bundle lacks them.
  async function withMessages(language) {
    language.messages ??= await fetchMessages(language.code);
    return language;
  }

  return {
    // The bundle's texts, in language (a code), without a page. The
    // bundle names each key once, and gives each language's texts in their
    // order (those the hosted page fetches, not at all).
    use(bundle, code = 'en') {
      program = bundle.program;
      languages = bundle.languages.map(({ code: own, name, texts }) => {
        let messages; // made when first wanted: a page shows one language at a time
        return {
          code: own,
          name,
          get messages() {
            return (messages ??= texts && Object.fromEntries(bundle.keys.map((key, i) => [key, texts[i]])));
          },
          set messages(fetched) {
            messages = fetched;
          },
        };
      });
      current = languages.find((l) => l.code === code) ?? languages[0];
    },
    // Where a language's messages come from when the bundle lacks them.
    set fetchMessages(fetcher) {
      fetchMessages = fetcher;
    },
    // The page in the language chosen (English, should its messages not
    // come), and the choice on the page: at once when the page holds the
    // language's messages, else once they have come.
    async start(bundle) {
      this.use(bundle);
      const root = document.documentElement;
      const choice = document.getElementById('language');
      choice.addEventListener('change', () => {
        const language = languages.find((l) => l.code === choice.value);
        keep(language.code);
        if (language.messages) show(language);
        else withMessages(language).then(show, () => { choice.value = current.code; });
      });
      const language = languages.find((l) => l.code === chosen(languages.map((l) => l.code)));
      if (root.dataset.language === language.code) {
        // Shown already, as the HTML holds it (early).
        current = await withMessages(language);
        for (const listener of listeners) listener(language.code);
      } else {
        show(await withMessages(language).catch(() => withMessages(languages[0])));
      }
    },
    // Before the bundle is unpacked: the page shown at once if its language
    // is the one its HTML holds (English).
    // Returns whether it is.
    early() {
      const root = document.documentElement;
      if (this.choice() === root.lang) root.dataset.language = root.lang;
      return root.dataset.language !== undefined;
    },
    // The code of the language to show, from the page's choice of them.
    choice() {
      return chosen([...document.getElementById('language').options].map((option) => option.value));
    },
    // The program's own words that the texts quote, by name.
    get programWords() {
      return program;
    },
    // Whether a language's texts are here to say things in.
    get ready() {
      return current?.messages !== undefined;
    },
    // Shows the page as it is (its texts in English), should its start fail.
    reveal() {
      document.documentElement.dataset.language ??= document.documentElement.lang;
    },
    // listener(code) on every change of language.
    onChange(listener) {
      listeners.push(listener);
    },
    text,
  };
})();

// A message of the page's language, its placeholders filled from values.
export function pageText(key, values) {
  return pageLanguage.text(key, values);
}
