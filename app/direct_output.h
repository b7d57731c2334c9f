#pragma once

#include <string_view>

namespace app {

// Writes the text straight to standard output's file, past the stream's
// buffer, as a command interpreter's pause writes its own text. A write
// that fails is given up on.
void write_direct(std::string_view text);

}  // namespace app
