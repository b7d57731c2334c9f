// The real program on a pseudo-terminal, as a user at a console runs it: the
// pause takes one key without Enter, pressed after its prompt, and the
// terminal is left as it was, also when the program is interrupted, killed,
// or stopped with Ctrl-Z and continued.
//
// A small job-control shell stands between the test and the program, as a
// login shell does: it owns the terminal's session, runs the program as the
// foreground job, reports each stop and the final status, takes the terminal
// back while the job is stopped and, told to, brings it to the foreground
// again as fg does. Without it the terminal's Ctrl-Z would not stop the
// program (a stop from the terminal is discarded in a process group with no
// shell above it).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

constexpr std::string_view kPrompt = "Press any key to continue . . . ";
// What the shell writes when the job stops, and when fg brings it back.
constexpr std::string_view kStoppedLine = "\n[1]+  Stopped\n";
constexpr std::string_view kForegroundLine = "valthorniquemar\n";

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What the shell tells the test, one record each.
struct Report {
  enum Kind : int { kStarted, kStopped, kEnded } kind;
  int value;  // the program's process id, or its wait status
};

// A failed or short write between the test and its shell needs no handling
// here: the other side fails on what it did not get.
void Send(int pipe, Report report) {
  [[maybe_unused]] const ssize_t written = write(pipe, &report, sizeof report);
}

// The program, with the signal ignored first (0: none), as nohup or a shell
// without job control starts it.
[[noreturn]] void RunProgram(int ignored_signal) {
  if (ignored_signal != 0) static_cast<void>(signal(ignored_signal, SIG_IGN));
  // Ctrl-\ ends the program with a core dump: none is written.
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const char* const emulator = EMULATOR_PATH;
  if (*emulator == '\0') {
    execl(PROGRAM_PATH, PROGRAM_PATH, static_cast<char*>(nullptr));
  } else {
    execl(emulator, emulator, PROGRAM_PATH, static_cast<char*>(nullptr));
  }
  _exit(127);
}

void WriteText(int file, std::string_view text) {
  [[maybe_unused]] const ssize_t written =
      write(file, text.data(), text.size());
}

// The shell: a session of its own on the terminal, the program as its
// foreground job, every stop and the end reported on the pipe. While the
// job is stopped the shell has the terminal, and waits for the test's word
// to bring the job back (fg).
[[noreturn]] void RunShell(const char* terminal_name, int reports, int orders,
                           int ignored_signal) {
  setsid();
  const int terminal = open(terminal_name, O_RDWR);
  if (terminal < 0) _exit(126);
#ifdef TIOCSCTTY
  ioctl(terminal, TIOCSCTTY, 0);
#endif
  // A shell hands the terminal to its jobs without being stopped for it.
  static_cast<void>(signal(SIGTTOU, SIG_IGN));
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(terminal, getpgrp());
    static_cast<void>(signal(SIGTTOU, SIG_DFL));
    for (int stream = 0; stream < 3; ++stream) dup2(terminal, stream);
    close(terminal);
    close(reports);
    close(orders);
    RunProgram(ignored_signal);
  }
  setpgid(job, job);
  tcsetpgrp(terminal, job);
  Send(reports, {Report::kStarted, job});
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) {
      if (errno == EINTR) continue;
      _exit(125);
    }
    if (WIFSTOPPED(status)) {
      tcsetpgrp(terminal, getpgrp());
      WriteText(terminal, kStoppedLine);
      Send(reports, {Report::kStopped, WSTOPSIG(status)});
      char order = 0;
      if (read(orders, &order, 1) == 1) {
        WriteText(terminal, kForegroundLine);
        tcsetpgrp(terminal, job);
        kill(-job, SIGCONT);
      }
    } else {
      Send(reports, {Report::kEnded, status});
      _exit(0);
    }
  }
}

class TerminalSession : public ::testing::Test {
 protected:
  void SetUp() override {
    int orders[2];
    ASSERT_EQ(pipe(orders), 0);
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal_, 0) << std::strerror(errno);
    ASSERT_EQ(grantpt(terminal_), 0);
    ASSERT_EQ(unlockpt(terminal_), 0);
    const std::string terminal_name = ptsname(terminal_);
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    shell_ = fork();
    ASSERT_GE(shell_, 0) << std::strerror(errno);
    if (shell_ == 0) {
      close(reports[0]);
      close(orders[1]);
      close(terminal_);
      RunShell(terminal_name.c_str(), reports[1], orders[0], IgnoredSignal());
    }
    close(reports[1]);
    close(orders[0]);
    reports_ = reports[0];
    orders_ = orders[1];
    // Holding the other side open keeps its settings readable after the
    // program has ended.
    other_side_ = open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other_side_, 0) << std::strerror(errno);
    Report started{};
    ASSERT_TRUE(NextReport(started));
    ASSERT_EQ(started.kind, Report::kStarted);
    program_ = started.value;
  }

  void TearDown() override {
    if (!ended_ && program_ > 0) kill(program_, SIGKILL);
    // A shell waiting for fg goes on to see the end.
    if (orders_ >= 0) close(orders_);
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    for (const int descriptor : {reports_, other_side_, terminal_}) {
      if (descriptor >= 0) close(descriptor);
    }
  }

  // The signal that the program finds ignored when it starts (0: none).
  virtual int IgnoredSignal() const { return 0; }

  // fg: the shell gives the stopped job the terminal and continues it.
  void Foreground() const { WriteText(orders_, "f"); }

  // The shell's next report, waiting for it at most the patience.
  bool NextReport(Report& report) {
    pollfd ready = {reports_, POLLIN, 0};
    const auto limit = std::chrono::milliseconds(kPatience).count();
    if (poll(&ready, 1, static_cast<int>(limit)) <= 0) return false;
    return read(reports_, &report, sizeof report) ==
           static_cast<ssize_t>(sizeof report);
  }

  // Whether a report has come, without waiting.
  bool ReportWaiting() {
    pollfd ready = {reports_, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
  }

  // Reads what the program writes until the screen holds text, at or after
  // the offset from.
  bool ShowsSoon(const std::string& text, std::size_t from = 0) {
    const auto deadline = Clock::now() + kPatience;
    while (screen_.find(text, from) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      pollfd ready = {terminal_, POLLIN, 0};
      if (poll(&ready, 1, 100) > 0) {
        char chunk[256];
        const ssize_t count = read(terminal_, chunk, sizeof chunk);
        if (count > 0) screen_.append(chunk, static_cast<std::size_t>(count));
      }
    }
    return true;
  }

  termios Settings() const {
    termios settings{};
    tcgetattr(other_side_, &settings);
    return settings;
  }

  // Waits until the terminal is in single-key mode (or, with single false,
  // back in line mode with echo).
  bool ModeSoon(bool single) {
    const auto deadline = Clock::now() + kPatience;
    const tcflag_t line_mode = ICANON | ECHO;
    while (((Settings().c_lflag & line_mode) == 0) != single) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Still waiting, in single-key mode: it did not take a key or a signal it
  // should not have. No key typed may be left unread, and the program must
  // be seen asleep in its read of the terminal (in /proc) before the shell
  // has reported its end or a stop. A program that took a key is never seen
  // there again: it runs on to its end. Where /proc does not show where a
  // process sleeps, a while instead, in which a program that took a key ends
  // natively; under an emulator it is given longer.
  bool StillWaits() {
    const int flags = fcntl(other_side_, F_GETFL);
    fcntl(other_side_, F_SETFL, flags | O_NONBLOCK);
    char left = 0;
    const ssize_t count = read(other_side_, &left, 1);
    fcntl(other_side_, F_SETFL, flags);
    if (count > 0) {
      ADD_FAILURE() << "a key typed was left unread: "
                    << static_cast<int>(left);
      return false;
    }
    const auto single_key = [this] {
      return !ReportWaiting() && (Settings().c_lflag & (ICANON | ECHO)) == 0;
    };
    const auto start = Clock::now();
    bool where_shown = false;
    std::string where;
    while (Clock::now() < start + kPatience) {
      if (ReportWaiting()) return false;
      where = SleepsIn(program_);
      if (where == "wait_woken" || where == "n_tty_read") return single_key();
      // The shell, waiting for its job, sleeps somewhere too.
      where_shown = where_shown || IsName(where) || IsName(SleepsIn(shell_));
      if (!where_shown &&
          Clock::now() > start + std::chrono::milliseconds(200)) {
        const bool emulated = *EMULATOR_PATH != '\0';
        std::this_thread::sleep_for(
            std::chrono::milliseconds(emulated ? 1500 : 300));
        return single_key();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "never seen asleep in its read; last in: " << where;
    return false;
  }

  static bool IsName(const std::string& where) {
    return !where.empty() && where != "0";
  }

  // Where process PID sleeps, as /proc shows it: the kernel function it
  // waits in; "0" while it runs or where /proc does not say; nothing where
  // /proc does not show the process.
  static std::string SleepsIn(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream stat(folder + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t state_at = line.rfind(") ");
    if (state_at == std::string::npos || state_at + 2 >= line.size()) return "";
    std::ifstream wchan(folder + "/wchan");
    std::string where;
    if (!std::getline(wchan, where) || where.empty()) return "";
    return line[state_at + 2] == 'S' ? where : "0";
  }

  // The program's wait status, once it has ended.
  bool EndsSoon() {
    Report report{};
    if (!NextReport(report) || report.kind != Report::kEnded) return false;
    status_ = report.value;
    ended_ = true;
    return true;
  }

  void Type(const std::string& keys) const {
    ASSERT_EQ(write(terminal_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // Answers both prompts (typed ahead, all at once) and waits for the pause
  // in single-key mode; returns the settings the terminal had before.
  termios AnswerAndReachPause(const std::string& answers = "450 25\n") {
    EXPECT_TRUE(ShowsSoon("Type Plate Voltage (V): "));
    const termios before = Settings();
    Type(answers);
    EXPECT_TRUE(ShowsSoon("\t Current at 90% (mA): 50\r\n"));
    EXPECT_TRUE(ShowsSoon(std::string(kPrompt)));
    EXPECT_TRUE(ModeSoon(true));
    return before;
  }

  // The key that ends the pause: no echo, one newline, status 0, and the
  // terminal as it was before.
  void PressKeyAndEnd(const termios& before, const std::string& key = "x") {
    const std::size_t shown = screen_.size();
    Type(key);
    ASSERT_TRUE(EndsSoon());
    ASSERT_TRUE(WIFEXITED(status_));
    EXPECT_EQ(WEXITSTATUS(status_), 0);
    ShowsSoon("\r\n", shown);
    EXPECT_EQ(screen_.substr(shown), "\r\n")
        << "no echo of the key, one newline";
    EXPECT_TRUE(SameSettings(Settings(), before));
  }

  pid_t shell_ = -1;
  pid_t program_ = -1;
  int terminal_ = -1;
  int other_side_ = -1;
  int reports_ = -1;
  int orders_ = -1;
  std::string screen_;
  bool ended_ = false;
  int status_ = 0;
};

// Text as the terminal shows it: each newline written as CR LF.
std::string OnScreen(std::string_view text) {
  std::string shown;
  for (const char character : text) {
    if (character == '\n') shown += '\r';
    shown += character;
  }
  return shown;
}

TEST_F(TerminalSession, PauseTakesOneKeyWithoutEnter) {
  const termios before = AnswerAndReachPause();
  EXPECT_TRUE(StillWaits()) << "the pause must wait for a key";
  PressKeyAndEnd(before);
}

TEST_F(TerminalSession, KeysTypedBeforeThePromptDoNotEndThePause) {
  // The second Enter and the y come before the pause has begun.
  const termios before = AnswerAndReachPause("450\n25\n\ny");
  EXPECT_TRUE(StillWaits()) << "the pause took a key typed before its prompt";
  PressKeyAndEnd(before);
}

TEST_F(TerminalSession, AnArrowKeyEndsThePauseWhole) {
  const termios before = AnswerAndReachPause();
  PressKeyAndEnd(before, "\x1b[A");  // up: three bytes at once
  // What the shell reads next is what is typed next, not the arrow's rest.
  Type("\n");
  pollfd ready = {other_side_, POLLIN, 0};
  const auto limit = std::chrono::milliseconds(kPatience).count();
  ASSERT_GT(poll(&ready, 1, static_cast<int>(limit)), 0);
  char line[16];
  const ssize_t count = read(other_side_, line, sizeof line);
  ASSERT_GT(count, 0);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(count)), "\n");
}

TEST_F(TerminalSession, StopAndForegroundDuringPause) {
  const termios before = AnswerAndReachPause();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first Ctrl-Z" : "second Ctrl-Z");
    const std::size_t shown = screen_.size();
    Type("\x1a");  // Ctrl-Z
    Report stopped{};
    ASSERT_TRUE(NextReport(stopped));
    ASSERT_EQ(stopped.kind, Report::kStopped);
    // A user-mode emulator carries out its guest's stop by stopping itself
    // with SIGSTOP.
    EXPECT_EQ(stopped.value, *EMULATOR_PATH == '\0' ? SIGTSTP : SIGSTOP);
    EXPECT_TRUE(SameSettings(Settings(), before))
        << "the shell gets the terminal as it was";
    Foreground();
    EXPECT_TRUE(ModeSoon(true)) << "single-key mode again once continued";
    // Below the shell's lines, the prompt again on a line of its own.
    const std::string screen_since =
        OnScreen(std::string(kStoppedLine) + std::string(kForegroundLine) +
                 "\n" + std::string(kPrompt));
    EXPECT_TRUE(ShowsSoon(screen_since, shown));
    EXPECT_EQ(screen_.substr(shown), screen_since);
    EXPECT_TRUE(StillWaits());
  }
  PressKeyAndEnd(before);
}

TEST_F(TerminalSession, ContinueWithoutStopChangesNothing) {
  const termios before = AnswerAndReachPause();
  kill(program_, SIGCONT);
  EXPECT_TRUE(StillWaits())
      << "a continue that followed no stop ended the pause";
  // Nothing written in between, and the key still ends the pause.
  PressKeyAndEnd(before);
}

TEST_F(TerminalSession, ContinueAfterForegroundChangesNothing) {
  const termios before = AnswerAndReachPause();
  const std::size_t shown = screen_.size();
  Type("\x1a");  // Ctrl-Z
  Report stopped{};
  ASSERT_TRUE(NextReport(stopped));
  ASSERT_EQ(stopped.kind, Report::kStopped);
  Foreground();
  ASSERT_TRUE(ModeSoon(true));
  ASSERT_TRUE(ShowsSoon(
      OnScreen(std::string(kStoppedLine) + std::string(kForegroundLine) + "\n" +
               std::string(kPrompt)),
      shown));
  ASSERT_TRUE(StillWaits());
  // Only the continue of that stop counted: a later one that followed no
  // stop neither writes the prompt again nor drops what is typed.
  kill(program_, SIGCONT);
  EXPECT_TRUE(StillWaits())
      << "a continue that followed no stop ended the pause";
  PressKeyAndEnd(before);
}

// A signal that ends the program during the pause, typed on the terminal or
// sent with kill; the terminal is given back first.
struct Ending {
  const char* name;
  // cppcheck-suppress unusedStructMember
  const char* keys;  // typed, or nullptr: the signal sent
  // cppcheck-suppress unusedStructMember
  int signal_number;
};

const Ending kEndings[] = {
    {"CtrlC", "\x03", SIGINT},
    {"CtrlBackslash", "\x1c", SIGQUIT},
    {"Terminate", nullptr, SIGTERM},
    {"HangUp", nullptr, SIGHUP},  // the terminal went away
};

// Shown for a failing case instead of the bytes of the row.
void PrintTo(const Ending& row, std::ostream* out) { *out << row.name; }

std::string NameOf(const ::testing::TestParamInfo<Ending>& row) {
  return row.param.name;
}

class SignalDuringPause : public TerminalSession,
                          public ::testing::WithParamInterface<Ending> {};

TEST_P(SignalDuringPause, EndsTheProgramAndRestoresTheTerminal) {
  const termios before = AnswerAndReachPause();
  if (GetParam().keys != nullptr) {
    Type(GetParam().keys);
  } else {
    kill(program_, GetParam().signal_number);
  }
  ASSERT_TRUE(EndsSoon());
  ASSERT_TRUE(WIFSIGNALED(status_));
  EXPECT_EQ(WTERMSIG(status_), GetParam().signal_number);
  EXPECT_TRUE(SameSettings(Settings(), before));
}

INSTANTIATE_TEST_SUITE_P(Endings, SignalDuringPause,
                         ::testing::ValuesIn(kEndings), NameOf);

// A signal that was ignored when the program started (nohup ignores the
// hang-up; a shell without job control starts background jobs with Ctrl-C
// and Ctrl-\ ignored, and a program may be started with Ctrl-Z ignored)
// stays ignored during the pause: the pause goes on to its key.
class IgnoredAtStart : public TerminalSession,
                       public ::testing::WithParamInterface<Ending> {
 protected:
  int IgnoredSignal() const override { return GetParam().signal_number; }
};

const Ending kIgnored[] = {
    {"HangUp", nullptr, SIGHUP},
    {"CtrlC", "\x03", SIGINT},
    {"CtrlBackslash", "\x1c", SIGQUIT},
    {"CtrlZ", "\x1a", SIGTSTP},
};

TEST_P(IgnoredAtStart, StaysIgnoredDuringPause) {
  const termios before = AnswerAndReachPause();
  if (GetParam().keys != nullptr) {
    Type(GetParam().keys);
  } else {
    kill(program_, GetParam().signal_number);
  }
  EXPECT_TRUE(StillWaits()) << "the pause did not ignore the signal";
  PressKeyAndEnd(before);
}

INSTANTIATE_TEST_SUITE_P(Ignored, IgnoredAtStart, ::testing::ValuesIn(kIgnored),
                         NameOf);

}  // namespace
