#!/usr/bin/env node
// Runs a WASI command under node's WASI: its arguments, this process's
// standard streams, and its exit status passed through.
//
//   run-wasi.mjs program.wasm [argument...]
//
// When standard input is a terminal the program also finds "/dev/tty": while
// it holds that open the terminal is in raw mode, what was typed before the
// opening is dropped, and each read returns one key, unechoed, the way the
// program's pause wants it (Ctrl-C then counts as a key: node's raw mode
// turns the terminal's signals off). Without a terminal there is no
// "/dev/tty".

import fs from 'node:fs';
import path from 'node:path';
import tty from 'node:tty';

// node announces its WASI as experimental on standard error, which is the
// program's own: that one notice is left out.
const printWarning = process.listeners('warning');
process.removeAllListeners('warning');
process.on('warning', (warning) => {
  if (warning.name !== 'ExperimentalWarning') printWarning.forEach((print) => print(warning));
});
const { WASI } = await import('node:wasi');

const [program, ...programArguments] = process.argv.slice(2);
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOENT = 44;

// Asked of the descriptor, not of process.stdin: making that stream would
// switch standard input to non-blocking, and the program's reads would fail.
const terminal = tty.isatty(0);
const wasi = new WASI({
  version: 'preview1',
  args: [path.basename(program), ...programArguments],
  env: {},
  preopens: terminal ? { '/dev': '/dev' } : {},
  returnOnExit: true,
});
const imports = wasi.getImportObject();

if (terminal) {
  const system = imports.wasi_snapshot_preview1;
  const devDescriptor = 3; // the only preopened directory
  const keyDescriptor = 0x7fff0000;
  let memory = null;
  let keys = -1; // this process's own descriptor for the terminal
  let keysStream = null; // only for its raw mode; never read as a stream
  const pauseBriefly = new Int32Array(new SharedArrayBuffer(4));

  const readKey = (buffer) => {
    for (;;) {
      try {
        return fs.readSync(keys, buffer, 0, 1, null);
      } catch (error) {
        if (error.code !== 'EAGAIN') throw error;
        Atomics.wait(pauseBriefly, 0, 0, 10);
      }
    }
  };

  const { path_open, fd_read, fd_close } = system;
  system.path_open = (dir, dirFlags, pathAt, pathLength, ...rest) => {
    const name = Buffer.from(memory.buffer, pathAt, pathLength).toString();
    if (dir !== devDescriptor) return path_open(dir, dirFlags, pathAt, pathLength, ...rest);
    if (name !== 'tty' || keys >= 0) return ERRNO_NOENT;
    keys = fs.openSync('/dev/tty', fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    keysStream = new tty.ReadStream(keys);
    keysStream.setRawMode(true);
    // Drop the type-ahead: only a key pressed from now on counts.
    const scrap = Buffer.alloc(256);
    try {
      while (fs.readSync(keys, scrap, 0, scrap.length, null) > 0);
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
    }
    new DataView(memory.buffer).setUint32(rest.at(-1), keyDescriptor, true);
    return ERRNO_SUCCESS;
  };
  system.fd_read = (fd, iovs, iovsLength, readAt) => {
    if (fd !== keyDescriptor) return fd_read(fd, iovs, iovsLength, readAt);
    const view = new DataView(memory.buffer);
    const key = Buffer.alloc(1);
    let count = 0;
    if (iovsLength > 0 && view.getUint32(iovs + 4, true) > 0 && readKey(key) === 1) {
      new Uint8Array(memory.buffer)[view.getUint32(iovs, true)] = key[0];
      count = 1;
    }
    view.setUint32(readAt, count, true);
    return ERRNO_SUCCESS;
  };
  system.fd_close = (fd) => {
    if (fd !== keyDescriptor) return fd_close(fd);
    if (keys < 0) return ERRNO_BADF;
    keysStream.setRawMode(false);
    keysStream.destroy(); // closes keys
    keysStream = null;
    keys = -1;
    return ERRNO_SUCCESS;
  };
  imports.setMemory = (instanceMemory) => { memory = instanceMemory; };
}

const module = await WebAssembly.compile(fs.readFileSync(program));
const instance = await WebAssembly.instantiate(module, imports);
imports.setMemory?.(instance.exports.memory);
process.exitCode = wasi.start(instance);
