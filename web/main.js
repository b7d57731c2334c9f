// The page's start, which puts the console's parts and the rest of the page
// together: the console and the keypad first; the program, gzip-compressed
// (in the single page inlined in base93, beside the hosted page a file of
// its own), run as soon as it is compiled; the runs kept, the tube list and
// the reading panel once the first prompt is on screen. The steps, and why:
// doc/page-design.md, "The start in steps".

import { fromBase93 } from './base93.js';
import { ConsoleView } from './console-view.js';
import { hostPage } from './hosted.js';
import { Keyboard } from './keyboard.js';
import { keypad } from './keypad.js';
import { LineDiscipline } from './line-discipline.js';
import { pageLanguage, pageText } from './page-language.js';
import { readingPanel } from './reading-panel.js';
import { RunRecord } from './run-record.js';
import { RunsKept } from './runs-kept.js';
import { tubeList } from './tube-list.js';
import { WasiHost } from './wasi-host.js';

// The console font's character width per font size, for the style sheet to
// choose the size at which the program's widest line fits the screen.
function measureCell(log) {
  const probe = document.createElement('span');
  probe.style.cssText = 'position:absolute;visibility:hidden;font-size:100px;white-space:pre';
  probe.textContent = '0'.repeat(10);
  log.append(probe);
  const cell = probe.getBoundingClientRect().width / 1000;
  probe.remove();
  if (cell > 0) document.documentElement.style.setProperty('--cell', cell.toFixed(4));
}

// The bytes of a script element of the page's that holds them
// gzip-compressed in base93.
function unpacked(id) {
  const compressed = fromBase93(document.getElementById(id).textContent.trim());
  const stream = new Blob([compressed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(stream);
}

// The hosted page's program, fetched (its worker keeps it for use offline).
async function fetchedProgram() {
  const response = await fetch('valthorniquemar-wasm.bin');
  if (!response.ok) throw new Error(`valthorniquemar-wasm.bin: ${response.status} ${response.statusText}`);
  return new Response(response.body.pipeThrough(new DecompressionStream('gzip')));
}

async function compileProgram() {
  const program = HOSTED ? await fetchedProgram() : unpacked('program');
  return WebAssembly.compile(await program.arrayBuffer());
}

// A moment for the browser between the start's steps: it paints, and
// answers a tap, before the next step, so that no step holds a slow phone's
// page for long.
function nextTask() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// A promise that resolves once the console's first prompt is on screen (the
// program waits for the first time, and a frame has been drawn), a moment
// after; or once the first run is over, should it never wait (over()).
function firstWait(discipline) {
  let over;
  const waited = new Promise((resolve) => {
    over = resolve;
    const shown = () => {
      if (discipline.state === 'running') return;
      discipline.removeEventListener('state', shown);
      requestAnimationFrame(() => setTimeout(resolve, 0));
    };
    discipline.addEventListener('state', shown);
  });
  return { waited, over };
}

// The page in its language's texts should the start fail: it says why.
function failed(error) {
  const ending = document.getElementById('ending');
  ending.textContent = pageLanguage.ready ? pageText('error.start', { error: error.message })
    : error.message;
  ending.hidden = false;
  pageLanguage.reveal();
}

async function start() {
  // The program compiles while the page is laid out and its texts are put
  // in their language. The console's font is measured before the page is
  // first painted, which lays it out once with that font in any case.
  const compiling = compileProgram();
  compiling.catch(() => {}); // its failure is the start's, below
  if (HOSTED) hostPage(); // (a build setting: the single page has no worker nor manifest)
  const shown = pageLanguage.early();
  const log = document.getElementById('console');
  measureCell(log);
  const ending = document.getElementById('ending');
  const again = document.getElementById('again');
  const note = document.getElementById('note');
  let run = null; // the next run, once the program is compiled
  const discipline = new LineDiscipline();
  const view = new ConsoleView(log, discipline, { ending, besides: [note] });
  const keyboard = new Keyboard(document.getElementById('keyboard'), log.parentElement, discipline, view,
    () => run?.());
  const record = new RunRecord(discipline, keyboard, view, {
    caption: document.getElementById('caption'), note, hint: document.getElementById('hint'),
  });
  keypad(document.getElementById('keypad'), keyboard);
  let bench = null; // the runs kept, the tube list and the reading panel
  pageLanguage.onChange(() => {
    record.retell();
    bench?.runs.retell();
    bench?.tubes.retell();
    bench?.reading.retell();
  });
  const first = firstWait(discipline);
  // The page's texts in their language: a page shown in the language its
  // HTML holds needs none for its first screen, and unpacks them once the
  // prompt is shown; another's, beside the program's compile. (The
  // console's hint, one of them, is said once they are there.)
  const texts = (shown ? first.waited : Promise.resolve()).then(() => unpacked('messages').json())
    .then((bundle) => pageLanguage.start(bundle));
  texts.catch(() => {}); // its failure is the start's, below
  // Below the console: the runs kept, the tube list, the reading panel,
  // once the first prompt is shown.
  const benchReady = Promise.all([texts, first.waited]).then(() => {
    const runs = new RunsKept(document.getElementById('earlier'), document.getElementById('runs-status'));
    const tubes = tubeList(document.getElementById('tube'), { discipline, keyboard, record });
    // A reading checked against the run's table is kept with the run.
    const reading = readingPanel(document.getElementById('reading'), (measured) => {
      record.measured = measured;
      runs.readingChanged(measured);
    }, (voltage, dissipation) => {
      // The next run with the plate-to-cathode voltage typed at its first
      // prompt, and the same tube (the list types its dissipation) or the
      // same dissipation typed.
      const lines = tubes.again() ? [voltage] : [voltage, dissipation];
      const typeLine = () => {
        if (discipline.state !== 'reading') return;
        for (const key of lines.shift()) keyboard.key(key);
        keyboard.key('Enter');
        if (lines.length === 0) discipline.removeEventListener('state', typeLine);
      };
      discipline.addEventListener('state', typeLine);
      run();
    });
    bench = { runs, tubes, reading };
    return bench;
  });
  benchReady.catch(failed);
  const module = await compiling;

  let running = false;
  run = async () => {
    if (running) return;
    running = true;
    ending.hidden = true;
    // The run that has ended stays on the page as it was, above the next.
    if (discipline.text !== '') bench.runs.keep(record.record);
    discipline.reset();
    bench?.reading.hide();
    if (bench) {
      keyboard.focus();
      await nextTask();
    } else {
      // The first run starts at once, with nothing to paint before it; the
      // keys come to the console with its prompt (a focus lays the page out).
      first.waited.then(() => keyboard.focus());
    }
    try {
      await new WasiHost(discipline).run(module, 'valthorniquemar');
    } catch (error) {
      // This run failed (the browser out of memory, say): the console says
      // why, and the page still offers to run it again.
      discipline.write(new TextEncoder().encode(`\n${pageText('error.run', { error: error.message })}\n`));
    } finally {
      running = false;
    }
    // (A first run that ended at once waits for the rest of the page.)
    first.over();
    const { runs, reading } = await benchReady;
    ending.hidden = false;
    discipline.end();
    runs.ended(record.record);
    reading.show(discipline.handed);
  };
  again.addEventListener('click', run);
  await Promise.all([run(), texts]);
}

start().catch(failed);
