// The list of output tubes beside the console: each the maximum plate
// dissipation from one data sheet (the page holds the list, checked at
// build time, in the data block "tubes": [tube, other names, watts, rating,
// maker, sheet, year or null] each). At the dissipation prompt, with
// nothing typed on the line yet, choosing a tube types its watts and Enter
// as the keys would, and names the run for it; at any other moment it types
// nothing. The list goes back to its first line after each choice.

import { pageText } from './page-language.js';

// How an option and a run's caption read; the rating system's name is a
// message of the page's language.
const TUBE_TEXTS = {
  RATINGS: {
    'design-centre': 'tubes.designCentre',
    'design-maximum': 'tubes.designMaximum',
    'absolute-maximum': 'tubes.absoluteMaximum',
  },
  // "EL34 / 6CA7 — 25 W (Philips 1958, design-maximum)"; "300B — 40 W
  // (Western Electric)" where the source names no rating system
  option: (names, watts, maker, year, rating) => {
    const sheet = year === null ? maker : `${maker} ${year}`;
    const source = rating === null ? sheet : `${sheet}, ${pageText(TUBE_TEXTS.RATINGS[rating])}`;
    return `${names.join(' / ')} — ${watts} W (${source})`;
  },
  // What the run is for: "EL34, 25 W"
  caption: (tube, watts) => `${tube}, ${watts} W`,
};

// The list in select; returns { retell() }, which says its options again in
// the page's language.
export function tubeList(select, terminal) {
  // The program's own prompt for the plate dissipation.
  const prompt = 'Type Plate Disipation (W): ';
  const tubes = JSON.parse(document.getElementById('tubes').textContent);
  const options = tubes.map((tube, index) => {
    const option = document.createElement('option');
    option.value = index;
    select.append(option);
    return option;
  });
  const tell = () => {
    for (const [index, [tube, others, watts, rating, maker, , year]] of tubes.entries()) {
      options[index].textContent = TUBE_TEXTS.option([tube, ...others], watts, maker, year, rating);
    }
  };
  tell();
  select.addEventListener('change', () => {
    const chosen = tubes[select.value];
    select.value = '';
    if (chosen && terminal.reading && terminal.typed === '' && terminal.text.includes(prompt)) {
      const [tube, , watts] = chosen;
      terminal.caption = TUBE_TEXTS.caption(tube, watts);
      for (const key of String(watts)) terminal.key(key);
      terminal.key('Enter');
    }
    // The keys back to the console, for the pause; a touch screen keeps
    // its keyboard put away.
    if (!matchMedia('(pointer: coarse)').matches) terminal.focus();
  });
  return { retell: tell };
}
