// The real program on a pseudo-terminal, as a user at a console runs it: the
// pause takes one key without Enter, pressed after its prompt, and the
// terminal is left as it was, also when the program is interrupted, killed,
// or stopped with Ctrl-Z and continued.
//
// A small job-control shell stands between the test and the program, as a
// login shell does: it owns the terminal's session, runs the program as the
// foreground job, and reports each stop and the final status. Without it
// the terminal's Ctrl-Z would not stop the program (a stop from the terminal
// is discarded in a process group with no shell above it).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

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

void Send(int pipe, Report report) {
  static_cast<void>(write(pipe, &report, sizeof report));
}

[[noreturn]] void RunProgram() {
  const char* const emulator = EMULATOR_PATH;
  if (*emulator == '\0') {
    execl(PROGRAM_PATH, PROGRAM_PATH, static_cast<char*>(nullptr));
  } else {
    execl(emulator, emulator, PROGRAM_PATH, static_cast<char*>(nullptr));
  }
  _exit(127);
}

// The shell: a session of its own on the terminal, the program as its
// foreground job, every stop and the end reported on the pipe.
[[noreturn]] void RunShell(const char* terminal_name, int reports) {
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
    RunProgram();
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
      Send(reports, {Report::kStopped, WSTOPSIG(status)});
    } else {
      Send(reports, {Report::kEnded, status});
      _exit(0);
    }
  }
}

class TerminalSession : public ::testing::Test {
 protected:
  void SetUp() override {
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
      close(terminal_);
      RunShell(terminal_name.c_str(), reports[1]);
    }
    close(reports[1]);
    reports_ = reports[0];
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
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    for (const int descriptor : {reports_, other_side_, terminal_}) {
      if (descriptor >= 0) close(descriptor);
    }
  }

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

  // Still waiting after a while, in single-key mode: it did not take a key
  // it should not have. A program that took one ends within this time
  // natively; under an emulator it is given longer.
  bool StillWaits() {
    const bool emulated = *EMULATOR_PATH != '\0';
    std::this_thread::sleep_for(
        std::chrono::milliseconds(emulated ? 1500 : 300));
    return !ReportWaiting() && (Settings().c_lflag & (ICANON | ECHO)) == 0;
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
    EXPECT_TRUE(ShowsSoon("Press any key to continue . . . "));
    EXPECT_TRUE(ModeSoon(true));
    return before;
  }

  // The key that ends the pause: no echo, one newline, status 0, and the
  // terminal as it was before.
  void PressKeyAndEnd(const termios& before) {
    const std::size_t shown = screen_.size();
    Type("x");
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
  std::string screen_;
  bool ended_ = false;
  int status_ = 0;
};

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

TEST_F(TerminalSession, StopAndContinueDuringPause) {
  const termios before = AnswerAndReachPause();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first Ctrl-Z" : "second Ctrl-Z");
    Type("\x1a");  // Ctrl-Z
    Report stopped{};
    ASSERT_TRUE(NextReport(stopped));
    ASSERT_EQ(stopped.kind, Report::kStopped);
    // A user-mode emulator carries out its guest's stop by stopping itself
    // with SIGSTOP.
    EXPECT_EQ(stopped.value, *EMULATOR_PATH == '\0' ? SIGTSTP : SIGSTOP);
    EXPECT_TRUE(SameSettings(Settings(), before))
        << "the shell gets the terminal as it was";
    kill(program_, SIGCONT);  // what fg does, the job being in front
    EXPECT_TRUE(ModeSoon(true)) << "single-key mode again once continued";
    EXPECT_TRUE(StillWaits());
  }
  PressKeyAndEnd(before);
}

TEST_F(TerminalSession, InterruptDuringPauseRestoresTheTerminal) {
  const termios before = AnswerAndReachPause();
  Type("\x03");  // Ctrl-C
  ASSERT_TRUE(EndsSoon());
  ASSERT_TRUE(WIFSIGNALED(status_));
  EXPECT_EQ(WTERMSIG(status_), SIGINT);
  EXPECT_TRUE(SameSettings(Settings(), before));
}

TEST_F(TerminalSession, TerminateDuringPauseRestoresTheTerminal) {
  const termios before = AnswerAndReachPause();
  kill(program_, SIGTERM);
  ASSERT_TRUE(EndsSoon());
  ASSERT_TRUE(WIFSIGNALED(status_));
  EXPECT_EQ(WTERMSIG(status_), SIGTERM);
  EXPECT_TRUE(SameSettings(Settings(), before));
}

}  // namespace
