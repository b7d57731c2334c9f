#!/usr/bin/env node
// Runs the asyncified program under node's WASI the way the page runs it,
// except that every read suspends it: the program's stack is unwound into
// linear memory, back out to here, and rewound into the same read, which
// then reads. Standard input is this process's; "/dev/tty" is a keyboard
// whose every read gives one key, as the page's does at the pause.
//
//   suspend-every-read.mjs program.wasm
//
// The page suspends only when the terminal has nothing yet, so this is every
// path on which it can: a function on one of them that asyncify did not
// instrument ends the run with a trap (in a module built with asyncify's
// asserts) or wrong output.

import fs from 'node:fs';
import path from 'node:path';

const printWarning = process.listeners('warning');
process.removeAllListeners('warning');
process.on('warning', (warning) => {
  if (warning.name !== 'ExperimentalWarning') printWarning.forEach((print) => print(warning));
});
const { WASI } = await import('node:wasi');

const UNWINDING = 1;
const REWINDING = 2;
const ERRNO_SUCCESS = 0;
const ERRNO_NOENT = 44;
const devDescriptor = 3; // the only preopened directory
const keyDescriptor = 0x7fff0000;

class ProgramExit {
  constructor(status) {
    this.status = status;
  }
}

const program = process.argv[2];
const wasi = new WASI({
  version: 'preview1',
  args: [path.basename(program)],
  env: {},
  preopens: { '/dev': '/dev' },
  returnOnExit: true,
});
const imports = wasi.getImportObject();
const system = imports.wasi_snapshot_preview1;
let exports = null;
let dataAt = 0; // asyncify's saved stack, one page of its own
let suspensions = 0;

const { path_open, fd_read, fd_close } = system;
system.proc_exit = (status) => {
  throw new ProgramExit(status);
};
system.path_open = (dir, dirFlags, pathAt, pathLength, ...rest) => {
  if (dir !== devDescriptor) return path_open(dir, dirFlags, pathAt, pathLength, ...rest);
  const name = Buffer.from(exports.memory.buffer, pathAt, pathLength).toString();
  if (name !== 'tty') return ERRNO_NOENT;
  new DataView(exports.memory.buffer).setUint32(rest.at(-1), keyDescriptor, true);
  return ERRNO_SUCCESS;
};
system.fd_close = (fd) => (fd === keyDescriptor ? ERRNO_SUCCESS : fd_close(fd));
system.fd_read = (fd, iovs, iovsLength, readAt) => {
  if (exports.asyncify_get_state() !== REWINDING) {
    new Uint32Array(exports.memory.buffer, dataAt, 1)[0] = dataAt + 8;
    exports.asyncify_start_unwind(dataAt);
    return 0;
  }
  exports.asyncify_stop_rewind();
  if (fd !== keyDescriptor) return fd_read(fd, iovs, iovsLength, readAt);
  const view = new DataView(exports.memory.buffer);
  let count = 0;
  if (iovsLength > 0 && view.getUint32(iovs + 4, true) > 0) {
    new Uint8Array(exports.memory.buffer)[view.getUint32(iovs, true)] = 'k'.charCodeAt(0);
    count = 1;
  }
  view.setUint32(readAt, count, true);
  return ERRNO_SUCCESS;
};

const module = await WebAssembly.compile(fs.readFileSync(program));
const instance = await WebAssembly.instantiate(module, imports);
exports = instance.exports;
dataAt = exports.memory.grow(1) * 65536;
new Uint32Array(exports.memory.buffer, dataAt, 2)[1] = dataAt + 65536;

// node's WASI starts a program once; each rewind calls its _start again.
let status = 0;
let run = () => wasi.start(instance);
for (;;) {
  try {
    run();
  } catch (error) {
    if (!(error instanceof ProgramExit)) throw error;
    status = error.status;
  }
  if (exports.asyncify_get_state() !== UNWINDING) break;
  exports.asyncify_stop_unwind();
  ++suspensions;
  exports.asyncify_start_rewind(dataAt);
  run = () => exports._start();
}
if (suspensions === 0) {
  process.stderr.write('the program never suspended\n');
  status = 1;
}
process.exitCode = status;
