/*
 * Formats through to_chars, which ignores the locale and adds no terminating null.
 */
#include "app/finite_digits.h"

#include <charconv>

namespace app {

char* write_finite_digits(double value, char* first, char* last) {
  return std::to_chars(first, last, value, std::chars_format::general, 6).ptr;
}

}  // namespace app
