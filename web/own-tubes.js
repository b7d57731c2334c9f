// The user's own tubes: each a name and a plate dissipation from the user's
// own data sheet, added through the form under "Add a tube" and kept in
// this browser (browser-store.js). The form's fields are the page's own, not
// the program's: they read "25" and "25,5" alike. Under the form each tube
// has a button that removes it; the tube list (tube-list.js) lists them
// too, marked as the user's own. Storage that is blocked, full or damaged
// costs nothing else: the tubes stay while the page is open, and the
// form's line says so, once.

import { browserStore, pageKey } from './browser-store.js';
import { fieldNumber } from './field-number.js';
import { pageText } from './page-language.js';

// A tube as kept: a name of at most 40 characters (the field takes no
// more), without space at its ends, and positive, finite watts.
const good = (kept) => typeof kept?.tube === 'string' && /^\S(.{0,38}\S)?$/.test(kept.tube)
  && typeof kept.watts === 'number' && kept.watts > 0 && kept.watts < Infinity;

// The user's own tubes, as { tube, watts, own: true } each; changed(tubes)
// whenever one is added or removed.
export function ownTubes(changed) {
  const [open, box, form, name, watts, line, list] = ['own-open', 'own-box', 'own-tube', 'own-name',
    'own-watts', 'own-said', 'own-list'].map((id) => document.getElementById(id));
  // "Add a tube" opens and closes the form and the list. (A button, not a
  // details element: with a closed details on the page, Chromium took 50 s,
  // not 2, over a paste of 100,000 lines into the console.)
  open.addEventListener('click', () => {
    box.hidden = !box.hidden;
    open.setAttribute('aria-expanded', String(!box.hidden));
  });
  const store = browserStore(pageKey('tubes'));
  let tubes = [];
  const said = new Set();

  // The message tubes.NAME on the form's line ('' for none); the page says
  // it again in another language (data-message). A trouble with the
  // storage is said once.
  const say = (what, once) => {
    if (said.has(what)) return;
    if (once) said.add(what);
    if (what) line.dataset.message = `tubes.${what}`;
    else delete line.dataset.message;
    line.textContent = what && pageText(`tubes.${what}`);
  };

  const keep = () => {
    if (store.write({ tubes: tubes.map(({ tube, watts: w }) => ({ tube, watts: w })) })) say('notKept', true);
    list.replaceChildren(...tubes.map((tube, i) => {
      const item = document.createElement('li');
      const label = Object.assign(document.createElement('span'), { id: `own-${i}`, textContent: `${tube.tube}, ${tube.watts} W` });
      const remove = Object.assign(document.createElement('button'), { type: 'button', textContent: pageText('tubes.remove') });
      remove.dataset.message = 'tubes.remove';
      remove.setAttribute('aria-describedby', label.id);
      remove.addEventListener('click', () => {
        tubes = tubes.filter((other) => other !== tube);
        keep();
        (list.querySelector('button') ?? name).focus();
        changed(tubes);
      });
      item.append(label, ' ', remove);
      return item;
    }));
  };

  // Blocked storage is said once a tube is saved.
  const { status, value } = store.read();
  const kept = status === 'read' ? value?.tubes : [];
  if (status === 'damaged' || !Array.isArray(kept)) {
    say('damaged', true);
  } else {
    tubes = kept.filter(good).map(({ tube, watts: w }) => ({ tube, watts: w, own: true }));
    if (tubes.length < kept.length) say('damaged', true);
  }
  if (tubes.length > 0) keep();

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const tube = { tube: name.value.trim().replace(/\s+/g, ' '), watts: fieldNumber(watts.value), own: true };
    if (!good(tube)) {
      say('wanted');
      (good({ ...tube, watts: 1 }) ? watts : name).focus();
      return;
    }
    say('');
    tubes = [...tubes, tube];
    keep();
    form.reset();
    changed(tubes);
  });
  return tubes;
}
