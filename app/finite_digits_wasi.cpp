#include <cstddef>
#include <cstdio>

#include "app/finite_digits.h"

// The WebAssembly build prints with the C library's own "%g": wasi-libc's
// printf converts the exact binary value, correctly rounded with exact
// halves to even, as libc++'s to_chars does on the other builds, and it is
// in the module anyway, while to_chars brings its tables of powers of ten
// (a quarter of the module). The same-bits test holds the two to the same
// digits.

namespace app {

char* write_finite_digits(double value, char* first, char* last) {
  // The C library's locale is always "C" on WASI, so the point is a point.
  const int length = std::snprintf(
      first, static_cast<std::size_t>(last - first), "%.6g", value);
  return first + length;
}

}  // namespace app
