#pragma once

namespace app {

// A reader of standard output that went away (`valthorniquemar | head -c 10`)
// makes the next write fail, like a full disk, instead of ending the program:
// the pass goes on and the exit status is 0.
void outlive_broken_pipe();

}  // namespace app
