#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// Exact comparison of floating-point values, bit for bit: tells -0 from 0,
// and one not-a-number from another. Failures show both values in hex.
template <typename Real>
::testing::AssertionResult SameBits(Real actual, Real expected) {
  if (std::memcmp(&actual, &expected, sizeof(Real)) == 0) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  std::snprintf(text, sizeof text, "%a (%.17g), expected %a (%.17g)",
                static_cast<double>(actual), static_cast<double>(actual),
                static_cast<double>(expected), static_cast<double>(expected));
  return ::testing::AssertionFailure() << text;
}

// The not-a-number this processor gives for 0 / 0, computed at run time.
inline double ZeroDividedByZero() {
  volatile double zero = 0.0;
  return zero / zero;
}
