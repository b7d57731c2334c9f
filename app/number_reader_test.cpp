#include "app/number_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>

#include "tests/same_bits.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// What the read left behind: the stream's marks and every character that a
// following read would see, in order.
struct ReadResult {
  std::optional<float> value;
  bool failed;
  bool ended;
  std::string rest;
};

ReadResult Read(const std::string& input) {
  std::istringstream stream(input);
  app::CharacterSource source(stream);
  ReadResult result;
  result.value = app::read_number(source);
  result.failed = stream.fail();
  result.ended = stream.eof();
  stream.clear();
  for (int c = source.peek(); c != std::char_traits<char>::eof();
       c = source.peek()) {
    result.rest.push_back(static_cast<char>(c));
    source.take();
  }
  return result;
}

struct ReadCase {
  std::string input;
  std::optional<float> value;
  bool failed;
  bool ended;
  std::string rest;
};

const std::string k348Zeros(348, '0');
const std::string k345Zeros(345, '0');

const ReadCase kReads[] = {
    // The newline that ended the line is left for the next read's skip.
    {"450\n", 450.0F, false, false, "\n"},
    // All six white-space characters are skipped, any number of lines.
    {" \t\n\n\v\f\r450 25\n", 450.0F, false, false, " 25\n"},
    {"4.5e2\n", 450.0F, false, false, "\n"},
    {"+.5\n", 0.5F, false, false, "\n"},
    {"-.5E+1x", -5.0F, false, false, "x"},
    {"5.", 5.0F, false, true, ""},
    {"-0\n", -0.0F, false, false, "\n"},
    // No hexadecimal: the 0 is the number.
    {"0x10\n", 0.0F, false, false, "x10\n"},
    // A unit after the number stays in the input.
    {"450V\n", 450.0F, false, false, "V\n"},
    {"1.2.3\n", 1.2F, false, false, ".3\n"},
    {"1,5\n", 1.0F, false, false, ",5\n"},
    // An exponent without digits goes back, with its sign.
    {"1e\n", 1.0F, false, false, "e\n"},
    {"1E+\n", 1.0F, false, false, "E+\n"},
    {"1e-x", 1.0F, false, false, "e-x"},
    {"1e", 1.0F, false, true, "e"},
    // No digit: everything taken goes back and the read fails.
    {"V\n", std::nullopt, true, false, "V\n"},
    {"+.\n", std::nullopt, true, false, "+.\n"},
    {"++1", std::nullopt, true, false, "++1"},
    {".", std::nullopt, true, true, "."},
    {"inf\n", std::nullopt, true, false, "inf\n"},
    {"nan\n", std::nullopt, true, false, "nan\n"},
    {"e5\n", std::nullopt, true, false, "e5\n"},
    // End of input before any number.
    {"", std::nullopt, true, true, ""},
    {"\n\n\n", std::nullopt, true, true, ""},
    // Beyond the double range: infinity; below it: zero; both of its sign.
    {"1e400", kInfinity, false, true, ""},
    {"-1e400", -kInfinity, false, true, ""},
    {"1e-400", 0.0F, false, true, ""},
    {"-1e-400", -0.0F, false, true, ""},
    // Just above half the smallest double: the smallest double of its sign,
    // which narrows to a zero of that sign.
    {"-2.4703282292062327208828439643411068618252990130716238221279284126e-324",
     -0.0F, false, true, ""},
    {"100e307", kInfinity, false, true, ""},
    {"1000e-330", 0.0F, false, true, ""},
    {"0.001e-322", 0.0F, false, true, ""},
    {"1e99999999999999999999", kInfinity, false, true, ""},
    {"-1e-99999999999999999999", -0.0F, false, true, ""},
    {"0e99999999999999999999", 0.0F, false, true, ""},
    // Within double range but beyond float: infinity when narrowed.
    {"3.5e38", kInfinity, false, true, ""},
    {"-0.0001e312", -kInfinity, false, true, ""},
    {"1e-46", 0.0F, false, true, ""},
    // Rounded to double first (16777217, a float tie, to even), then to
    // float; rounding the text straight to float would give 16777218.
    {"16777217.000000001", 16777216.0F, false, true, ""},
    {"1.4e-45", std::numeric_limits<float>::denorm_min(), false, true, ""},
    // Just above a double tie whose lower neighbour is a float tie: a second
    // rounding on the way to double (x87) lands on the float tie and goes
    // down to 0x1.06d38cp+121.
    {"272934507306682e22", 0x1.06d38ep+121F, false, true, ""},
    // At most 349 characters make the number; the rest is the next one.
    {k348Zeros + "12", 1.0F, false, false, "2"},
    {"1." + k345Zeros + "e+5", 1.0F, false, false, "e+5"},
};

TEST(NumberReader, ReadsByTheInputRules) {
  for (const ReadCase& row : kReads) {
    SCOPED_TRACE("input \"" + row.input + "\"");
    const ReadResult result = Read(row.input);
    ASSERT_EQ(result.value.has_value(), row.value.has_value());
    if (row.value) {
      EXPECT_TRUE(SameBits(*result.value, *row.value));
    }
    EXPECT_EQ(result.failed, row.failed);
    EXPECT_EQ(result.ended, row.ended);
    EXPECT_EQ(result.rest, row.rest);
  }
}

TEST(NumberReader, TwoNumbersOnOneLineAnswerTwoReads) {
  std::istringstream stream("450 25\n");
  app::CharacterSource source(stream);
  EXPECT_EQ(app::read_number(source), 450.0F);
  EXPECT_EQ(app::read_number(source), 25.0F);
  EXPECT_TRUE(stream.good());
}

TEST(NumberReader, ReturnedExponentIsWhatTheNextReadFailsOn) {
  std::istringstream stream("1e+\n");
  app::CharacterSource source(stream);
  EXPECT_EQ(app::read_number(source), 1.0F);
  EXPECT_EQ(app::read_number(source), std::nullopt);
  EXPECT_TRUE(stream.fail());
  stream.clear();
  EXPECT_EQ(source.peek(), 'e');
}

// Counts the flushes that reach a prompt stream.
class FlushCounter : public std::streambuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return 0;
  }
};

class NumberReaderPrompt : public ::testing::Test {
 protected:
  NumberReaderPrompt() { input.tie(&prompt); }

  FlushCounter counter;
  std::ostream prompt{&counter};
  std::istringstream input{"450 25\n"};
  app::CharacterSource source{input};
};

TEST_F(NumberReaderPrompt, FlushesThePromptBeforeReading) {
  app::read_number(source);
  EXPECT_EQ(counter.flushes, 1);
}

TEST_F(NumberReaderPrompt, FailedOrEndedStreamIsLeftAlone) {
  for (const auto mark : {std::ios_base::failbit, std::ios_base::eofbit}) {
    counter.flushes = 0;
    input.setstate(mark);
    EXPECT_EQ(app::read_number(source), std::nullopt);
    EXPECT_EQ(counter.flushes, 0);
    input.clear();
    EXPECT_EQ(source.peek(), '4') << "nothing was taken";
  }
}

}  // namespace
