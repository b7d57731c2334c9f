#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace app {

// Writes the text straight to standard output's file, past the stream's
// buffer, as a command interpreter's pause writes its own text. A write
// that fails is given up on.
void write_direct(std::string_view text);

// The system's write(2), or a stand-in for it.
using WriteFunction = ssize_t (*)(int file, const void* data, std::size_t size);

// What write_direct does, through the given write: the whole text, again
// after a write that a signal interrupted (EINTR) or that took only the
// first part of the text; given up on when a write fails otherwise or takes
// nothing.
void write_all(int file, std::string_view text, WriteFunction write_function);

}  // namespace app
