#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string_view>

#include "app/pause.h"

// The pause of the Windows command interpreter, without a shell: the prompt,
// one key press on the terminal (no Enter, no echo), a newline. With no
// terminal on standard input nobody can press a key, so it does not wait.

namespace app {
namespace {

constexpr std::string_view kPrompt = "Press any key to continue . . . ";

// Signals that end the program by default while it waits; each of them must
// leave the terminal as it found it.
constexpr std::array<int, 4> kEndingSignals = {SIGHUP, SIGINT, SIGQUIT,
                                               SIGTERM};

termios saved_settings;

void write_out(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

extern "C" void restore_terminal_and_end(int signal_number) {
  static_cast<void>(tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings));
  // The handler was reset to the default action on entry and the signal is
  // blocked until it returns; then the signal ends the process as usual.
  static_cast<void>(raise(signal_number));
}

// Installs the restoring handler for each ending signal that is not ignored,
// for as long as the object lives.
class TerminalGuard {
 public:
  TerminalGuard() {
    struct sigaction restoring = {};
    restoring.sa_handler = restore_terminal_and_end;
    restoring.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&restoring.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) {
        sigaction(kEndingSignals[i], &restoring, nullptr);
      }
    }
  }
  ~TerminalGuard() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
  }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

 private:
  std::array<struct sigaction, kEndingSignals.size()> previous_{};
};

void wait_for_key() {
  const TerminalGuard guard;
  termios single_key = saved_settings;
  single_key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  single_key.c_cc[VMIN] = 1;
  single_key.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &single_key) != 0) return;
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  // Flushing drops the rest of a key that sends several bytes (an arrow key),
  // which would otherwise reach the shell after the program ends.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
}

}  // namespace

void pause_console() {
  write_out(kPrompt);
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_settings) == 0) {
    wait_for_key();
  }
  write_out("\n");
}

}  // namespace app
