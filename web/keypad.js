// The page's keypad below the console, on a touch screen: the digits, the
// point, Backspace and Enter, each doing what the same key does on a
// keyboard. A tap takes no focus, so the phone's own keyboard stays as it
// was: put away, or open for the letters the keypad lacks.

export function keypad(pad, terminal) {
  pad.addEventListener('mousedown', (event) => event.preventDefault());
  pad.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) terminal.key(button.dataset.key ?? button.textContent);
  });
}
