// The console's keyboard: a transparent field over the log takes the keys,
// a phone's own editing and pastes, echoes the line being typed and hands
// each line to the line discipline (Enter with its newline, Ctrl-D without
// one); at the pause every key and tap goes to the program alone, and once
// it has ended Enter runs it again. Events: touch (the console's first tap
// or key), focus and blur (the field's). The keys in full:
// doc/page-design.md, "Keys, pastes and the end".

// Keys that would move the caret off the line's end, keys that type
// nothing, and the input types of a line break.
const EDITING_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
  'Home', 'End', 'PageUp', 'PageDown', 'Delete']);
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta',
  'CapsLock', 'NumLock', 'ScrollLock', 'Fn', 'OS', 'Dead', 'Process']);
const LINE_BREAKS = new Set(['insertLineBreak', 'insertParagraph']);

export class Keyboard extends EventTarget {
  #field;
  #discipline;
  #view;
  #runAgain; // what Enter does once the program has ended
  #touched = false; // the console has been tapped or typed at
  #enterHeld = false; // the Enter that ran the program again is still down

  // field: the textarea; box: the console's box, whose tap is a key;
  // runAgain(): what Enter does once the program has ended.
  constructor(field, box, discipline, view, runAgain) {
    super();
    this.#field = field;
    this.#discipline = discipline;
    this.#view = view;
    this.#runAgain = runAgain;
    field.addEventListener('keydown', (event) => this.#keyDown(event));
    for (const type of ['focus', 'blur']) field.addEventListener(type, () => this.dispatchEvent(new Event(type)));
    field.addEventListener('keyup', (event) => {
      if (event.key === 'Enter') this.#enterHeld = false;
    });
    field.addEventListener('beforeinput', (event) => this.#beforeInput(event));
    field.addEventListener('paste', (event) => this.#paste(event));
    field.addEventListener('input', () => this.#typed());
    // A new run, or the program's pause: what was typed goes.
    for (const type of ['start', 'keys']) {
      discipline.addEventListener(type, () => {
        field.value = '';
      });
    }
    // A click or tap is the key the pause waits for; otherwise it puts the
    // keyboard here, unless it selected text to copy.
    box.addEventListener('click', () => {
      if (!document.getSelection().isCollapsed) return;
      this.#touch();
      this.focus();
      if (discipline.keysOpen) discipline.pressKey('\n');
    });
  }

  focus() {
    this.#field.focus({ preventScroll: true });
  }

  get focused() {
    return document.activeElement === this.#field;
  }

  get touched() {
    return this.#touched;
  }

  // The line typed so far.
  get typed() {
    return this.#field.value;
  }

  // What pressing key does: 'Enter', 'Backspace' or a character (any other
  // key name at the pause). The field's key-downs come here too; a
  // character typed there the browser puts into the field itself.
  key(key) {
    this.#touch();
    if (this.#paused) {
      this.#discipline.pressKey(key.length === 1 ? key : '\n');
    } else if (this.#ended) {
      if (key === 'Enter') this.#runAgain();
    } else if (key === 'Enter') {
      this.#handOver([`${this.#takeEdited()}\n`]);
    } else {
      // The field's text changes as a key changes it, the caret at its end.
      const value = this.#field.value;
      this.#field.value = key === 'Backspace' ? value.replace(/.$/su, '') : value + key;
      this.#typed();
    }
  }

  // The program holds the keys (its pause).
  get #paused() {
    return this.#discipline.keysOpen;
  }

  get #ended() {
    return this.#discipline.state === 'ended';
  }

  #handOver(texts) {
    this.#discipline.handOver(texts);
    this.#view.scrollSoon();
  }

  #touch() {
    if (this.#touched) return;
    this.#touched = true;
    this.dispatchEvent(new Event('touch'));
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
    if (this.#paused) {
      // Any key will do; the browser's own shortcuts still work.
      if (!event.ctrlKey && !event.metaKey && !/^F\d+$/.test(event.key)) event.preventDefault();
      this.key(event.key);
    } else if (this.#ended) {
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
    if (this.#paused || this.#ended) {
      if (!event.cancelable) return; // the input event clears the field
      event.preventDefault();
      if (this.#paused) this.#discipline.pressKey(text?.[0] ?? '\n'); // Backspace too
      else if (text?.[0] === '\n') this.#runAgain();
    } else if (event.cancelable && text && /[\r\n]/.test(text)) {
      event.preventDefault();
      this.#insert(text);
    }
  }

  #paste(event) {
    if (this.#paused || this.#ended) return; // beforeinput decides
    const text = event.clipboardData?.getData('text/plain');
    if (!text) return;
    event.preventDefault();
    this.#insert(text);
  }

  // Text inserted at the field's caret: every line it completes is handed
  // over, what follows the last line break stays in the field.
  #insert(text) {
    const field = this.#field;
    const value = field.value;
    this.#take(value.slice(0, field.selectionStart) + text.replace(/\r\n?/g, '\n')
      + value.slice(field.selectionEnd), true);
  }

  // The field changed: typing, Backspace, a phone's keyboard.
  #typed() {
    const value = this.#field.value;
    if (this.#paused || this.#ended) {
      // A key a phone's keyboard sent without a key code.
      this.#field.value = '';
      if (this.#paused && value !== '') this.#discipline.pressKey(value[0]);
      else if (this.#ended && value.includes('\n')) this.#runAgain();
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
      this.#field.value = rest;
      if (lines.length > 0) this.#handOver(lines);
      text = rest;
    }
    this.#view.editing = text;
    this.#view.scrollSoon();
  }

  #takeEdited() {
    const text = this.#field.value;
    this.#field.value = '';
    this.#view.editing = '';
    return text;
  }
}
