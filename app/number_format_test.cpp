#include "app/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Limits = std::numeric_limits<double>;

struct FormatCase {
  double value;
  const char* text;
};

const FormatCase kFormats[] = {
    {55.55555555555555, "55.5556"},
    {-55.55555555555555, "-55.5556"},
    // Trailing zeros and a bare point go.
    {50, "50"},
    {0.5, "0.5"},
    {0, "0"},
    {-0.0, "-0"},
    // Exact halves go to the even digit.
    {126.5625, "126.562"},
    {37.96875, "37.9688"},
    {63.28125, "63.2812"},
    {100000.5, "100000"},
    {999999.5, "1e+06"},
    // Six significant digits from the exact binary value.
    {5.5555553436279297, "5.55556"},
    {9.4117650985717773, "9.41177"},
    {9.4117647058823533, "9.41176"},
    {518.51851851851848, "518.519"},
    {518.518494, "518.518"},
    // Plain notation for exponents -4 to 5, then exponent notation with at
    // least two exponent digits.
    {999999.4, "999999"},
    {1e6, "1e+06"},
    {123456789, "1.23457e+08"},
    {0.0001, "0.0001"},
    {0.000099999999, "0.0001"},
    {0.00001, "1e-05"},
    {0.000015, "1.5e-05"},
    {1e43, "1e+43"},
    {Limits::max(), "1.79769e+308"},
    {Limits::denorm_min(), "4.94066e-324"},
    // The names the program gives to the values that are not numbers.
    {Limits::infinity(), "Infinity"},
    {-Limits::infinity(), "-Infinity"},
    {Limits::quiet_NaN(), "NaN"},
    {std::copysign(Limits::quiet_NaN(), -1.0), "-NaN"},
};

TEST(NumberFormat, WritesGeneralNotationWithSixDigits) {
  for (const FormatCase& row : kFormats) {
    EXPECT_EQ(app::format_number(row.value).view(), row.text)
        << "for " << std::hexfloat << row.value;
  }
}

}  // namespace
