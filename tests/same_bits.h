#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

// The bit pattern of a float or double.
template <typename Real>
auto Bits(Real value) {
  std::conditional_t<sizeof(Real) == 4, std::uint32_t, std::uint64_t> bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Exact comparison of floating-point values, bit for bit: tells -0 from 0,
// and one not-a-number from another. Failures show both values in hex.
template <typename Real>
::testing::AssertionResult SameBits(Real actual, Real expected) {
  if (Bits(actual) == Bits(expected)) return ::testing::AssertionSuccess();
  char text[96];
  static_cast<void>(std::snprintf(
      text, sizeof text, "%a (%.17g), expected %a (%.17g)",
      static_cast<double>(actual), static_cast<double>(actual),
      static_cast<double>(expected), static_cast<double>(expected)));
  return ::testing::AssertionFailure() << text;
}

// The not-a-number this processor gives for 0 / 0, computed at run time.
inline double ZeroDividedByZero() {
  volatile double zero = 0.0;
  // cppcheck-suppress duplicateExpression
  return zero / zero;
}
