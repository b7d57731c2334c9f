// The module imports WASI's functions and nothing else, so that any WASI
// runtime runs it, and exports what the page's host resumes it with.
//
//   imports-test.mjs program.wasm

import assert from 'node:assert/strict';
import fs from 'node:fs';

const module = new WebAssembly.Module(fs.readFileSync(process.argv[2]));
const foreign = WebAssembly.Module.imports(module)
  .filter((i) => i.module !== 'wasi_snapshot_preview1' || i.kind !== 'function');
assert.deepEqual(foreign, [], 'only WASI functions are imported');
const exported = WebAssembly.Module.exports(module).map((e) => e.name);
for (const name of ['_start', 'memory', 'asyncify_start_unwind', 'asyncify_stop_unwind',
  'asyncify_start_rewind', 'asyncify_stop_rewind', 'asyncify_get_state']) {
  assert.ok(exported.includes(name), `exports ${name}`);
}
