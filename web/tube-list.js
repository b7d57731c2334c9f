// The list of output tubes beside the console, each the maximum plate
// dissipation from one data sheet (the page's data block "tubes"), then
// the user's own (own-tubes.js); a line below it names the source of the
// tube chosen. The tube chosen is the run's: its watts and Enter are typed
// at the dissipation prompt, as the keys would type them, and the run is
// named for it. When it is typed and when not: doc/page-design.md, "The
// tube chosen".

import { ownTubes } from './own-tubes.js';
import { pageText } from './page-language.js';

// The rating system's name is a message of the page's language.
const RATINGS = {
  'design-centre': 'tubes.designCentre',
  'design-maximum': 'tubes.designMaximum',
  'absolute-maximum': 'tubes.absoluteMaximum',
};

// What the run is for: "KT66, 25 W".
const named = ({ tube, watts }) => `${tube}, ${watts} W`;

// The source in short: maker, sheet, year and rating system, where known.
const source = ({ maker, sheet, year, rating }) => [maker, sheet, year, rating && pageText(RATINGS[rating])]
  .filter((part) => part !== null).join(', ');

// "KT88S — 50 W (Philips, KT88S data sheet, absolute-maximum)"; the
// user's own "7591 — 19 W (your own)".
const optionText = (tube) => (tube.own ? pageText('tubes.own', tube)
  : `${[tube.tube, ...tube.others].join(' / ')} — ${tube.watts} W (${source(tube)})`);

// The list in select, for the run in the console (the line discipline, the
// keyboard that types there, the run's record); returns { retell(), again() }:
// retell() says it again in the page's language, again() keeps the run's
// tube for the next.
export function tubeList(select, { discipline, keyboard, record }) {
  const sourceLine = document.getElementById('tube-source');
  const typedLine = document.getElementById('tube-typed');
  const listed = JSON.parse(document.getElementById('tubes').textContent)
    .map(([tube, others, watts, rating, maker, sheet, year, address]) => ({
      tube, others, watts, rating, maker, sheet, year, address,
    }));
  let tubes = listed;
  let chosen = null; // the run's tube
  let waiting = false; // chosen before the dissipation prompt, typed there
  let keep = false; // the next run has this run's tube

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
    record.caption = named(chosen);
    for (const key of String(chosen.watts)) keyboard.key(key);
    keyboard.key('Enter');
  };

  select.addEventListener('change', () => {
    const tube = tubes[select.value] ?? null;
    const { state } = discipline;
    if (!record.pastVoltage && (state === 'reading' || state === 'running')) {
      chosen = tube;
      waiting = tube !== null;
    } else if (tube && state === 'reading' && keyboard.typed === '') {
      chosen = tube;
      type();
    }
    show();
    // The keys back to the console, for the pause; a touch screen keeps
    // its keyboard put away.
    if (!matchMedia('(pointer: coarse)').matches) keyboard.focus();
  });

  // The run after one that has ended has no tube (one chosen before the
  // first run is that run's), unless it is run again with the same tube.
  discipline.addEventListener('start', () => {
    const same = keep;
    keep = false;
    if (discipline.state !== 'ended' || (chosen === null && !waiting)) return;
    waiting = same && chosen !== null;
    if (!waiting) chosen = null;
    show();
  });
  // The tube waiting for the dissipation prompt is typed once the program
  // reads there with nothing typed on the line, and given up should the
  // program read no line there or find one begun.
  discipline.addEventListener('state', () => {
    const { state } = discipline;
    if (waiting && state !== 'running' && (state !== 'reading' || record.pastVoltage)) {
      waiting = false;
      if (state === 'reading' && keyboard.typed === '') type();
      else chosen = null;
      show();
    }
    // At the dissipation prompt the list comes into view, for one hand on
    // a phone (the console then keeps its cursor's line in view, which
    // comes first where both do not fit).
    if (state === 'reading' && record.pastVoltage && keyboard.typed === '' && !waiting) {
      select.parentElement.scrollIntoView({ block: 'nearest' });
    }
  });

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
    // The next run has this run's tube, typed at its dissipation prompt:
    // whether there is one.
    again() {
      keep = chosen !== null;
      return keep;
    },
  };
}
