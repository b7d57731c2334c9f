#include "app/direct_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One answer of the stand-in write: take at most this many bytes, or, when
// negative, take none and fail with the error.
struct Answer {
  long take;
  int error;
};

constexpr Answer Takes(long bytes) { return {bytes, 0}; }
constexpr Answer Fails(int error) { return {-1, error}; }

constexpr int kFile = 7;
constexpr std::string_view kText = "Max. Plate Current (mA): 55.5556\n";

// A write that gives its answers in turn, then takes whatever it is given,
// and keeps what it took as the file would.
class StandInWrite {
 public:
  static std::string Run(std::vector<Answer> answers) {
    answers_ = std::move(answers);
    calls_ = 0;
    file_.clear();
    app::write_all(kFile, kText, Write);
    return file_;
  }
  static std::size_t calls() { return calls_; }

 private:
  static ssize_t Write(int file, const void* data, std::size_t size) {
    EXPECT_EQ(file, kFile);
    if (calls_ < answers_.size()) {
      const Answer answer = answers_[calls_];
      if (answer.take < 0) {
        ++calls_;
        errno = answer.error;
        return -1;
      }
      size = std::min(size, static_cast<std::size_t>(answer.take));
    }
    ++calls_;
    file_.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  }

  static inline std::vector<Answer> answers_;
  static inline std::size_t calls_ = 0;
  static inline std::string file_;
};

struct WriteCase {
  const char* what;
  std::vector<Answer> answers;
  std::string_view reaches_the_file;
  std::size_t writes;
};

const WriteCase kWrites[] = {
    {"one write takes it all", {}, kText, 1},
    {"a signal before any byte", {Fails(EINTR)}, kText, 2},
    {"signals twice", {Fails(EINTR), Fails(EINTR)}, kText, 3},
    {"partial writes", {Takes(5), Takes(1)}, kText, 3},
    {"a signal between parts", {Takes(7), Fails(EINTR), Takes(3)}, kText, 4},
    // A failure other than a signal is given up on, at once.
    {"a failure after a part", {Takes(4), Fails(EIO)}, kText.substr(0, 4), 2},
    {"no room left", {Fails(ENOSPC)}, "", 1},
    {"a write that takes nothing", {Takes(0)}, "", 1},
};

TEST(DirectOutput, WritesTheWholeTextOrGivesUp) {
  for (const WriteCase& row : kWrites) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(StandInWrite::Run(row.answers), row.reaches_the_file);
    EXPECT_EQ(StandInWrite::calls(), row.writes);
  }
}

}  // namespace
