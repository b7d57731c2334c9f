// The runs kept: each run that has ended stays on the page below the
// console, newest first, and in this browser's storage (browser-store.js),
// so that a reload or the app started again shows it once more. Each can be
// copied, shared or removed (with Undo); all can be removed or printed at
// once. What is stored, its bounds, and storage that fails:
// doc/page-design.md, "The runs kept".

import { browserStore, pageKey } from './browser-store.js';
import { copyText, shareText } from './clipboard.js';
import { inputNote } from './input-note.js';
import { lineBoxes } from './line-fit.js';
import { pageText } from './page-language.js';
import { showAnswer } from './reading-panel.js';
import { readingLines } from './reading.js';

// Every text this part of the page shows is a message of the page's
// language (runs.NAME); the title a share carries is the program's name.
const runsText = (name) => pageText(`runs.${name}`);
const SHARED_TITLE = 'VALTHORNIQUEMAR';

// The most runs stored, and the longest run stored (in characters).
const MOST = 50;
const LONGEST = 10000;

// When a run ended, as the page shows it.
const when = (time) => new Date(time).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });

// A run as it is copied and shared: what it was for (its caption, where it
// has one), when it ended, its text, then, after an empty line, the lines of
// the reading checked against its table.
export function runText(run) {
  const head = [run.caption, when(run.time), run.text].filter(Boolean).join('\n');
  const lines = readingLines(run.reading);
  return lines.length === 0 ? head : `${head}\n${lines.join('\n')}\n`;
}

export class RunsKept {
  #earlier; // the runs on the page, newest first
  #section; // the runs' part of the page, with its heading
  #bar; // printing and removing them all, or undoing a removal
  #removed = null; // what Undo brings back: { runs, ended }
  #status; // what went wrong with the storage, or with copying
  #store = browserStore(pageKey('runs'));
  #runs = []; // { time, text, note, caption, input, reading, element }, as on the page
  #ended = null; // the run in the console, ended and stored, not yet above it
  #said = new Set();
  #copiedButton = null;
  #count = 0;

  constructor(earlier, status) {
    this.#earlier = earlier;
    this.#status = status;
    this.#section = earlier.parentElement;
    this.#bar = document.createElement('p');
    this.#bar.className = 'runs-bar';
    earlier.before(this.#bar);
    for (const run of this.#load()) this.#show(run);
    this.#update();
  }

  // The run in the console has ended: stored now, shown above at keep().
  ended(record) {
    this.#ended = { ...record, time: Date.now() };
    this.#runs.push(this.#ended);
    this.#keepStored();
    this.#showStatus();
  }

  // The reading checked against the table of the run that has ended, kept
  // with it (null for none).
  readingChanged(reading) {
    if (!this.#ended) return;
    this.#ended.reading = reading;
    this.#keepStored();
  }

  // The run in the console makes way for the next: it stays above it.
  keep(record) {
    let run = this.#ended;
    this.#ended = null;
    if (run?.text === record.text) {
      Object.assign(run, record);
    } else {
      this.#runs = this.#runs.filter((other) => other !== run);
      run = { ...record, time: Date.now() };
      this.#runs.push(run);
    }
    this.#removed = null;
    this.#show(run);
    this.#keepStored();
    this.#update();
  }

  // Every run and button in the page's language now: each note said again
  // from what was typed (a run kept without it keeps its note as it was).
  retell() {
    for (const run of this.#runs) {
      if (run.note !== '' && run.input?.length) run.note = inputNote(run.input) ?? run.note;
    }
    this.#showAll();
    this.#update();
    this.#keepStored();
  }

  // Every run shown before, shown anew.
  #showAll() {
    const shown = this.#runs.filter((run) => run.element);
    this.#earlier.replaceChildren();
    this.#copiedButton = null;
    for (const run of shown) this.#show(run);
  }

  // The runs stored, as far as they can be read.
  #load() {
    const { status, value } = this.#store.read();
    if (status === 'blocked') {
      this.#say('blocked');
      return [];
    }
    if (status === 'none') return [];
    const runs = value?.runs;
    const strings = (run) => ['text', 'note', 'caption'].every((name) => typeof run?.[name] === 'string');
    const good = Array.isArray(runs) ? runs.filter((run) => strings(run) && Number.isFinite(run.time)) : [];
    if (!Array.isArray(runs) || good.length < runs.length) this.#say('damaged');
    // What was typed that the note is about, where it is kept and whole.
    const typed = (input) => (Array.isArray(input) && input.every((piece) => typeof piece === 'string')
      ? input : []);
    this.#runs = good.map(({ time, text, note, caption, input, reading }) => ({ time, text, note, caption,
      input: typed(input), reading: reading instanceof Object ? reading : null }));
    return this.#runs;
  }

  #keepStored() {
    const runs = this.#runs.filter((run) => run.text.length <= LONGEST)
      .slice(-MOST).map(({ time, text, note, caption, input, reading }) => ({ time, text, note, caption, input,
        reading }));
    const trouble = runs.length === 0 ? this.#store.remove() : this.#store.write({ runs });
    if (trouble) this.#say(trouble);
  }

  #say(what) {
    if (what !== 'notCopied' && this.#said.has(what)) return;
    this.#said.add(what);
    this.#label(this.#status, what);
    if (what === 'notCopied') this.#showStatus();
  }

  // What was said comes into view (below the line that ends a run).
  #showStatus() {
    if (this.#status.textContent !== '') this.#status.scrollIntoView({ block: 'nearest' });
  }

  #label(element, name) {
    element.dataset.message = `runs.${name}`;
    element.textContent = runsText(name);
  }


  // A button saying the message runs.NAME (data-message: the page says it
  // again in another language).
  #button(name, action) {
    const button = document.createElement('button');
    button.type = 'button';
    this.#label(button, name);
    button.addEventListener('click', action);
    return button;
  }

  // A run on the page, above those before it: what it was for (the
  // caption) and when it ended, its buttons, its text and its note.
  #show(run) {
    const element = document.createElement('div');
    element.className = 'run';
    const head = document.createElement('p');
    head.className = 'run-head';
    const label = document.createElement('span');
    label.id = `run-${++this.#count}`;
    if (run.caption) {
      label.append(Object.assign(document.createElement('strong'), { className: 'caption', textContent: run.caption }), ' · ');
    }
    const time = document.createElement('time');
    time.dateTime = new Date(run.time).toISOString();
    time.textContent = when(run.time);
    label.append(time);
    if (run.text.length > LONGEST) label.append(` (${runsText('tooLong')})`);
    const buttons = [
      this.#button('copy', (event) => this.#copy(runText(run), event.currentTarget)),
      this.#button('share', (event) => this.#share(run, event.currentTarget)),
      this.#button('remove', () => this.#remove([run])),
    ];
    const tools = document.createElement('span');
    tools.className = 'run-tools';
    for (const button of buttons) button.setAttribute('aria-describedby', label.id);
    tools.append(...buttons);
    head.append(label, tools);
    const text = document.createElement('pre');
    lineBoxes(text, run.text, text.appendChild(document.createTextNode('')));
    element.append(head, text);
    if (run.note) {
      const note = document.createElement('p');
      note.className = 'note';
      note.textContent = run.note;
      element.append(note);
    }
    if (readingLines(run.reading).length > 0) {
      const reading = document.createElement('p');
      reading.className = 'reading-lines';
      showAnswer(reading, run.reading, false);
      element.append(reading);
    }
    run.element = element;
    this.#earlier.prepend(element);
  }

  // The heading with the number of runs shown, and the bar: Undo after a
  // removal, printing and removing all while there are runs.
  #update() {
    const count = this.#earlier.children.length;
    this.#section.querySelector('h2').textContent = pageText('runs.heading', { count });
    const buttons = count ? [this.#button('print', () => window.print()),
      this.#button('removeAll', () => this.#remove(this.#runs))] : [];
    if (this.#removed) {
      const label = document.createElement('span');
      this.#label(label, 'removed');
      buttons.unshift(label, this.#button('undo', () => this.#undo()));
    }
    this.#bar.replaceChildren(...buttons);
    this.#bar.hidden = buttons.length === 0;
    this.#section.hidden = count === 0 && !this.#removed;
  }

  // Removes runs (all, or one), for Undo to bring back; the keys go to Undo.
  #remove(runs) {
    const ended = runs.includes(this.#ended) ? this.#ended : null;
    if (ended) this.#ended = null;
    this.#removed = { runs, ended };
    for (const run of runs) run.element?.remove();
    this.#runs = this.#runs.filter((other) => !runs.includes(other));
    this.#keepStored();
    this.#update();
    this.#bar.querySelector('button').focus();
  }

  #undo() {
    const { runs, ended } = this.#removed;
    this.#removed = null;
    this.#ended ??= ended;
    this.#runs = [...this.#runs, ...runs].sort((a, b) => a.time - b.time);
    this.#showAll();
    this.#keepStored();
    this.#update();
  }

  // The run's exact text on the clipboard.
  async #copy(text, button) {
    if (!await copyText(text, button)) {
      this.#say('notCopied');
      return;
    }
    // The button says so until another run is copied.
    if (this.#copiedButton) this.#label(this.#copiedButton, 'copy');
    this.#label(button, 'copied');
    this.#copiedButton = button;
  }

  // To another app, where the browser shares; else on the clipboard.
  async #share(run, button) {
    const text = runText(run);
    const title = [SHARED_TITLE, run.caption].filter(Boolean).join(': ');
    if (await shareText(title, text) === null) await this.#copy(text, button);
  }
}
