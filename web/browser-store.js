// The one keeper of what the page keeps in this browser's localStorage
// (nothing is sent anywhere): the runs, the user's own tubes, the language
// chosen. Each is kept under a key of its own as JSON, { format, ... }, the
// format saying which build's form it has. Storage may be blocked (a
// setting, a private window), full or hold what cannot be read: read() and
// write() say which, and never throw.

// The form of what this build writes.
export const FORMAT = 1;

// The key of what is kept for this page alone, named after the page (the
// file, or the hosted page's folder), so that two copies on one host keep
// apart: "valthorniquemar:runs:/tools/bias/".
export function pageKey(name) {
  const folder = location.protocol === 'file:' ? location.pathname : new URL('.', location.href).pathname;
  return `valthorniquemar:${name}:${folder}`;
}

// The place under key: { read(), write(value), remove() }.
export function browserStore(key) {
  let storage; // undefined until first used; null where blocked or switched off

  const open = () => {
    if (storage === undefined) {
      try {
        storage = window.localStorage ?? null;
      } catch {
        storage = null;
      }
    }
    return storage;
  };

  // A change written: null, else why not ('blocked' or 'full').
  const change = (how) => {
    if (!open()) return 'blocked';
    try {
      how(storage);
      return null;
    } catch (error) {
      // QuotaExceededError; NS_ERROR_DOM_QUOTA_REACHED in older Firefox.
      return /quota/i.test(error.name) ? 'full' : 'blocked';
    }
  };

  return {
    // What is kept: { status, value, text }; status 'blocked', 'none',
    // 'damaged' (not JSON: text is what is there) or 'read' (value).
    read() {
      let text;
      try {
        text = open()?.getItem(key);
      } catch {
        storage = null;
      }
      if (!storage) return { status: 'blocked' };
      if (text == null) return { status: 'none' };
      try {
        return { status: 'read', value: JSON.parse(text), text };
      } catch {
        return { status: 'damaged', text };
      }
    },
    // value (an object) kept, with the format: null, else why not.
    write(value) {
      return change((place) => place.setItem(key, JSON.stringify({ format: FORMAT, ...value })));
    },
    remove() {
      return change((place) => place.removeItem(key));
    },
  };
}
