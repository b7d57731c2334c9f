#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace app {

// The text of one printed current, kept in place.
struct NumberText {
  std::array<char, 32> characters{};
  std::size_t length = 0;

  std::string_view view() const { return {characters.data(), length}; }
};

// printf's "%g" with precision 6, except that infinities are "Infinity" and
// not-a-numbers "NaN", each with "-" before it when the sign bit is set.
NumberText format_number(double value);

}  // namespace app
