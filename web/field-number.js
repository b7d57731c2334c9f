// The numbers typed in the page's own fields (not the program's: it reads
// numbers with a point only), read as the user writes them.

// A number typed in one of the page's fields: digits with at most one
// decimal point or comma ("38.9", "38,9", ",5", "38."), white space around;
// null for an empty field, NaN for one that cannot be read.
export function fieldNumber(text) {
  const typed = text.trim();
  if (typed === '') return null;
  const number = /^(\d+[.,]?\d*|[.,]\d+)$/.test(typed) ? Number(typed.replace(',', '.')) : NaN;
  return Number.isFinite(number) ? number : NaN;
}
