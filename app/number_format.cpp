#include "app/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace app {

NumberText format_number(double value) {
  NumberText text;
  char* const first = text.characters.data();
  char* next = first;
  if (std::isfinite(value)) {
    // The general conversion with precision 6 is "%g" in the C locale,
    // correctly rounded with exact halves to even.
    next = std::to_chars(first, first + text.characters.size(), value,
                         std::chars_format::general, 6)
               .ptr;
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
