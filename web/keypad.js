// The page's keypad below the console, on a touch screen: the digits, the
// point, Backspace and Enter, each doing what the same key does on a
// keyboard. A tap takes no focus, so the phone's own keyboard stays as it
// was: put away, or open for the letters the keypad lacks. The keys go to
// the console, or to the page's own number field that has the focus (a
// reading's), at its caret; Enter types nothing there.

export function keypad(pad, keyboard) {
  pad.addEventListener('mousedown', (event) => event.preventDefault());
  pad.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    const key = button.dataset.key ?? button.textContent;
    // In a field a key types as the field's own keyboard would, at the
    // caret (the browser's editing, and its input event).
    if (!document.activeElement?.matches('input[inputmode="decimal"]')) keyboard.key(key);
    else if (key !== 'Enter') document.execCommand(key === 'Backspace' ? 'delete' : 'insertText', false, key);
  });
}
