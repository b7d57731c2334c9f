#include "bias/bias_table.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "tests/same_bits.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();

constexpr std::array<float, 9> AllNine(float fraction) {
  return {fraction, fraction, fraction, fraction, fraction,
          fraction, fraction, fraction, fraction};
}

struct TableCase {
  float plate_voltage;
  float plate_dissipation;
  double maximum;
  std::array<float, 9> fractions;
};

// clang-format off
const TableCase kTables[] = {
    // The worked example; fractions are the floats nearest the double products.
    {450, 25, 55.55555555555555,
     {5.5555553F, 11.111111F, 16.666666F, 22.222221F, 27.777779F, 33.333332F,
      38.888889F, 44.444443F, 50}},
    // Everything exact.
    {300, 30, 100, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
    // 10 % is the float nearest 9.4117647058823533: fractions are narrowed.
    {170, 16, 94.117647058823522,
     {9.4117651F, 18.8235302F, 28.2352943F, 37.6470604F, 47.0588226F,
      56.4705887F, 65.8823547F, 75.2941208F, 84.7058792F}},
    // The maximum is kept in double precision (as a float: 518.518494).
    {27, 14, 518.51851851851848,
     {51.8518524F, 103.703705F, 155.555557F, 207.40741F, 259.259247F,
      311.111115F, 362.962952F, 414.814819F, 466.666656F}},
    // 70 % is exactly 10743 with the nearest double to 0.7; 7 * 0.1 gives
    // the next float up.
    {35, 537.15F, 15347.1435546875,
     {1534.71436F, 3069.42871F, 4604.14307F, 6138.85742F, 7673.57178F,
      9208.28613F, 10743, 12277.7148F, 13812.4297F}},
    // Divided first: scaling the dissipation before dividing gives 55.5 at
    // 30 %.
    {240, 44.4F, 185.00000635782879,
     {18.5F, 37, 55.5000038F, 74, 92.5F, 111.000008F, 129.5F, 148, 166.5F}},
    // Exact in single precision throughout.
    {640, 81, 126.5625,
     {12.65625F, 25.3125F, 37.96875F, 50.625F, 63.28125F, 75.9375F, 88.59375F,
      101.25F, 113.90625F}},
    // Negative inputs: one gives negative currents, two positive ones.
    {-300, 30, -100, {-10, -20, -30, -40, -50, -60, -70, -80, -90}},
    {-300, -30, 100, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
    // No dissipation: zero, of the sign of the quotient.
    {450, 0, 0, AllNine(0)},
    {-450, 0, -0.0, AllNine(-0.0F)},
    // No voltage: infinity of the dissipation's sign.
    {0, 25, kInfinity, AllNine(kFloatInfinity)},
    {0, -25, -kInfinity, AllNine(-kFloatInfinity)},
    // A finite maximum whose fractions overflow single precision.
    {1e-30F, 1e30F, 1.0000000118763894e+63, AllNine(kFloatInfinity)},
};
// clang-format on

TEST(BiasTable, ComputesMaximumAndFractionsExactly) {
  for (const TableCase& row : kTables) {
    SCOPED_TRACE(::testing::Message() << row.plate_voltage << " V, "
                                      << row.plate_dissipation << " W");
    const bias::BiasTable table =
        bias::compute_bias_table(row.plate_voltage, row.plate_dissipation);
    EXPECT_TRUE(SameBits(table.maximum_plate_current, row.maximum));
    for (std::size_t k = 0; k < row.fractions.size(); ++k) {
      EXPECT_TRUE(SameBits(table.fractional_currents[k], row.fractions[k]))
          << "at " << (k + 1) * 10 << " %";
    }
  }
}

TEST(BiasTable, ZeroOverZeroGivesTheProcessorsNotANumberThroughout) {
  const double expected = ZeroDividedByZero();
  const bias::BiasTable table = bias::compute_bias_table(0, 0);
  EXPECT_TRUE(SameBits(table.maximum_plate_current, expected));
  for (const float fraction : table.fractional_currents) {
    EXPECT_TRUE(SameBits(static_cast<double>(fraction), expected));
  }
}

}  // namespace
