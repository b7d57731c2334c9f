#pragma once

#include <array>

namespace bias {

// What the program prints for one tube: the largest idle current the plate
// dissipation allows at the plate voltage, and that current's 10 % to 90 %.
// Currents in milliamperes; the maximum stays in double precision.
struct BiasTable {
  double maximum_plate_current;
  std::array<float, 9> fractional_currents;
};

// Plain IEEE arithmetic; zero, negative and non-finite inputs give whatever
// the division and multiplications give.
BiasTable compute_bias_table(float plate_voltage, float plate_dissipation);

}  // namespace bias
