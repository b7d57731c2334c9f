// The host that runs a WASI command in the page: its standard output and
// error go to the console's line discipline, its standard input is the
// lines handed over there, and "/dev/tty" is the keys at the program's
// pause, one at a time. Nothing else exists for it: no files, no
// environment, no clock. A read that has to wait suspends the program
// (asyncify) until the line discipline has what it asked for.

class ProgramExit {
  constructor(status) {
    this.status = status;
  }
}

// WASI's error numbers, file types and descriptors as the program sees
// them, and asyncify's states.
const SUCCESS = 0;
const BADF = 8;
const NOENT = 44;
const NOSYS = 52;
const SPIPE = 70;
const FILETYPE_CHARACTER_DEVICE = 2;
const FILETYPE_DIRECTORY = 3;
const STDIN = 0;
const DEV = 3; // the one preopened directory, "/dev"
const TTY = 4; // "/dev/tty" while the program holds it open
const REWINDING = 2;
const UNWINDING = 1;

export class WasiHost {
  #discipline;
  #instance = null;
  #stackAt = 0; // asyncify's saved stack, one page of its own
  #waiting = null; // what the suspended read waits for
  #arrived = null; // what it gets once the program is resumed

  constructor(discipline) {
    this.#discipline = discipline;
  }

  // Runs the program to its end; resolves to its exit status.
  async run(module, programName) {
    this.#instance = await WebAssembly.instantiate(module, {
      wasi_snapshot_preview1: this.#imports([programName]),
    });
    const exports = this.#instance.exports;
    // The C library takes its heap from memory.grow as well, so it never
    // touches a page grown before it starts.
    this.#stackAt = exports.memory.grow(1) * 65536;
    const header = new Uint32Array(exports.memory.buffer, this.#stackAt, 2);
    header[1] = this.#stackAt + 65536;
    let rewinding = false;
    for (;;) {
      let status = 0;
      try {
        if (rewinding) exports.asyncify_start_rewind(this.#stackAt);
        exports._start();
      } catch (error) {
        if (!(error instanceof ProgramExit)) throw error;
        status = error.status;
      }
      if (exports.asyncify_get_state() !== UNWINDING) return status;
      exports.asyncify_stop_unwind();
      this.#arrived = await this.#waiting;
      rewinding = true;
    }
  }

  get #memory() {
    return this.#instance.exports.memory.buffer;
  }

  // Calls read(), which gives bytes or a promise of them; a promise suspends
  // the program, and the same call, made again as it resumes, takes them.
  #blockingRead(iovs, iovsLength, readAt, read) {
    const exports = this.#instance.exports;
    let bytes;
    if (exports.asyncify_get_state() === REWINDING) {
      exports.asyncify_stop_rewind();
      bytes = this.#arrived;
      this.#arrived = null;
    } else {
      const capacity = this.#capacity(iovs, iovsLength);
      bytes = read(capacity);
      if (bytes instanceof Promise) {
        this.#waiting = bytes;
        new Uint32Array(this.#memory, this.#stackAt, 1)[0] = this.#stackAt + 8;
        exports.asyncify_start_unwind(this.#stackAt);
        return 0;
      }
    }
    this.#scatter(iovs, iovsLength, bytes);
    new DataView(this.#memory).setUint32(readAt, bytes.length, true);
    return SUCCESS;
  }

  #capacity(iovs, iovsLength) {
    const view = new DataView(this.#memory);
    let total = 0;
    for (let i = 0; i < iovsLength; ++i) total += view.getUint32(iovs + 8 * i + 4, true);
    return total;
  }

  #scatter(iovs, iovsLength, bytes) {
    const view = new DataView(this.#memory);
    let done = 0;
    for (let i = 0; i < iovsLength && done < bytes.length; ++i) {
      const at = view.getUint32(iovs + 8 * i, true);
      const length = Math.min(view.getUint32(iovs + 8 * i + 4, true), bytes.length - done);
      new Uint8Array(this.#memory, at, length).set(bytes.subarray(done, done + length));
      done += length;
    }
  }

  #gather(iovs, iovsLength) {
    const view = new DataView(this.#memory);
    const parts = [];
    for (let i = 0; i < iovsLength; ++i) {
      const at = view.getUint32(iovs + 8 * i, true);
      const length = view.getUint32(iovs + 8 * i + 4, true);
      parts.push(new Uint8Array(this.#memory, at, length).slice());
    }
    return parts;
  }

  #imports(args) {
    const encoder = new TextEncoder();
    const argBytes = args.map((arg) => encoder.encode(`${arg}\0`));
    const discipline = this.#discipline;
    const view = () => new DataView(this.#memory);
    const isTerminal = (fd) => fd <= 2 || fd === TTY;
    const imports = {
      // The command line: the program's name alone.
      args_sizes_get: (countAt, sizeAt) => {
        view().setUint32(countAt, argBytes.length, true);
        view().setUint32(sizeAt, argBytes.reduce((sum, a) => sum + a.length, 0), true);
        return SUCCESS;
      },
      args_get: (pointersAt, bufferAt) => {
        for (const [i, arg] of argBytes.entries()) {
          view().setUint32(pointersAt + 4 * i, bufferAt, true);
          new Uint8Array(this.#memory, bufferAt, arg.length).set(arg);
          bufferAt += arg.length;
        }
        return SUCCESS;
      },
      // No environment.
      environ_sizes_get: (countAt, sizeAt) => {
        view().setUint32(countAt, 0, true);
        view().setUint32(sizeAt, 0, true);
        return SUCCESS;
      },
      environ_get: () => SUCCESS,

      // The standard streams and "/dev/tty" are character devices.
      fd_fdstat_get: (fd, statAt) => {
        if (!isTerminal(fd) && fd !== DEV) return BADF;
        const stat = view();
        stat.setUint8(statAt, fd === DEV
          ? FILETYPE_DIRECTORY : FILETYPE_CHARACTER_DEVICE);
        stat.setUint16(statAt + 2, 0, true);
        stat.setBigUint64(statAt + 8, 0xffffffffffffffffn, true);
        stat.setBigUint64(statAt + 16, 0xffffffffffffffffn, true);
        return SUCCESS;
      },
      fd_seek: (fd) => (isTerminal(fd) ? SPIPE : BADF),
      fd_write: (fd, iovs, iovsLength, writtenAt) => {
        if (fd !== 1 && fd !== 2) return BADF;
        let written = 0;
        for (const part of this.#gather(iovs, iovsLength)) {
          discipline.write(part);
          written += part.length;
        }
        view().setUint32(writtenAt, written, true);
        return SUCCESS;
      },
      fd_read: (fd, iovs, iovsLength, readAt) => {
        if (fd === STDIN) {
          return this.#blockingRead(iovs, iovsLength, readAt, (n) => discipline.readLine(n));
        }
        if (fd === TTY) {
          return this.#blockingRead(iovs, iovsLength, readAt, (n) => discipline.readKey(n));
        }
        return BADF;
      },

      // "/dev" holds one device, "tty": the keyboard, key by key.
      fd_prestat_get: (fd, prestatAt) => {
        if (fd !== DEV) return BADF;
        view().setUint8(prestatAt, 0);
        view().setUint32(prestatAt + 4, 4, true);
        return SUCCESS;
      },
      fd_prestat_dir_name: (fd, pathAt, pathLength) => {
        if (fd !== DEV) return BADF;
        new Uint8Array(this.#memory, pathAt, pathLength).set(encoder.encode('/dev').subarray(0, pathLength));
        return SUCCESS;
      },
      path_open: (dirFd, dirFlags, pathAt, pathLength, oflags, rightsBase,
        rightsInheriting, fdFlags, fdAt) => {
        if (dirFd !== DEV) return BADF;
        const name = new TextDecoder().decode(new Uint8Array(this.#memory, pathAt, pathLength));
        if (name !== 'tty' || discipline.keysOpen) return NOENT;
        discipline.openKeys();
        view().setUint32(fdAt, TTY, true);
        return SUCCESS;
      },
      fd_close: (fd) => {
        if (fd !== TTY || !discipline.keysOpen) return BADF;
        discipline.closeKeys();
        return SUCCESS;
      },

      proc_exit: (status) => {
        throw new ProgramExit(status);
      },
    };
    // Anything else a WASI program may ask for is not there.
    return new Proxy(imports, {
      get: (target, name) => target[name] ?? (() => NOSYS),
    });
  }
}
