#include "app/console_dialogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "tests/banner_settings.h"
#include "tests/same_bits.h"

namespace {

// The banner as the user sees it; only the three texts that the build
// settings give come from them.
const std::string kBanner =
    "\n\n"
    "            .:: VALTHORNIQUEMAR 1.0 ::.\n\n"
    "               " BANNER_CREDIT_SETTING
    " \n"
    "         Web: " BANNER_WEB_SETTING
    " \n"
    "         E-m@il: " BANNER_EMAIL_SETTING " \n\n";
const std::string kPrompts =
    "Type Plate Voltage (V): Type Plate Disipation (W): ";

// Runs one pass on the given input; the fake pause notes what had been
// written when it was called.
class ConsoleDialogue : public ::testing::Test {
 protected:
  std::string Run(const std::string& typed) {
    std::istringstream input(typed);
    std::ostringstream output;
    app::run_console_dialogue(input, output, [&] {
      ++pauses;
      written_before_pause = output.str();
    });
    return output.str();
  }

  int pauses = 0;
  std::string written_before_pause;
};

// The output for ten value texts: maximum first, then 10 % to 90 %.
std::string Table(const std::array<std::string, 10>& values) {
  std::string table = "Max. Plate Current (mA): " + values[0] + "\n\n\n";
  for (int k = 1; k < 10; ++k) {
    table += "\t Current at " + std::to_string(k * 10) +
             "% (mA): " + values[static_cast<std::size_t>(k)] + "\n";
  }
  return table + "\n\n";
}

std::array<std::string, 10> AllTen(const std::string& value) {
  std::array<std::string, 10> values;
  values.fill(value);
  return values;
}

TEST_F(ConsoleDialogue, WritesTheWholePassThenPauses) {
  const std::string expected =
      kBanner +
      "Type Plate Voltage (V): Type Plate Disipation (W): "
      "Max. Plate Current (mA): 55.5556\n"
      "\n\n"
      "\t Current at 10% (mA): 5.55556\n"
      "\t Current at 20% (mA): 11.1111\n"
      "\t Current at 30% (mA): 16.6667\n"
      "\t Current at 40% (mA): 22.2222\n"
      "\t Current at 50% (mA): 27.7778\n"
      "\t Current at 60% (mA): 33.3333\n"
      "\t Current at 70% (mA): 38.8889\n"
      "\t Current at 80% (mA): 44.4444\n"
      "\t Current at 90% (mA): 50\n"
      "\n\n";
  EXPECT_EQ(Run("450\n25\n"), expected);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(written_before_pause, expected) << "the pause comes last";
}

struct PassCase {
  const char* typed;
  std::array<std::string, 10> values;
};

const std::string kNaN = "NaN";

const PassCase kPasses[] = {
    // Both answers on one line.
    {"450 25\n",
     {"55.5556", "5.55556", "11.1111", "16.6667", "22.2222", "27.7778",
      "33.3333", "38.8889", "44.4444", "50"}},
    // Exact halves go to the even digit.
    {"640\n81\n",
     {"126.562", "12.6562", "25.3125", "37.9688", "50.625", "63.2812",
      "75.9375", "88.5938", "101.25", "113.906"}},
    {"1\n1000\n",
     {"1e+06", "100000", "200000", "300000", "400000", "500000", "600000",
      "700000", "800000", "900000"}},
    {"10000\n0.001\n",
     {"0.0001", "1e-05", "2e-05", "3e-05", "4e-05", "5e-05", "6e-05", "7e-05",
      "8e-05", "9e-05"}},
    // Several empty lines before each number.
    {"\n\n\n4.5e2\n\n\n+25.\n",
     {"55.5556", "5.55556", "11.1111", "16.6667", "22.2222", "27.7778",
      "33.3333", "38.8889", "44.4444", "50"}},
    {"0\n25\n", AllTen("Infinity")},
    {"0\n-25\n", AllTen("-Infinity")},
    {"450\n0\n", AllTen("0")},
    {"-450\n0\n", AllTen("-0")},
    // Nothing read for a quantity: not-a-number throughout.
    {"", AllTen(kNaN)},
    {"\n\n", AllTen(kNaN)},
    {"450", AllTen(kNaN)},         // the input ends after the first number
    {"450V\n25\n", AllTen(kNaN)},  // the second read fails on the unit
    {"1e\n25\n", AllTen(kNaN)},    // the second read fails on the e
    {"0x10\n25\n", AllTen(kNaN)},  // the second read fails on x10
    {"V\n25\n", AllTen(kNaN)},  // the first read fails, the second is skipped
};

TEST_F(ConsoleDialogue, WritesTheTableForEachInput) {
  for (const PassCase& row : kPasses) {
    SCOPED_TRACE(::testing::Message() << "typed \"" << row.typed << "\"");
    EXPECT_EQ(Run(row.typed), kBanner + kPrompts + Table(row.values));
  }
  EXPECT_EQ(pauses, static_cast<int>(std::size(kPasses)));
}

TEST_F(ConsoleDialogue, ZeroOverZeroShowsTheProcessorsNotANumber) {
  const std::string nan = std::signbit(ZeroDividedByZero()) ? "-NaN" : "NaN";
  EXPECT_EQ(Run("0 0\n"), kBanner + kPrompts + Table(AllTen(nan)));
}

struct LineCase {
  const char* typed;
  const char* line;
};

// Lines whose last digit depends on the precision of each step.
const LineCase kPrecisionLines[] = {
    {"11 93", "Max. Plate Current (mA): 8454.55\n"},
    {"27 14", "Max. Plate Current (mA): 518.519\n"},
    {"9 11", "\t Current at 70% (mA): 855.556\n"},
    {"170 16", "\t Current at 10% (mA): 9.41177\n"},
};

TEST_F(ConsoleDialogue, KeepsEachStepsPrecision) {
  for (const LineCase& row : kPrecisionLines) {
    EXPECT_NE(Run(row.typed).find(row.line), std::string::npos)
        << "typed \"" << row.typed << "\", expected line " << row.line;
  }
}

}  // namespace
