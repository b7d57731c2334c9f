#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/number_format.h"

// The WebAssembly build prints with the C library's own "%g": wasi-libc's
// printf converts the exact binary value, correctly rounded with exact
// halves to even, as libc++'s to_chars does on the other builds, and it is
// in the module anyway, while to_chars brings its tables of powers of ten
// (a quarter of the module). The same-bits test holds the two to the same
// digits.

namespace app {

NumberText format_number(double value) {
  NumberText text;
  char* const first = text.characters.data();
  char* next = first;
  if (std::isfinite(value)) {
    // At most 13 characters ("-1.23457e+308"); the C library's locale is
    // always "C" on WASI, so the point is a point.
    const int length =
        std::snprintf(first, text.characters.size(), "%.6g", value);
    next += length;
  } else {
    if (std::signbit(value)) *next++ = '-';
    const std::string_view name = std::isinf(value) ? "Infinity" : "NaN";
    std::memcpy(next, name.data(), name.size());
    next += name.size();
  }
  text.length = static_cast<std::size_t>(next - first);
  return text;
}

}  // namespace app
