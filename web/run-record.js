// The run's record: what the page says about the run beside the console's
// log (the caption, what the run was for; the note at the pause, from
// input-note.js; the touch screen's hint where to tap), and what is kept of
// it once it has ended (its text, note, caption, what was typed, the
// reading). retell() says the hint and the note again in another language.

import { inputNote } from './input-note.js';
import { pageLanguage, pageText } from './page-language.js';

export class RunRecord {
  #discipline;
  #keyboard;
  #view;
  #caption;
  #note;
  #hint;
  #noteFor = null; // what was typed that the note is about
  // The reading checked against this run's table, kept with the run: null
  // while none is typed.
  measured = null;

  constructor(discipline, keyboard, view, { caption, note, hint }) {
    this.#discipline = discipline;
    this.#keyboard = keyboard;
    this.#view = view;
    this.#caption = caption;
    this.#note = note;
    this.#hint = hint;
    discipline.addEventListener('start', () => {
      this.caption = '';
      this.#noteFor = null;
      this.measured = null;
      note.textContent = '';
    });
    discipline.addEventListener('keys', () => {
      this.#noteFor = discipline.handed;
      note.textContent = inputNote(this.#noteFor) ?? '';
    });
    discipline.addEventListener('state', () => this.#showHint());
    for (const type of ['touch', 'focus', 'blur']) keyboard.addEventListener(type, () => this.#showHint());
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

  // Whether the program has asked for the plate dissipation: its prompt is
  // in the log.
  get pastVoltage() {
    return this.#discipline.text.includes(pageLanguage.programWords.dissipationPrompt);
  }

  // This run as it is: its text, as plain text, its note, what it was for
  // (the caption), what was typed that the note is about (input), so that
  // the note can be said again in another language, and the reading.
  get record() {
    const note = this.#note.textContent;
    return {
      text: this.#discipline.text, note, caption: this.caption,
      input: note === '' ? [] : this.#noteFor ?? [],
      reading: this.measured,
    };
  }

  // The hint and the note, in the page's language now.
  retell() {
    this.#hint.textContent = '';
    this.#showHint();
    if (this.#noteFor) this.#note.textContent = inputNote(this.#noteFor) ?? '';
  }

  // On a touch screen, while the program waits for typing or a key, a hint
  // where to tap: until the console's first tap, and whenever the keyboard
  // field has lost the focus.
  #showHint() {
    const waiting = { reading: 'hint.type', key: 'hint.key' }[this.#discipline.state];
    const away = !this.#keyboard.touched || !this.#keyboard.focused;
    // (Said once the page's texts are there.)
    const shown = waiting !== undefined && away && matchMedia('(pointer: coarse)').matches && pageLanguage.ready;
    if (shown) this.#hint.textContent = pageText(waiting);
    if (this.#hint.hidden === shown) {
      this.#hint.hidden = !shown;
      this.#view.scrollSoon();
    }
  }
}
