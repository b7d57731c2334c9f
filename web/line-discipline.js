// The console's line discipline, as a terminal's in line mode, with no page
// of its own: what the program writes, the lines handed to it and the keys
// at its pause. The WASI host talks to it alone; the view, the keyboard,
// the run's record and the tube list follow it by its events (output,
// state, start, keys), never through the page. Its events and reads:
// doc/page-design.md, "The console's parts".

export class LineDiscipline extends EventTarget {
  #state = 'running';
  #text = ''; // what the program wrote and each line handed over, this run
  #handed = []; // the text handed over in this run, piece by piece; '' is the end
  #beforeKeys = null; // what was handed over before the program took the keys
  #lines = []; // handed over, not yet read: Uint8Array each; empty is the end
  #nextLine = 0; // the first of #lines not yet read
  #lineWanted = null; // a read waiting: { capacity, resolve }
  #keyWanted = null;
  #keysOpen = false;
  #decoder = new TextDecoder();
  #encoder = new TextEncoder();

  get state() {
    return this.#state;
  }

  get text() {
    return this.#text;
  }

  get keysOpen() {
    return this.#keysOpen;
  }

  // The text handed to the program in this run before its pause (all of it
  // until then), piece by piece ('' the end of input).
  get handed() {
    return this.#beforeKeys ?? this.#handed;
  }

  // A fresh run.
  reset() {
    this.#text = '';
    this.#handed = [];
    this.#beforeKeys = null;
    this.#lines = [];
    this.#nextLine = 0;
    this.#lineWanted = null;
    this.#keyWanted = null;
    this.#keysOpen = false;
    this.#emit('start');
    this.#setState('running');
  }

  // The program has ended.
  end() {
    this.#setState('ended');
  }

  write(bytes) {
    this.#output(this.#decoder.decode(bytes, { stream: true }));
  }

  // The next line handed over, at most capacity bytes of it (the rest stays
  // for the next read); a promise of it when none is waiting yet. (The read
  // waits before it is said: a listener may hand a line over at once.)
  readLine(capacity) {
    if (this.#nextLine < this.#lines.length) return this.#takeLine(capacity);
    const line = new Promise((resolve) => {
      this.#lineWanted = { capacity, resolve };
    });
    this.#setState('reading');
    return line;
  }

  // Hands lines (each a whole line, or the last one what Ctrl-D sends) to
  // the program, echoed all at once.
  handOver(texts) {
    const text = texts.join('');
    this.#output(text);
    this.#handed.push(text);
    for (const line of texts) this.#lines.push(this.#encoder.encode(line));
    if (this.#lineWanted) {
      const { capacity, resolve } = this.#lineWanted;
      this.#lineWanted = null;
      this.#setState('running');
      resolve(this.#takeLine(capacity));
    }
  }

  // The program takes the keys: what was typed so far does not count.
  openKeys() {
    this.#beforeKeys = this.#handed;
    this.#handed = [];
    this.#keysOpen = true;
    this.#lines = [];
    this.#nextLine = 0;
    this.#emit('keys');
  }

  closeKeys() {
    this.#keysOpen = false;
    this.#keyWanted = null;
    this.#setState('running');
  }

  // A promise of the next key pressed.
  readKey(capacity) {
    const key = new Promise((resolve) => {
      this.#keyWanted = { capacity, resolve };
    });
    this.#setState('key');
    return key;
  }

  // A key for the pause: a character, or '\n' for any other key.
  pressKey(key) {
    if (!this.#keyWanted) return;
    const { capacity, resolve } = this.#keyWanted;
    this.#keyWanted = null;
    this.#setState('running');
    resolve(this.#encoder.encode(key).subarray(0, capacity));
  }

  #emit(type) {
    this.dispatchEvent(new Event(type));
  }

  #output(text) {
    this.#text += text;
    this.dispatchEvent(new CustomEvent('output', { detail: text }));
  }

  #setState(state) {
    this.#state = state;
    this.#emit('state');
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
}
