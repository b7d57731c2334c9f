// Check a reading, the panel below the console once a run's table is out:
// its fields (the output tubes, each tube's current, the cathode resistor's
// voltage, resistance and tubes, where the plate voltage was measured to),
// what each field says of what is typed there, and the answer's lines with
// each share drawn as a bar, on the panel and in the runs kept. The
// arithmetic and the words: reading.js.

import { fieldNumber } from './field-number.js';
import { numbersRead, shortest } from './numbers-read.js';
import { pageText } from './page-language.js';
import { ONE, WHOLE, fieldSays, readingAnswer, runAgainVoltage, written } from './reading.js';

// The share of the rating as a bar on one scale, 0 to SCALE % of the
// table's dissipation, the part above 100 % apart (in the danger
// notice's colour), for assistive technology a meter labelled with its
// tube.
const SCALE = 120;
function shareBar(share, tube) {
  const bar = document.createElement('span');
  bar.className = 'share';
  bar.role = 'meter';
  bar.ariaValueMin = '0';
  bar.ariaValueMax = String(SCALE);
  bar.ariaValueNow = String(Math.min(share, SCALE));
  bar.ariaValueText = `${written(share, share > 100 && share < 101 ? ONE : WHOLE)} %`;
  bar.ariaLabel = tube ? pageText('reading.tubeShare', { number: tube }) : pageText('reading.share');
  const part = (from, to) => {
    const box = document.createElement('span');
    box.style.width = `${(Math.max(0, Math.min(share, to) - from) * 100) / SCALE}%`;
    return box;
  };
  bar.append(part(0, 100), part(100, SCALE));
  return bar;
}

// The answer's lines into element, one after another, each answer with its
// share's bar, an answer over the rating marked (.over); each a paragraph
// of its own, or (lines) a line of element's text.
export function showAnswer(element, reading, paragraphs) {
  element.replaceChildren(...readingAnswer(reading).flatMap(({ text, over, share, tube }, i) => {
    const box = document.createElement(paragraphs ? 'p' : 'span');
    box.textContent = text;
    if (share !== undefined) box.prepend(shareBar(share, tube));
    if (over) box.className = 'over';
    return paragraphs || i === 0 ? [box] : ['\n', box];
  }));
}

// What each field holds for a run until changed (the output tubes stay).
const FIRST = { current: '', volts: '', ohms: '1', tubes: '1' };

// The panel in section (page.html's #reading: its heading, a label for
// each field (the output tubes; the current, in #reading-currents; the
// cathode's volts, in #reading-volts, ohms and tubes) with the field, named,
// and a line for its fault, and the answer, #reading-answer); with several
// output tubes, a current field a tube, and a volts field a tube where each
// has its own resistor; the plate voltage measured to the cathode or to
// chassis, and then a button that runs the program again with the
// plate-to-cathode voltage, runAgain(voltage, dissipation) (each as the
// program reads it). changed(reading) hears each change of what the
// fields read: the reading to keep with the run, or null. Returns
// { show(pieces), hide(), retell() }: show() once the run has ended, the
// panel for the table that pieces, the text handed to the program, gave
// (none where a read failed or gave no positive number), its first current
// field brought on screen; hide() for the next run, retell() in another
// language. The output tubes and where the plate voltage was measured to
// stay for the next run: the same amplifier.
export function readingPanel(section, changed, runAgain) {
  const field = (name) => section.querySelector(`input[name="${name}"]`).parentElement;
  const groups = { current: section.querySelector('#reading-currents'), volts: section.querySelector('#reading-volts') };
  let table = null; // { voltage, dissipation }
  let outputTubes = 1;
  const button = section.querySelector('#reading-again');
  let again = null; // the plate-to-cathode voltage it runs the program with
  button.addEventListener('click', () => runAgain(String(again), String(table.dissipation)));

  // The table for the text handed to the program, or null.
  const tableOf = (pieces) => {
    const [voltage, dissipation] = numbersRead(pieces);
    const positive = (x) => Number.isFinite(x) && x > 0;
    return positive(voltage) && positive(dissipation)
      ? { voltage: shortest(voltage), dissipation: shortest(dissipation) } : null;
  };
  // Brought on screen once the console has scrolled its own line there.
  const inReach = (element) => requestAnimationFrame(() => element.scrollIntoView({ block: 'nearest' }));

  // What a field holds, its fault said: the number, or null.
  const readField = (label, name) => {
    const [, input, line] = label.children;
    const [message, values, wrong] = fieldSays(name, input.value) ?? [];
    line.textContent = message ? pageText(message, values) : '';
    input.ariaInvalid = wrong ? 'true' : null;
    return wrong ? null : fieldNumber(input.value);
  };
  // A group's fields, count of them (the first is the page's own, the rest
  // copies of it, each empty at first), each labelled: with one, as the
  // page says it; with more, by its tube ("Tube 2 (mA)").
  const fit = (group, count, key) => {
    while (group.children.length > count) group.lastElementChild.remove();
    while (group.children.length < count) {
      const copy = group.firstElementChild.cloneNode(true);
      copy.querySelector('input').value = '';
      group.append(copy);
    }
    [...group.children].forEach((label, i) => {
      const span = label.firstElementChild;
      if (count === 1) {
        span.dataset.message = `reading.${group === groups.current ? 'current' : 'volts'}`;
        span.textContent = pageText(span.dataset.message);
      } else {
        delete span.dataset.message;
        span.textContent = pageText(key, { number: i + 1 });
      }
    });
    return [...group.children];
  };

  const update = () => {
    outputTubes = readField(field('outputTubes'), 'outputTubes') ?? outputTubes;
    const ohms = readField(field('ohms'), 'ohms');
    const tubes = readField(field('tubes'), 'tubes');
    const several = outputTubes > 1;
    const each = (name, count, key) => fit(groups[name], count, key).map((label) => readField(label, name));
    const currents = each('current', outputTubes, 'reading.tubeCurrent');
    const volts = each('volts', several && tubes === 1 ? outputTubes : 1, 'reading.tubeVolts');
    const chassis = section.querySelector('select[name="measuredTo"]').value === 'chassis';
    const numbers = {
      current: several ? currents : currents[0],
      volts: volts.length > 1 ? volts : volts[0],
      ohms, tubes, ...(several ? { outputTubes } : {}), ...(chassis ? { measuredTo: 'chassis' } : {}),
    };
    const anything = [...currents, ...volts].some((number) => number !== null);
    const reading = table && anything ? { ...table, ...numbers } : null;
    showAnswer(section.querySelector('#reading-answer'), reading, true);
    again = reading && runAgainVoltage(reading);
    button.hidden = !again;
    if (again) button.textContent = pageText('reading.again', { voltage: written(again) });
    changed(reading);
  };
  const tell = () => {
    if (!table) return;
    section.querySelector('h2').textContent = pageText('reading.heading',
      { voltage: written(table.voltage), dissipation: written(table.dissipation) });
    update();
  };
  section.addEventListener('input', update);

  return {
    show(pieces) {
      table = tableOf(pieces);
      section.hidden = !table;
      tell();
      if (table) inReach(groups.current.firstElementChild);
    },
    hide() {
      section.hidden = true;
      table = null;
      section.querySelector('h2').textContent = '';
      for (const [name, value] of Object.entries(FIRST)) {
        for (const input of section.querySelectorAll(`input[name="${name}"]`)) input.value = value;
      }
      update();
    },
    retell: tell,
  };
}
