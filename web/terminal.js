// The console in the page: a text log of what the program wrote and what the
// user typed, with the keyboard behaving as a terminal's does in line mode.
//
// Typed characters echo at the cursor; Backspace erases; Enter hands the
// line with its newline to the program, and Ctrl-D hands it without one (on
// an empty line, the end of input). Lines typed before the program reads
// wait for it, each read taking at most one line. While the program holds
// the keys open (its pause) every key press goes to it alone, unechoed, and
// what was typed before is dropped.
//
// The keys arrive through a transparent textarea over the log: it takes the
// focus, opens the on-screen keyboard on phones and always holds the line
// being edited, so that a phone's own editing (Backspace, autocorrection)
// edits the line.

'use strict';

class Terminal {
  static #EDITING_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
    'Home', 'End', 'PageUp', 'PageDown', 'Delete']);
  static #MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta',
    'CapsLock', 'NumLock', 'ScrollLock', 'Fn', 'OS', 'Dead', 'Process']);

  #log;
  #output; // the log's text: what the program wrote and each line handed over
  #editing; // the echo of the line being typed
  #keyboard;
  #decoder = new TextDecoder();
  #encoder = new TextEncoder();
  #lines = []; // handed over, not yet read: Uint8Array each; empty is the end
  #lineWanted = null; // a read waiting: { capacity, resolve }
  #keyWanted = null;
  #keysOpen = false;
  #onEnter = null; // what Enter does once the program has ended
  #scrollPending = false;

  constructor(log, keyboard) {
    this.#log = log;
    this.#keyboard = keyboard;
    this.#output = document.createTextNode('');
    this.#editing = document.createElement('span');
    log.replaceChildren(this.#output, this.#editing);
    keyboard.addEventListener('keydown', (event) => this.#keyDown(event));
    keyboard.addEventListener('input', () => this.#typed());
    // A click puts the keyboard here, unless it selected text to copy.
    log.parentElement.addEventListener('click', () => {
      if (document.getSelection().isCollapsed) this.focus();
    });
  }

  focus() {
    this.#keyboard.focus({ preventScroll: true });
  }

  // A fresh console for another run.
  reset() {
    this.#output.data = '';
    this.#editing.textContent = '';
    this.#keyboard.value = '';
    this.#lines = [];
    this.#lineWanted = null;
    this.#keyWanted = null;
    this.#keysOpen = false;
    this.#onEnter = null;
    this.#setState('running');
  }

  // Once the program has ended, Enter calls action.
  ended(action) {
    this.#onEnter = action;
    this.#setState('ended');
  }

  write(bytes) {
    this.#output.appendData(this.#decoder.decode(bytes, { stream: true }));
    this.#scrollSoon();
  }

  // The next line handed over, at most capacity bytes of it (the rest stays
  // for the next read); a promise of it when none is waiting yet.
  readLine(capacity) {
    if (this.#lines.length > 0) return this.#takeLine(capacity);
    this.#setState('reading');
    return new Promise((resolve) => {
      this.#lineWanted = { capacity, resolve };
    });
  }

  get keysOpen() {
    return this.#keysOpen;
  }

  // The program takes the keys: what was typed so far does not count.
  openKeys() {
    this.#keysOpen = true;
    this.#lines = [];
    this.#keyboard.value = '';
    this.#editing.textContent = '';
  }

  closeKeys() {
    this.#keysOpen = false;
    this.#keyWanted = null;
    this.#setState('running');
  }

  // A promise of the next key pressed.
  readKey(capacity) {
    this.#setState('key');
    return new Promise((resolve) => {
      this.#keyWanted = { capacity, resolve };
    });
  }

  // Keeps the cursor in view, once per frame rather than once per write:
  // scrolling makes the browser lay the page out at once.
  #scrollSoon() {
    if (this.#scrollPending) return;
    this.#scrollPending = true;
    requestAnimationFrame(() => {
      this.#scrollPending = false;
      this.#editing.scrollIntoView({ block: 'nearest' });
    });
  }

  #setState(state) {
    this.#log.dataset.state = state;
  }

  #takeLine(capacity) {
    const line = this.#lines[0];
    if (line.length <= capacity) {
      this.#lines.shift();
      return line;
    }
    this.#lines[0] = line.subarray(capacity);
    return line.subarray(0, capacity);
  }

  // Hands text (a whole line, or what Ctrl-D sends) to the program.
  #handOver(text) {
    this.#output.appendData(text);
    this.#lines.push(this.#encoder.encode(text));
    if (this.#lineWanted) {
      const { capacity, resolve } = this.#lineWanted;
      this.#lineWanted = null;
      this.#setState('running');
      resolve(this.#takeLine(capacity));
    }
  }

  #pressKey(key) {
    if (!this.#keyWanted) return;
    const { capacity, resolve } = this.#keyWanted;
    this.#keyWanted = null;
    this.#setState('running');
    resolve(this.#encoder.encode(key).subarray(0, capacity));
  }

  #keyDown(event) {
    if (event.isComposing || Terminal.#MODIFIERS.has(event.key)) return;
    if (this.#keysOpen) {
      // Any key will do; the browser's own shortcuts still work.
      if (!event.ctrlKey && !event.metaKey && !/^F\d+$/.test(event.key)) event.preventDefault();
      this.#pressKey(event.key.length === 1 ? event.key : '\n');
    } else if (this.#onEnter) {
      if (event.key === 'Enter' && !event.repeat) {
        event.preventDefault();
        this.#onEnter();
      }
    } else if (event.key === 'Enter') {
      event.preventDefault();
      this.#handOver(`${this.#takeEdited()}\n`);
    } else if (event.ctrlKey && (event.key === 'd' || event.key === 'D')) {
      event.preventDefault();
      this.#handOver(this.#takeEdited());
    } else if (Terminal.#EDITING_KEYS.has(event.key)) {
      // The cursor stays at the end of the line, as in a terminal's line mode.
      event.preventDefault();
    }
  }

  // The textarea changed: typing, Backspace, pasting, a phone's keyboard.
  #typed() {
    let text = this.#keyboard.value;
    if (this.#keysOpen || this.#onEnter) {
      // A key a phone's keyboard sent without a key code.
      this.#keyboard.value = '';
      if (this.#keysOpen && text !== '') this.#pressKey(text[0]);
      return;
    }
    for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n')) {
      this.#keyboard.value = text.slice(end + 1);
      this.#handOver(text.slice(0, end + 1));
      text = this.#keyboard.value;
    }
    this.#editing.textContent = text;
    this.#scrollSoon();
  }

  #takeEdited() {
    const text = this.#keyboard.value;
    this.#keyboard.value = '';
    this.#editing.textContent = '';
    return text;
  }
}
