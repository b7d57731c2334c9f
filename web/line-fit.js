// Every line of the console, and of a run kept, stays on one line: the
// console's font fits the banner's and the table's widest lines (the style
// sheet's --columns), and a wider line (a failed read's prompt joined with
// the table's first line, a long paste) is set smaller in a box of its own,
// the rest as they are.

// The columns the console's font fits (the style sheet's --columns).
let fit;

// Whether a line of text, with one column to spare, is wider than the
// console's font fits; if so its box is set to fit it (.wide, its font made
// to fit --n columns), else as the rest. Tabs go to the next multiple of
// eight columns.
export function widen(box, line) {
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
