#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/direct_output.h"
#include "app/pause.h"

// The pause of the Windows command interpreter on a WASI host: the prompt,
// one key press, a newline. A WASI program has no terminal settings of its
// own; the host that offers a terminal offers it as "/dev/tty" and, while
// that is open, hands over single keys pressed after the opening, unechoed
// (the web page always; the node runner when its standard input is a
// terminal). Where there is no such device, nobody can press a key, so it
// does not wait.

namespace app {

void pause_console() {
  write_direct(kPausePrompt);
  const int terminal = ::open("/dev/tty", O_RDONLY);
  if (terminal >= 0) {
    char key = 0;
    while (::read(terminal, &key, 1) < 0 && errno == EINTR) {
    }
    ::close(terminal);
  }
  write_direct("\n");
}

}  // namespace app
