/*
 * Builds the text in the result's own array: finite values through write_finite_digits, the others
 * by name.
 */
#include "app/number_format.h"

#include <cmath>
#include <cstring>

#include "app/finite_digits.h"

namespace app {

NumberText format_number(double value) {
  NumberText text;
  char* const first = text.characters.data();
  char* next = first;
  if (std::isfinite(value)) {
    next = write_finite_digits(value, first, first + text.characters.size());
  } else {
    // The sign bit also tells the sign of a not-a-number, which a comparison with zero would miss.
    if (std::signbit(value)) *next++ = '-';
    const std::string_view name = std::isinf(value) ? "Infinity" : "NaN";
    std::memcpy(next, name.data(), name.size());
    next += name.size();
  }
  text.length = static_cast<std::size_t>(next - first);
  return text;
}

}  // namespace app
