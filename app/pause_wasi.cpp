#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "app/pause.h"

// The pause of the Windows command interpreter on a WASI host: the prompt,
// one key press, a newline. A WASI program has no terminal settings of its
// own; the host that offers a terminal offers it as "/dev/tty" and, while
// that is open, hands over single keys pressed after the opening, unechoed
// (the web page always; the node runner when its standard input is a
// terminal). Where there is no such device, nobody can press a key, so it
// does not wait.

namespace app {
namespace {

constexpr std::string_view kPrompt = "Press any key to continue . . . ";

void write_out(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void pause_console() {
  write_out(kPrompt);
  const int terminal = ::open("/dev/tty", O_RDONLY);
  if (terminal >= 0) {
    char key = 0;
    while (::read(terminal, &key, 1) < 0 && errno == EINTR) {
    }
    ::close(terminal);
  }
  write_out("\n");
}

}  // namespace app
