// The build's packing of bytes for the single page: standard input (the
// gzip-compressed program or texts) written to standard output in base93.

import fs from 'node:fs';
import { toBase93 } from './base93.js';

process.stdout.write(toBase93(fs.readFileSync(0)));
