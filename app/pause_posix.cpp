#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string_view>

#include "app/direct_output.h"
#include "app/pause.h"

// The pause of the Windows command interpreter, without a shell: the prompt,
// one key press on the terminal (no Enter, no echo), a newline. With no
// terminal on standard input nobody can press a key, so it does not wait.
//
// While it waits the terminal is in single-key mode, and every way out of
// the wait gives the terminal its settings back: the key itself, a signal
// that ends the program (hang-up, Ctrl-C, Ctrl-\, SIGTERM), and Ctrl-Z, after
// which the shell gets the terminal as it was and, when the program is
// continued, the wait takes single-key mode again and writes its prompt
// again on a line of its own, below what the shell wrote meanwhile.

namespace app {
namespace {

// The terminal as the pause found it, and as the pause wants it.
termios line_settings;
termios single_key_settings;

// Single-key mode; TCSAFLUSH drops whatever was typed before, so that only a
// key pressed after the prompt ends the pause.
int enter_single_key_mode() {
  return tcsetattr(STDIN_FILENO, TCSAFLUSH, &single_key_settings);
}

extern "C" void restore_terminal_and_default(int signal_number);
extern "C" void resume_single_key_mode(int signal_number);

struct Handling {
  int signal_number;
  void (*handler)(int);
  // SA_RESETHAND: runs once, with the default action back in place on entry.
  int flags;
};

constexpr int kOnce = static_cast<int>(SA_RESETHAND);

// Every signal the pause handles while it waits.
constexpr std::array<Handling, 6> kHandlings = {{
    {SIGHUP, restore_terminal_and_default, kOnce},   // the terminal went away
    {SIGINT, restore_terminal_and_default, kOnce},   // Ctrl-C
    {SIGQUIT, restore_terminal_and_default, kOnce},  // Ctrl-backslash
    {SIGTERM, restore_terminal_and_default, kOnce},  // kill's default signal
    {SIGTSTP, restore_terminal_and_default, kOnce},  // Ctrl-Z
    {SIGCONT, resume_single_key_mode, 0},            // fg or bg after a stop
}};

void install(const Handling& handling) {
  struct sigaction action = {};
  action.sa_handler = handling.handler;
  action.sa_flags = handling.flags;
  sigemptyset(&action.sa_mask);
  sigaction(handling.signal_number, &action, nullptr);
}

// Set when Ctrl-Z stopped the program with the terminal given back, so that
// only that stop's continue takes single-key mode again (a stray SIGCONT
// must not drop a key already typed).
volatile std::sig_atomic_t stopped_from_the_wait = 0;

// Gives the terminal back, then lets the signal do what it does by default:
// end the program or, for Ctrl-Z, stop it. The signal raised again is held
// until the handler returns; errno is kept for the code it interrupted.
extern "C" void restore_terminal_and_default(int signal_number) {
  const int saved_errno = errno;
  static_cast<void>(tcsetattr(STDIN_FILENO, TCSANOW, &line_settings));
  if (signal_number == SIGTSTP) stopped_from_the_wait = 1;
  static_cast<void>(raise(signal_number));
  errno = saved_errno;
}

// Continued after that stop: single-key mode again, the next Ctrl-Z handled
// as the first, and the prompt written again, so that the user sees that the
// program waits (the screen shows the shell's lines since the stop). The
// cursor may be anywhere on the shell's last line: a newline first.
extern "C" void resume_single_key_mode(int /*signal_number*/) {
  if (stopped_from_the_wait == 0) return;
  stopped_from_the_wait = 0;
  const int saved_errno = errno;
  for (const Handling& handling : kHandlings) {
    if (handling.signal_number == SIGTSTP) install(handling);
  }
  static_cast<void>(enter_single_key_mode());
  write_direct("\n");
  write_direct(kPausePrompt);
  errno = saved_errno;
}

// Holds the handled signals back while the terminal and the handlers change
// together, so that no signal finds one changed and not the other.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const Handling& handling : kHandlings) {
      sigaddset(&held, handling.signal_number);
    }
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// While the object lives the handled signals run the handlers above, except
// those that were ignored when the program started (nohup, a shell without
// job control), which stay ignored; afterwards each does what it did before.
class TerminalHandlers {
 public:
  TerminalHandlers() {
    for (std::size_t i = 0; i < kHandlings.size(); ++i) {
      sigaction(kHandlings[i].signal_number, nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) install(kHandlings[i]);
    }
  }
  ~TerminalHandlers() {
    for (std::size_t i = 0; i < kHandlings.size(); ++i) {
      sigaction(kHandlings[i].signal_number, &previous_[i], nullptr);
    }
  }
  TerminalHandlers(const TerminalHandlers&) = delete;
  TerminalHandlers& operator=(const TerminalHandlers&) = delete;

 private:
  std::array<struct sigaction, kHandlings.size()> previous_{};
};

void wait_for_key() {
  single_key_settings = line_settings;
  single_key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  single_key_settings.c_cc[VMIN] = 1;
  single_key_settings.c_cc[VTIME] = 0;

  std::optional<TerminalHandlers> handlers;
  {
    const SignalsHeld held;
    handlers.emplace();
    if (enter_single_key_mode() != 0) {
      handlers.reset();
      return;
    }
  }
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  const SignalsHeld held;
  handlers.reset();
  // Flushing drops the rest of a key that sends several bytes (an arrow key),
  // which would otherwise reach the shell after the program ends.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &line_settings);
}

}  // namespace

void pause_console() {
  write_direct(kPausePrompt);
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &line_settings) == 0) {
    wait_for_key();
  }
  write_direct("\n");
}

}  // namespace app
