// The page's start: the program, inlined as gzip-compressed base64, is
// compiled once and run in the console; once it has ended the page says so
// and offers to run it again.

'use strict';

async function compileProgram() {
  const text = document.getElementById('program').textContent.trim();
  const binary = atob(text);
  const compressed = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) compressed[i] = binary.charCodeAt(i);
  const stream = new Blob([compressed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return WebAssembly.compile(await new Response(stream).arrayBuffer());
}

async function start() {
  const log = document.getElementById('console');
  const ending = document.getElementById('ending');
  const again = document.getElementById('again');
  const terminal = new Terminal(log, document.getElementById('keyboard'));
  const module = await compileProgram();

  const run = async () => {
    ending.hidden = true;
    terminal.reset();
    terminal.focus();
    await new WasiHost(terminal).run(module, 'valthorniquemar');
    ending.hidden = false;
    terminal.ended(run);
  };
  again.addEventListener('click', run);
  await run();
}

start().catch((error) => {
  const ending = document.getElementById('ending');
  ending.textContent = `The program could not start: ${error.message}`;
  ending.hidden = false;
});
