#pragma once

#include <string_view>

namespace app {

// The prompt of the Windows command interpreter's pause, which the pauses of
// the other systems write as it does.
inline constexpr std::string_view kPausePrompt =
    "Press any key to continue . . . ";

// Writes the prompt and ends the line, as the Windows command interpreter's
// pause does. In between, when standard input is a
// terminal, it waits for one key pressed after the prompt appeared; with no
// terminal (a pipe, a file, nothing) nobody can press a key, so it goes on at
// once. On Windows the command interpreter's own pause does all of this.
void pause_console();

}  // namespace app
