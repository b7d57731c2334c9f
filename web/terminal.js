// The console in the page: a text log of what the program wrote and what the
// user typed, with the keyboard behaving as a terminal's does in line mode.
//
// Typed characters echo at the cursor; Backspace erases; Enter hands the
// line with its newline to the program, and Ctrl-D hands it without one (on
// an empty line, the end of input). Lines typed before the program reads
// wait for it, each read taking at most one line. While the program holds
// the keys open (its pause) every key press, and a tap or click on the
// console, goes to it alone, unechoed, and what was typed before is dropped.
//
// The keys arrive through a transparent textarea over the log: it takes the
// focus, opens the on-screen keyboard on phones and always holds the line
// being edited, so that a phone's own editing (Backspace, autocorrection)
// edits the line. Text with line breaks in it (a paste, a phone's Enter) is
// taken from the event that brings it, split into lines in one pass, and
// only what follows the last line break goes into the field: a pasted
// megabyte costs time in proportion to its size.
//
// The cursor's line stays on screen after every write, every key and every
// change of the visible part of the page (an on-screen keyboard opening);
// once the program has ended, the line that offers to run it again does.
//
// Beside the log, outside it, the page says what the log cannot: on a touch
// screen, a hint to tap the console while the program waits for typing and
// the keyboard is not there (and before the first tap); and a note when the
// program could not read what was typed as it was meant (inputNote); and
// the run's caption, what the page's own controls say it was for (a tube
// chosen from the list: "EL34, 25 W"). Each run's log, with its caption and
// note, stays on the page above the next run's. The hint and the note are
// the page's own texts, in its language (pageText): retell() says them
// again in another.
//
// Every line stays on one line: the console's font fits the banner's and
// the table's widest lines (the style sheet's --columns), and a wider line
// (a failed read's prompt joined with the table's first line, a long paste)
// is set smaller in a box of its own (lineBoxes), the rest as they are.
//
// Keys of the page's own (its keypad) go through key(), the same paths as
// the keyboard's: a character echoes, Backspace erases, Enter hands the
// line over; at the pause any key ends it; once the program has ended,
// Enter runs it again.

import { inputNote } from './input-note.js';
import { pageText } from './page-language.js';

// Keys that would move the caret off the line's end, keys that type
// nothing, and the input types of a line break.
const EDITING_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
  'Home', 'End', 'PageUp', 'PageDown', 'Delete']);
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta',
  'CapsLock', 'NumLock', 'ScrollLock', 'Fn', 'OS', 'Dead', 'Process']);
const LINE_BREAKS = new Set(['insertLineBreak', 'insertParagraph']);

// The columns the console's font fits (the style sheet's --columns).
let fit;

// Whether a line of text, with one column to spare, is wider than the
// console's font fits; if so its box is set to fit it (.wide, its font made
// to fit --n columns), else as the rest. Tabs go to the next multiple of
// eight columns.
function widen(box, line) {
  fit ??= Number(globalThis.getComputedStyle?.(document.documentElement).getPropertyValue('--columns')) || Infinity;
  let width = 1;
  for (const c of line) width = c === '\t' ? ((width - 1) | 7) + 2 : width + 1;
  box.className = width > fit ? 'wide' : '';
  if (width > fit) box.style.setProperty('--n', width);
  return width > fit;
}

// Text into a log: its lines (each but the last ended by a line break) into
// the text node tail, but a line wider than the font fits into a box of its
// own before place (null: at the log's end), a new text node after it.
// Returns the text node at the end.
export function lineBoxes(log, text, tail, place = null) {
  let from = 0;
  let start = 0;
  for (const line of text.split('\n')) {
    const box = document.createElement('span');
    if (widen(box, line)) {
      tail.appendData(text.slice(from, start));
      box.textContent = line;
      log.insertBefore(box, place);
      log.insertBefore(tail = document.createTextNode(''), place);
      from = start + line.length;
    }
    start += line.length + 1;
  }
  tail.appendData(text.slice(from));
  return tail;
}

export class Terminal {
  #log;
  #text = ''; // the log's text: what the program wrote and each line handed over
  #tail; // the text node of the log's last complete lines
  #open; // the line being written: its text, the line being typed, the cursor
  #openText;
  #editing; // the echo of the line being typed
  #cursor;
  #keyboard;
  #ending; // shown once the program has ended
  #hint; // where to tap, on a touch screen
  #note; // what the program could not read in this run
  #runs; // the runs before this one (RunsKept)
  #caption; // what this run is for, shown above its log
  #noteFor = null; // the text handed over that the note is about
  #touched = false; // the console has been tapped or typed at
  #handed = []; // the text handed over in this run, piece by piece; '' is the end
  #decoder = new TextDecoder();
  #encoder = new TextEncoder();
  #lines = []; // handed over, not yet read: Uint8Array each; empty is the end
  #nextLine = 0; // the first of #lines not yet read
  #lineWanted = null; // a read waiting: { capacity, resolve }
  #keyWanted = null;
  #keysOpen = false;
  #onEnter = null; // what Enter does once the program has ended
  #enterHeld = false; // the Enter that ran the program again is still down
  #scrollPending = false;
  // The reading checked against this run's table (reading.js), kept with the
  // run: null while none is typed.
  measured = null;

  constructor(log, keyboard, { ending, hint, note, runs, caption }) {
    this.#log = log;
    this.#keyboard = keyboard;
    this.#ending = ending;
    this.#hint = hint;
    this.#note = note;
    this.#runs = runs;
    this.#caption = caption;
    this.#openText = document.createTextNode('');
    this.#editing = document.createElement('span');
    this.#cursor = document.createElement('span');
    this.#cursor.id = 'cursor';
    this.#open = document.createElement('span');
    this.#open.append(this.#openText, this.#editing, this.#cursor);
    log.replaceChildren(this.#tail = document.createTextNode(''), this.#open);
    keyboard.addEventListener('keydown', (event) => this.#keyDown(event));
    keyboard.addEventListener('focus', () => this.#showHint());
    keyboard.addEventListener('blur', () => this.#showHint());
    keyboard.addEventListener('keyup', (event) => {
      if (event.key === 'Enter') this.#enterHeld = false;
    });
    keyboard.addEventListener('beforeinput', (event) => this.#beforeInput(event));
    keyboard.addEventListener('paste', (event) => this.#paste(event));
    keyboard.addEventListener('input', () => this.#typed());
    // A click or tap is the key the pause waits for; otherwise it puts the
    // keyboard here, unless it selected text to copy.
    log.parentElement.addEventListener('click', () => {
      if (!document.getSelection().isCollapsed) return;
      this.#touch();
      this.focus();
      if (this.#keysOpen) this.#pressKey('\n');
    });
    window.visualViewport?.addEventListener('resize', () => this.#scrollSoon());
    window.addEventListener('resize', () => this.#scrollSoon());
  }

  focus() {
    this.#keyboard.focus({ preventScroll: true });
  }

  // What this run is for, in a line of the page's above its log ('' for
  // nothing said); kept with the run.
  get caption() {
    return this.#caption.textContent;
  }

  set caption(text) {
    this.#caption.textContent = text;
    this.#caption.hidden = text === '';
  }

  // Whether the program waits for a line: what it has written in this run,
  // and the line typed so far, tell which line.
  get reading() {
    return this.#log.dataset.state === 'reading';
  }

  get text() {
    return this.#text;
  }

  get typed() {
    return this.#keyboard.value;
  }

  // The text handed to the program in this run, piece by piece ('' the end
  // of input).
  get handed() {
    return this.#noteFor ?? this.#handed;
  }

  // What pressing key does: 'Enter', 'Backspace' or a character (any other
  // key name at the pause). The keyboard's key-downs come here too; a
  // character typed there the browser puts into the field itself.
  key(key) {
    this.#touch();
    if (this.#keysOpen) {
      this.#pressKey(key.length === 1 ? key : '\n');
    } else if (this.#onEnter) {
      if (key === 'Enter') this.#runAgain();
    } else if (key === 'Enter') {
      this.#handOver([`${this.#takeEdited()}\n`]);
    } else {
      // The field's text changes as a key changes it, the caret at its end.
      const value = this.#keyboard.value;
      this.#keyboard.value = key === 'Backspace' ? value.replace(/.$/su, '') : value + key;
      this.#typed();
    }
  }

  // A fresh console for another run, below the earlier ones.
  reset() {
    if (this.#text !== '') this.#keep();
    this.caption = '';
    this.#text = '';
    this.#log.replaceChildren(this.#tail = document.createTextNode(''), this.#open);
    this.#openText.data = '';
    this.#editing.textContent = '';
    this.#fitOpen();
    this.#keyboard.value = '';
    this.#lines = [];
    this.#nextLine = 0;
    this.#lineWanted = null;
    this.#keyWanted = null;
    this.#keysOpen = false;
    this.#onEnter = null;
    this.#handed = [];
    this.#noteFor = null;
    this.measured = null;
    this.#note.textContent = '';
    this.#setState('running');
  }

  // Once the program has ended, Enter calls action.
  ended(action) {
    this.#onEnter = action;
    this.#setState('ended');
    this.#scrollSoon();
  }

  write(bytes) {
    this.#append(this.#decoder.decode(bytes, { stream: true }));
    this.#scrollSoon();
  }

  // Text at the log's end: its complete lines before the line being
  // written, the rest on it.
  #append(text) {
    this.#text += text;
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

  // The next line handed over, at most capacity bytes of it (the rest stays
  // for the next read); a promise of it when none is waiting yet.
  readLine(capacity) {
    if (this.#nextLine < this.#lines.length) return this.#takeLine(capacity);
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
    this.#noteFor = this.#handed;
    this.#note.textContent = inputNote(this.#handed) ?? '';
    this.#handed = [];
    this.#keysOpen = true;
    this.#lines = [];
    this.#nextLine = 0;
    this.#keyboard.value = '';
    this.#editing.textContent = '';
    this.#fitOpen();
  }

  closeKeys() {
    this.#keysOpen = false;
    this.#keyWanted = null;
    this.#setState('running');
  }

  // A promise of the next key pressed.
  readKey(capacity) {
    this.#setState('key');
    this.#scrollSoon();
    return new Promise((resolve) => {
      this.#keyWanted = { capacity, resolve };
    });
  }

  // The hint and every note, in the page's language now.
  retell() {
    this.#hint.textContent = '';
    this.#showHint();
    if (this.#noteFor) this.#note.textContent = inputNote(this.#noteFor) ?? '';
  }

  // Keeps the cursor's line (or, once the program has ended, the offer to
  // run it again) in view, once per frame rather than once per write:
  // scrolling makes the browser lay the page out at once.
  #scrollSoon() {
    if (this.#scrollPending) return;
    this.#scrollPending = true;
    requestAnimationFrame(() => {
      this.#scrollPending = false;
      // The note comes into view with the table it is about.
      const note = this.#note.textContent === '' ? [] : [this.#note];
      const targets = this.#onEnter ? [this.#ending] : [this.#cursor, ...note];
      for (const target of targets) {
        if (!target.hidden) target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      }
    });
  }

  #setState(state) {
    this.#log.dataset.state = state;
    this.#showHint();
    this.#scrollSoon();
  }

  // The console has been tapped or typed at: the hint has done its part.
  #touch() {
    if (this.#touched) return;
    this.#touched = true;
    this.#showHint();
  }

  // On a touch screen, while the program waits for typing or a key, a hint
  // where to tap: until the console's first tap, and whenever the keyboard
  // field has lost the focus.
  #showHint() {
    const waiting = { reading: 'hint.type', key: 'hint.key' }[this.#log.dataset.state];
    const away = !this.#touched || document.activeElement !== this.#keyboard;
    const shown = waiting !== undefined && away && matchMedia('(pointer: coarse)').matches;
    if (shown) this.#hint.textContent = pageText(waiting);
    if (this.#hint.hidden === shown) {
      this.#hint.hidden = !shown;
      this.#scrollSoon();
    }
  }

  // This run as it is: its text, as plain text, its note, what it was for
  // (the caption), and what was typed that the note is about (input), so
  // that the note can be said again in another language.
  get record() {
    const note = this.#note.textContent;
    return {
      text: this.#text, note, caption: this.caption ?? '',
      input: note === '' ? [] : this.#noteFor ?? [],
      reading: this.measured,
    };
  }

  // The run that ended stays on the page as it was.
  #keep() {
    this.#runs.keep(this.record);
  }

  #takeLine(capacity) {
    const line = this.#lines[this.#nextLine];
    if (line.length <= capacity) {
      this.#lines[this.#nextLine++] = null;
      if (this.#nextLine === this.#lines.length) {
        this.#lines = [];
        this.#nextLine = 0;
      }
      return line;
    }
    this.#lines[this.#nextLine] = line.subarray(capacity);
    return line.subarray(0, capacity);
  }

  // Hands lines (each a whole line, or the last one what Ctrl-D sends) to
  // the program, echoed all at once.
  #handOver(texts) {
    this.#append(texts.join(''));
    this.#handed.push(texts.join(''));
    for (const text of texts) this.#lines.push(this.#encoder.encode(text));
    if (this.#lineWanted) {
      const { capacity, resolve } = this.#lineWanted;
      this.#lineWanted = null;
      this.#setState('running');
      resolve(this.#takeLine(capacity));
    }
    this.#scrollSoon();
  }

  #pressKey(key) {
    if (!this.#keyWanted) return;
    const { capacity, resolve } = this.#keyWanted;
    this.#keyWanted = null;
    this.#setState('running');
    resolve(this.#encoder.encode(key).subarray(0, capacity));
  }

  #runAgain() {
    const action = this.#onEnter;
    this.#onEnter = null;
    action();
  }

  #keyDown(event) {
    if (event.key === 'Enter' && this.#enterHeld) {
      if (event.repeat) {
        // The Enter that started this run, repeating while held.
        event.preventDefault();
        return;
      }
      this.#enterHeld = false;
    }
    this.#touch();
    // A phone's keyboard (key code 229) says what it does in beforeinput.
    if (event.isComposing || event.keyCode === 229 || MODIFIERS.has(event.key)) return;
    if (this.#keysOpen) {
      // Any key will do; the browser's own shortcuts still work.
      if (!event.ctrlKey && !event.metaKey && !/^F\d+$/.test(event.key)) event.preventDefault();
      this.key(event.key);
    } else if (this.#onEnter) {
      if (event.key === 'Enter') {
        event.preventDefault();
        if (event.repeat) return;
        this.#enterHeld = true;
        this.key('Enter');
      }
    } else if (event.key === 'Enter') {
      event.preventDefault();
      this.key('Enter');
    } else if (event.ctrlKey && (event.key === 'd' || event.key === 'D')) {
      event.preventDefault();
      this.#handOver([this.#takeEdited()]);
    } else if (EDITING_KEYS.has(event.key)) {
      // The cursor stays at the end of the line, as in a terminal's line mode.
      event.preventDefault();
    }
  }

  // What a keyboard without key codes (a phone's) or a paste is about to
  // insert: a key at the pause, Enter once the program has ended, and any
  // text with line breaks in it are taken here, from the event's own data.
  #beforeInput(event) {
    this.#touch();
    const lineBreak = LINE_BREAKS.has(event.inputType);
    const text = lineBreak ? '\n' : event.data ?? event.dataTransfer?.getData('text/plain');
    if (this.#keysOpen || this.#onEnter) {
      if (!event.cancelable) return; // the input event clears the field
      event.preventDefault();
      if (this.#keysOpen) this.#pressKey(text?.[0] ?? '\n'); // Backspace too
      else if (this.#onEnter && text?.[0] === '\n') this.#runAgain();
    } else if (event.cancelable && text && /[\r\n]/.test(text)) {
      event.preventDefault();
      this.#insert(text);
    }
  }

  #paste(event) {
    if (this.#keysOpen || this.#onEnter) return; // beforeinput decides
    const text = event.clipboardData?.getData('text/plain');
    if (!text) return;
    event.preventDefault();
    this.#insert(text);
  }

  // Text inserted at the field's caret: every line it completes is handed
  // over, what follows the last line break stays in the field.
  #insert(text) {
    const field = this.#keyboard;
    const value = field.value;
    this.#take(value.slice(0, field.selectionStart) + text.replace(/\r\n?/g, '\n')
      + value.slice(field.selectionEnd), true);
  }

  // The textarea changed: typing, Backspace, a phone's keyboard.
  #typed() {
    const value = this.#keyboard.value;
    if (this.#keysOpen || this.#onEnter) {
      // A key a phone's keyboard sent without a key code.
      this.#keyboard.value = '';
      if (this.#keysOpen && value !== '') this.#pressKey(value[0]);
      else if (this.#onEnter && value.includes('\n')) this.#runAgain();
      return;
    }
    this.#take(value, value.includes('\n'));
  }

  // The field's text: its complete lines are handed over, the rest is the
  // line being edited.
  #take(text, hasLines) {
    if (hasLines) {
      // The lines are matched in the text up to its last line break only: a
      // regular expression engine without a linear fallback (JavaScriptCore's)
      // would try each character of an unfinished line as the start of one,
      // in time in the square of that line's length.
      const end = text.lastIndexOf('\n') + 1;
      const lines = text.slice(0, end).match(/[^\n]*\n/g) ?? [];
      const rest = text.slice(end);
      this.#keyboard.value = rest;
      if (lines.length > 0) this.#handOver(lines);
      text = rest;
    }
    this.#editing.textContent = text;
    this.#fitOpen();
    this.#scrollSoon();
  }

  #takeEdited() {
    const text = this.#keyboard.value;
    this.#keyboard.value = '';
    this.#editing.textContent = '';
    this.#fitOpen();
    return text;
  }
}
