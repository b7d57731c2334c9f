// The real program on a pseudo-terminal, as a user at a console runs it: the
// pause takes one key without Enter, and the terminal is left as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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

class TerminalSession : public ::testing::Test {
 protected:
  void SetUp() override {
    child_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    ASSERT_GE(child_, 0) << std::strerror(errno);
    if (child_ == 0) {
      const char* const emulator = EMULATOR_PATH;
      if (*emulator == '\0') {
        execl(PROGRAM_PATH, PROGRAM_PATH, static_cast<char*>(nullptr));
      } else {
        execl(emulator, emulator, PROGRAM_PATH, static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    // Holding the other side open keeps its settings readable after the
    // program has ended.
    other_side_ = open(ptsname(terminal_), O_RDWR | O_NOCTTY);
    ASSERT_GE(other_side_, 0) << std::strerror(errno);
  }

  void TearDown() override {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (other_side_ >= 0) close(other_side_);
    if (terminal_ >= 0) close(terminal_);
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

  // Waits until the program switches the terminal to single keys.
  bool WaitsForSingleKey() {
    const auto deadline = Clock::now() + kPatience;
    while ((Settings().c_lflag & ICANON) != 0) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return (Settings().c_lflag & ECHO) == 0;
  }

  bool HasEnded() {
    if (!ended_ && waitpid(child_, &status_, WNOHANG) == child_) ended_ = true;
    return ended_;
  }

  // The program's wait status, once it has ended.
  bool EndsSoon() {
    const auto deadline = Clock::now() + kPatience;
    while (!HasEnded()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  void Type(const std::string& keys) const {
    ASSERT_EQ(write(terminal_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // Answers both prompts and waits for the pause; returns the settings the
  // terminal had before the pause.
  termios AnswerAndReachPause() {
    EXPECT_TRUE(ShowsSoon("Type Plate Voltage (V): "));
    const termios before = Settings();
    Type("450 25\n");
    EXPECT_TRUE(ShowsSoon("\t Current at 90% (mA): 50\r\n"));
    EXPECT_TRUE(ShowsSoon("Press any key to continue . . . "));
    EXPECT_TRUE(WaitsForSingleKey());
    return before;
  }

  pid_t child_ = -1;
  int terminal_ = -1;
  int other_side_ = -1;
  std::string screen_;
  bool ended_ = false;
  int status_ = 0;
};

TEST_F(TerminalSession, PauseTakesOneKeyWithoutEnter) {
  const termios before = AnswerAndReachPause();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(HasEnded()) << "the pause must wait for a key";

  const std::size_t shown = screen_.size();
  Type("x");
  ASSERT_TRUE(EndsSoon());
  ASSERT_TRUE(WIFEXITED(status_));
  EXPECT_EQ(WEXITSTATUS(status_), 0);
  ShowsSoon("\r\n", shown);
  EXPECT_EQ(screen_.substr(shown), "\r\n") << "no echo of the key, one newline";
  EXPECT_TRUE(SameSettings(Settings(), before));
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
  kill(child_, SIGTERM);
  ASSERT_TRUE(EndsSoon());
  ASSERT_TRUE(WIFSIGNALED(status_));
  EXPECT_EQ(WTERMSIG(status_), SIGTERM);
  EXPECT_TRUE(SameSettings(Settings(), before));
}

}  // namespace
