#include "app/direct_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace app {

void write_direct(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace app
