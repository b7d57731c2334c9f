// The user's own tubes: each a name and a plate dissipation from the user's
// own data sheet, added through the form under "Add a tube" and kept in
// this browser's localStorage (nothing is sent anywhere), under a key named
// after the page as the runs are. The form's fields are the page's own, not
// the program's: they read "25" and "25,5" alike. Under the form each tube
// has a button that removes it; the tube list (tube-list.js) lists them
// too, marked as the user's own. Storage that is blocked, full or damaged
// costs nothing else: the tubes stay while the page is open, and the
// form's line says so, once.

import { fieldNumber } from './field-number.js';
import { pageText } from './page-language.js';

// A tube as kept: a name of at most 40 characters (the field takes no
// more), without space at its ends, and positive, finite watts.
const good = ({ tube, watts }) => typeof tube === 'string' && /^\S(.{0,38}\S)?$/.test(tube)
  && typeof watts === 'number' && watts > 0 && watts < Infinity;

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
  const folder = location.protocol === 'file:' ? location.pathname : new URL('.', location.href).pathname;
  const key = `valthorniquemar:tubes:${folder}`;
  let storage = null;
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
    try {
      storage.setItem(key, JSON.stringify({ tubes: tubes.map(({ tube, watts: w }) => ({ tube, watts: w })) }));
    } catch {
      // Blocked, switched off (null) or full.
      say('notKept', true);
    }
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

  try {
    storage = window.localStorage;
    const kept = JSON.parse(storage?.getItem(key) ?? '{"tubes":[]}').tubes;
    tubes = kept.filter(good).map(({ tube, watts: w }) => ({ tube, watts: w, own: true }));
    if (tubes.length < kept.length) say('damaged', true);
  } catch {
    // Blocked (said once a tube is saved), or not the tubes kept.
    if (storage) say('damaged', true);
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
