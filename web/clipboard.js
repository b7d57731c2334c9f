// A text to the clipboard, or to another app through the browser's share.
// Where the browser refuses the clipboard's own call (a page opened from a
// file, an older browser), the text is selected in a field of its own and
// copied as a user would.

// Whether text is on the clipboard; the focus goes back to returnTo.
export async function copyText(text, returnTo) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const field = document.createElement('textarea');
    field.value = text;
    field.setAttribute('readonly', '');
    field.className = 'copying';
    document.body.append(field);
    field.select();
    field.setSelectionRange(0, text.length);
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch {
      // Not copied.
    }
    field.remove();
    returnTo.focus({ preventScroll: true });
    return copied;
  }
}

// Text shared with another app, where the browser shares: 'shared', or
// 'cancelled' by the user; null where it cannot (copy it instead).
export async function shareText(title, text) {
  if (!navigator.share) return null;
  try {
    await navigator.share({ title, text });
    return 'shared';
  } catch (error) {
    return error.name === 'AbortError' ? 'cancelled' : null;
  }
}
