// The list of output tubes beside the console: each the maximum plate
// dissipation from one data sheet (the page holds the list, checked at
// build time, in the data block "tubes": [tube, other names, watts, rating,
// maker, sheet, year or null, address] each), then the user's own
// (own-tubes.js). Each option names its sheet; a line below the list names
// the source of the tube chosen, its address as a link (the user's own are
// marked as such).
//
// The tube chosen is the run's: its watts and Enter are typed at the
// dissipation prompt, as the keys would type them, and the run is named for
// it. Chosen at that prompt with nothing typed on the line, it is typed at
// once. Chosen before that prompt has come, it is typed when it comes (a
// line below the console says so until then), unless a figure has been
// begun there or typed ahead: then the run has no tube. Choosing no tube
// takes it back. At any other moment (a figure begun, the pause, the end) a
// choice types nothing and the list shows the run's tube again. Each run
// starts with none.

import { ownTubes } from './own-tubes.js';
import { pageText } from './page-language.js';

// The rating system's name is a message of the page's language.
const RATINGS = {
  'design-centre': 'tubes.designCentre',
  'design-maximum': 'tubes.designMaximum',
  'absolute-maximum': 'tubes.absoluteMaximum',
};

// The program's own prompt for the plate dissipation.
const PROMPT = 'Type Plate Disipation (W): ';

// What the run is for: "KT66, 25 W".
const named = ({ tube, watts }) => `${tube}, ${watts} W`;

// The source in short: maker, sheet, year and rating system, where known.
const source = ({ maker, sheet, year, rating }) => [maker, sheet, year, rating && pageText(RATINGS[rating])]
  .filter((part) => part !== null).join(', ');

// "KT88S — 50 W (Philips, KT88S data sheet, absolute-maximum)"; the
// user's own "7591 — 19 W (your own)".
const optionText = (tube) => (tube.own ? pageText('tubes.own', tube)
  : `${[tube.tube, ...tube.others].join(' / ')} — ${tube.watts} W (${source(tube)})`);

// The list in select; returns { retell() }, which says it again in the
// page's language.
export function tubeList(select, terminal) {
  const log = document.getElementById('console');
  const sourceLine = document.getElementById('tube-source');
  const typedLine = document.getElementById('tube-typed');
  const listed = JSON.parse(document.getElementById('tubes').textContent)
    .map(([tube, others, watts, rating, maker, sheet, year, address]) => ({
      tube, others, watts, rating, maker, sheet, year, address,
    }));
  let tubes = listed;
  let chosen = null; // the run's tube
  let waiting = false; // chosen before the dissipation prompt, typed there

  const tellOptions = () => {
    select.replaceChildren(select.options[0], ...tubes.map((tube, i) => new Option(optionText(tube), i)));
  };

  // The list, the source and the line below the console as the choice is.
  const show = () => {
    if (!tubes.includes(chosen)) {
      chosen = null;
      waiting = false;
    }
    select.value = chosen ? tubes.indexOf(chosen) : '';
    sourceLine.replaceChildren();
    // The user's own is marked as such in the list.
    if (chosen && !chosen.own) {
      // A page of its own: the run in the console stays.
      const link = Object.assign(document.createElement('a'), {
        href: chosen.address, rel: 'noopener', target: '_blank', textContent: chosen.address,
      });
      sourceLine.append(`${pageText('tubes.source')} ${source(chosen)}, `, link);
    }
    typedLine.textContent = waiting ? pageText('tubes.typed', chosen) : '';
  };

  const type = () => {
    terminal.caption = named(chosen);
    for (const key of String(chosen.watts)) terminal.key(key);
    terminal.key('Enter');
  };

  const atPrompt = () => terminal.text.includes(PROMPT);

  select.addEventListener('change', () => {
    const tube = tubes[select.value] ?? null;
    const state = log.dataset.state;
    if (!atPrompt() && (state === 'reading' || state === 'running')) {
      chosen = tube;
      waiting = tube !== null;
    } else if (tube && state === 'reading' && terminal.typed === '') {
      chosen = tube;
      type();
    }
    show();
    // The keys back to the console, for the pause; a touch screen keeps
    // its keyboard put away.
    if (!matchMedia('(pointer: coarse)').matches) terminal.focus();
  });

  // The console's every change of state (data-state): the next run, after
  // the end, has no tube; the tube waiting for the dissipation prompt is typed once the
  // program reads there with nothing typed on the line, and given up
  // should the program read no line there or find one begun.
  new MutationObserver((changes) => {
    const state = log.dataset.state;
    const before = [chosen, waiting];
    if (changes.some((change) => change.oldValue === 'ended')) {
      chosen = null;
      waiting = false;
    } else if (waiting && state !== 'running' && (state !== 'reading' || atPrompt())) {
      waiting = false;
      if (state === 'reading' && terminal.typed === '') type();
      else chosen = null;
    }
    if (chosen !== before[0] || waiting !== before[1]) show();
    // At the dissipation prompt the list comes into view, for one hand on
    // a phone (the console then keeps its cursor's line in view, which
    // comes first where both do not fit).
    if (state === 'reading' && atPrompt() && terminal.typed === '' && !waiting) {
      select.parentElement.scrollIntoView({ block: 'nearest' });
    }
  }).observe(log, { attributeFilter: ['data-state'], attributeOldValue: true });

  const own = ownTubes((mine) => {
    tubes = [...listed, ...mine];
    tellOptions();
    show();
  });
  tubes = [...listed, ...own];
  tellOptions();
  show();
  return {
    retell() {
      tellOptions();
      show();
    },
  };
}
