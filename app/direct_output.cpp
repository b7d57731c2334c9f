/*
 * Repeats a write until the text is used up or a write fails for good.
 */
#include "app/direct_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace app {

void write_all(int file, std::string_view text, WriteFunction write_function) {
  while (!text.empty()) {
    const ssize_t written = write_function(file, text.data(), text.size());
    // Only a negative result makes errno meaningful, and this retry must precede the giving up
    // below.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void write_direct(std::string_view text) {
  write_all(STDOUT_FILENO, text, ::write);
}

}  // namespace app
