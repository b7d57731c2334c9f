// The console's view: the log of what the program wrote and what the user
// typed, drawn from the line discipline's output, with the line being
// typed and the cursor at its end. The cursor's line stays on screen after
// every write, every key and every change of the visible part of the page
// (an on-screen keyboard opening); once the program has ended, the line
// that offers to run it again does. The log's data-state says the
// discipline's state, for the style sheet.

import { lineBoxes, widen } from './line-fit.js';

export class ConsoleView {
  #log;
  #discipline;
  #ending; // the line that offers to run the program again
  #besides; // what comes into view with the cursor's line where it says something
  #tail; // the text node of the log's last complete lines
  #open; // the line being written: its text, the line being typed, the cursor
  #openText;
  #editing; // the echo of the line being typed
  #cursor;
  #scrollPending = false;

  // ending: the line that offers to run the program again; besides: the
  // lines below the console that come into view with the cursor's where
  // they say something (the note on what the program read, with the table
  // it is about).
  constructor(log, discipline, { ending, besides }) {
    this.#log = log;
    this.#discipline = discipline;
    this.#ending = ending;
    this.#besides = besides;
    this.#openText = document.createTextNode('');
    this.#editing = document.createElement('span');
    this.#cursor = document.createElement('span');
    this.#cursor.id = 'cursor';
    this.#open = document.createElement('span');
    this.#open.append(this.#openText, this.#editing, this.#cursor);
    log.replaceChildren(this.#tail = document.createTextNode(''), this.#open);
    discipline.addEventListener('output', (event) => {
      this.#append(event.detail);
      this.scrollSoon();
    });
    discipline.addEventListener('start', () => this.#clear());
    discipline.addEventListener('keys', () => {
      this.editing = '';
    });
    discipline.addEventListener('state', () => {
      log.dataset.state = discipline.state;
      this.scrollSoon();
    });
    window.visualViewport?.addEventListener('resize', () => this.scrollSoon());
    window.addEventListener('resize', () => this.scrollSoon());
  }

  // The line being typed, as the keyboard holds it.
  set editing(text) {
    this.#editing.textContent = text;
    this.#fitOpen();
  }

  // Keeps the cursor's line (or, once the program has ended, the offer to
  // run it again) in view, once per frame rather than once per write:
  // scrolling makes the browser lay the page out at once.
  scrollSoon() {
    if (this.#scrollPending) return;
    this.#scrollPending = true;
    requestAnimationFrame(() => {
      this.#scrollPending = false;
      const besides = this.#besides.filter((line) => line.textContent !== '');
      const targets = this.#discipline.state === 'ended' ? [this.#ending] : [this.#cursor, ...besides];
      for (const target of targets) {
        if (!target.hidden) target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      }
    });
  }

  #clear() {
    this.#log.replaceChildren(this.#tail = document.createTextNode(''), this.#open);
    this.#openText.data = '';
    this.editing = '';
  }

  // Text at the log's end: its complete lines before the line being
  // written, the rest on it.
  #append(text) {
    const last = text.lastIndexOf('\n');
    if (last < 0) {
      this.#openText.appendData(text);
    } else {
      this.#tail = lineBoxes(this.#log, this.#openText.data + text.slice(0, last + 1), this.#tail, this.#open);
      this.#openText.data = text.slice(last + 1);
    }
    this.#fitOpen();
  }

  // The line being written and typed, with the cursor (a space), set
  // smaller should it be wider than the font fits.
  #fitOpen() {
    widen(this.#open, `${this.#openText.data}${this.#editing.textContent} `);
  }
}
