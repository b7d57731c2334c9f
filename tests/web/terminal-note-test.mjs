// The note in the page's console and in the record of each run that the
// console hands to the runs kept above it, with the real program: the
// page's own modules (the console's line discipline, view and keyboard, the
// run's record, wasi-host.js and what they import) under node, on a
// stand-in for the few parts of the page they touch. Each run is typed
// line by line with Enter, a key ends its pause, and the next run begins as
// the page begins it. A run's record holds its text and its note, empty
// when there was none: a note left over from an earlier run would show as
// that run's note. (That a kept run shows no note's box for an empty note
// is the browser check's, in notes-kept-checks.mjs.)
//
//   terminal-note-test.mjs PROGRAM.wasm MESSAGES.json
//
// (MESSAGES.json: the bundle of the page's texts; the notes are English's.)

import assert from 'node:assert/strict';
import fs from 'node:fs';

const [program, messages] = process.argv.slice(2);

// The page as the scripts see it: elements with children, text, events.
class Element {
  constructor(tagName, id = '') {
    Object.assign(this, { tagName, id, className: '', textContent: '', value: '', hidden: false,
      dataset: {}, children: [], parentElement: null, listeners: {} });
  }

  append(...nodes) {
    for (const node of nodes) {
      node.parentElement = this;
      this.children.push(node);
    }
  }

  replaceChildren(...nodes) {
    this.children = [];
    this.append(...nodes);
  }

  addEventListener(type, listener) {
    (this.listeners[type] ??= []).push(listener);
  }

  dispatch(type, event) {
    for (const listener of this.listeners[type] ?? []) listener(event);
  }

  get selectionStart() {
    return this.value.length;
  }

  get selectionEnd() {
    return this.value.length;
  }

  focus() {
    document.activeElement = this;
  }

  scrollIntoView() {}
}
const document = {
  activeElement: null,
  createElement: (tagName) => new Element(tagName),
  createTextNode: (data) => ({ data, appendData(more) { this.data += more; } }),
  getSelection: () => ({ isCollapsed: true }),
};
Object.assign(globalThis, {
  document,
  window: { addEventListener() {} },
  requestAnimationFrame: (callback) => setImmediate(callback),
  matchMedia: () => ({ matches: false }),
});
const { pageLanguage } = await import('../../web/page-language.js');
const { LineDiscipline } = await import('../../web/line-discipline.js');
const { ConsoleView } = await import('../../web/console-view.js');
const { Keyboard } = await import('../../web/keyboard.js');
const { RunRecord } = await import('../../web/run-record.js');
const { WasiHost } = await import('../../web/wasi-host.js');
pageLanguage.use(JSON.parse(fs.readFileSync(messages, 'utf8')), 'en');

const terminalBox = new Element('div', 'terminal');
const log = new Element('pre', 'console');
const keyboard = new Element('textarea', 'keyboard');
terminalBox.append(log, keyboard);
const note = new Element('p', 'note');
// The runs kept, as the console hands them over.
const kept = [];
const runs = { keep: (record) => kept.push(record) };
const discipline = new LineDiscipline();
const view = new ConsoleView(log, discipline, { ending: new Element('p', 'ending'), besides: [note] });
const keys = new Keyboard(keyboard, terminalBox, discipline, view, () => {});
const record = new RunRecord(discipline, keys, view, {
  caption: new Element('p', 'caption'), note, hint: new Element('p', 'hint'),
});
// The next run, as the page starts it: the run before kept.
const reset = () => {
  if (discipline.text !== '') runs.keep(record.record);
  discipline.reset();
};
const module = new WebAssembly.Module(fs.readFileSync(program));

// Waits for the console's state, for a minute at most.
const waitForState = async (state) => {
  const limit = Date.now() + 60000;
  while (log.dataset.state !== state) {
    assert.ok(Date.now() < limit, `the console to be ${state}, not ${log.dataset.state}`);
    await new Promise(setImmediate);
  }
};
const key = (name) => ({ key: name, keyCode: 0, repeat: false, isComposing: false, ctrlKey: false,
  metaKey: false, preventDefault() {} });

// One run: each line typed and Enter, a key at the pause; the note shown.
const run = async (lines) => {
  reset();
  const ended = new WasiHost(discipline).run(module, 'valthorniquemar');
  for (const line of lines) {
    await waitForState('reading');
    keyboard.value = line;
    keyboard.dispatch('keydown', key('Enter'));
  }
  await waitForState('key');
  const shown = note.textContent;
  keyboard.dispatch('keydown', key('x'));
  assert.equal(await ended, 0, 'the exit status');
  discipline.end();
  return shown;
};

// Each run typed, and the note it must show and keep: none where the program
// read what was meant.
const RUNS = [
  [['450', '25'], ''],
  [['640V'], '“640V”: the program took 640 as the plate voltage'],
  [['450 25'], ''],
  [['450', '6,5'], '“6,5”: the program reads no decimal comma'],
  [['640', '81'], ''],
  [['25', '450'], '“25” and “450”: the plate voltage comes first'],
];
for (const [lines, expected] of RUNS) {
  const shown = await run(lines);
  assert.ok(expected === '' ? shown === '' : shown.startsWith(expected), `${lines}: the note shown: ${shown}`);
}
reset();
assert.equal(note.textContent, '', 'the new run shows no note');
assert.equal(kept.length, RUNS.length, 'each run kept once');
for (const [i, [lines, expected]] of RUNS.entries()) {
  const { text, note: keptNote, caption } = kept[i];
  assert.ok(text.includes(`Type Plate Voltage (V): ${lines[0]}\n`), `run ${i + 1}'s text`);
  assert.ok(expected === '' ? keptNote === '' : keptNote.startsWith(expected), `run ${i + 1}'s note: ${keptNote}`);
  assert.equal(caption, '', `run ${i + 1} is named for nothing`);
}
console.log(`ok: ${RUNS.length} runs kept, ${kept.filter((run) => run.note !== '').length} with a note`);
