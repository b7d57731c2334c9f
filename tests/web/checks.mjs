// The page's browser checks, each written once for every engine against
// the tab of drivers.mjs. A check is { name, run(tab), needs, scheme, allow }:
// needs names what it takes that some engines cannot do (drivers.mjs's
// CANNOT says which and why); scheme 'dark' runs it in a browser of its own
// in dark mode; allow lists URL prefixes it may ask for besides the page;
// browserless runs it without a tab.
//
// The checks live in files by topic (TOPIC-checks.mjs); this module puts
// each suite's list together, in the order given here, and passes on the
// page's actions (page-actions.mjs) to whatever imports them from here.
//
// Every wait is for a condition, with a generous limit.

import { accessibilityChecks } from './accessibility-checks.mjs';
import { benchChecks } from './bench-checks.mjs';
import { consoleRoomChecks } from './console-room-checks.mjs';
import { fitChecks } from './fit-checks.mjs';
import { harnessChecks } from './harness-checks.mjs';
import { hostedPageChecks } from './hosted-checks.mjs';
import { iconChecks } from './icon-checks.mjs';
import { keypadChecks } from './keypad-checks.mjs';
import { layoutChecks as layoutTopicChecks } from './layout-checks.mjs';
import { nextReleaseChecks } from './next-release-checks.mjs';
import { noteChecks } from './note-checks.mjs';
import { notesKeptChecks } from './notes-kept-checks.mjs';
import { pasteChecks } from './paste-checks.mjs';
import { pauseChecks } from './pause-checks.mjs';
import { policyChecks } from './policy-checks.mjs';
import { readingChecks } from './reading-checks.mjs';
import { realServerChecks } from './real-server-checks.mjs';
import { runsKeptChecks } from './runs-kept-checks.mjs';
import { storedRunsChecks, storedRunsHostedChecks } from './stored-runs-checks.mjs';
import { touchChecks } from './touch-checks.mjs';
import { typingChecks } from './typing-checks.mjs';
import { uprightChecks } from './upright-checks.mjs';

export {
  PHONE, axeViolations, consoleText, finish, frames, inView, load, paste, phoneKey, programOutput,
  sameText, state, typeKeys, typeNumbers, waitForState, waitForText, waitInView,
} from './page-actions.mjs';

// The console's checks: the terminal, its keys, phones, pastes, safety.
// ctx: { engine, url (the page alone in a folder), page, program, banner,
// read(name of a file of tests/e2e), transcripts, outputDir, note(line) }.
export const consoleChecks = (ctx) => [policyChecks, typingChecks, pauseChecks, touchChecks,
  pasteChecks, accessibilityChecks, runsKeptChecks, noteChecks, benchChecks, keypadChecks, fitChecks,
  notesKeptChecks, storedRunsChecks, uprightChecks, readingChecks, harnessChecks].flatMap((topic) => topic(ctx));

// The hosted page's checks. ctx adds hosted (its folder) and hostedNext (the
// same folder built as the next release).
export const hostedChecks = (ctx) => [hostedPageChecks, iconChecks, nextReleaseChecks,
  storedRunsHostedChecks, realServerChecks].flatMap((topic) => topic(ctx));

// Phone and desk sizes.
export const layoutChecks = (ctx) => [layoutTopicChecks, consoleRoomChecks].flatMap((topic) => topic(ctx));
