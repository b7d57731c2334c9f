#include "app/number_reader.h"

#include <algorithm>
#include <array>
#include <string_view>

#if VALTHORNIQUEMAR_HAS_FROM_CHARS_DOUBLE
#include <charconv>
#include <limits>
#include <system_error>
#else
#include <cmath>
#include <cstdlib>
#include <cstring>
#endif

#include "app/x87_precision.h"

namespace app {
namespace {

bool is_digit(int character) { return character >= '0' && character <= '9'; }

bool is_space(int character) {
  return character == ' ' || character == '\t' || character == '\n' ||
         character == '\v' || character == '\f' || character == '\r';
}

bool is_sign(int character) { return character == '+' || character == '-'; }

bool is_point(int character) { return character == '.'; }

bool is_exponent_mark(int character) {
  return character == 'e' || character == 'E';
}

#if VALTHORNIQUEMAR_HAS_FROM_CHARS_DOUBLE

// Whether the number, known to be nonzero, is at least 1 in magnitude: the
// power of ten of its leading digit plus its exponent is not negative.
bool magnitude_at_least_one(std::string_view text) {
  const std::size_t exponent_start = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponent_start);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t leading = mantissa.find_first_of("123456789");
  long power = leading < point
                   ? static_cast<long>(point - leading) - 1
                   : static_cast<long>(point) - static_cast<long>(leading);
  if (exponent_start != std::string_view::npos) {
    std::string_view exponent = text.substr(exponent_start + 1);
    const bool negative = exponent.front() == '-';
    if (is_sign(exponent.front())) exponent.remove_prefix(1);
    // Far beyond any double; stops the sum from overflowing.
    constexpr long kLimit = 1000000;
    long magnitude = 0;
    for (const char digit : exponent) {
      magnitude = std::min(kLimit, magnitude * 10 + (digit - '0'));
    }
    power += negative ? -magnitude : magnitude;
  }
  return power >= 0;
}

// The collected text to the nearest double, then to the nearest float.
float convert(std::string_view text) {
  const bool negative = text.front() == '-';
  if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no '+'
  double value = 0.0;
  // cppcheck-suppress unusedVariable
  const X87DoublePrecision single_rounding;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone beyond the double range: such a
    // number reads as infinity, one below it as zero, of its sign.
    const double magnitude = magnitude_at_least_one(text)
                                 ? std::numeric_limits<double>::infinity()
                                 : 0.0;
    value = negative ? -magnitude : magnitude;
  }
  return static_cast<float>(value);
}

#else

// This standard library has no from_chars for floating point (libc++ 14,
// and the libc++ of macOS and FreeBSD). strtod of the C library rounds
// correctly as well (glibc, the BSD and macOS C libraries, and musl, from
// which WASI's C library comes) and gives infinity beyond the double range
// and zero below it. musl's drops the sign of some negative numbers at the
// bottom of the subnormals, so the text's own sign is put on the result (a
// number always has its text's sign). Only the locale's decimal point could
// differ, and the program never sets a locale: it runs in the "C" locale,
// whose point is '.'. read_number has checked the text's grammar, so no
// hexadecimal, infinity or nan reaches it.
float convert(std::string_view text) {
  std::array<char, kMaximumNumberLength + 1> terminated{};
  std::memcpy(terminated.data(), text.data(), text.size());
  // cppcheck-suppress unusedVariable
  const X87DoublePrecision single_rounding;
  const double value = std::strtod(terminated.data(), nullptr);
  const double sign = text.front() == '-' ? -1.0 : 1.0;
  return static_cast<float>(std::copysign(value, sign));
}

#endif

}  // namespace

std::optional<float> read_number(CharacterSource& source) {
  std::istream& stream = source.stream();
  if (!stream.good()) return std::nullopt;
  if (std::ostream* prompt = stream.tie()) prompt->flush();

  // Input that ends here leaves no digit, and the read fails below.
  while (is_space(source.peek())) source.take();

  std::array<char, kMaximumNumberLength> text{};
  std::size_t length = 0;
  const auto accept_if = [&](auto fits) {
    if (length == text.size()) return false;
    const int character = source.peek();
    if (!fits(character)) return false;
    text[length++] = static_cast<char>(character);
    source.take();
    return true;
  };
  const auto give_back_from = [&](std::size_t start) {
    while (length > start) source.put_back(text[--length]);
  };

  accept_if(is_sign);
  bool has_digit = false;
  bool has_point = false;
  for (;;) {
    if (accept_if(is_digit)) {
      has_digit = true;
    } else if (!has_point && accept_if(is_point)) {
      has_point = true;
    } else {
      break;
    }
  }
  if (!has_digit) {
    give_back_from(0);
    stream.setstate(std::ios_base::failbit);
    return std::nullopt;
  }

  const std::size_t mantissa_length = length;
  if (accept_if(is_exponent_mark)) {
    accept_if(is_sign);
    bool has_exponent_digit = false;
    while (accept_if(is_digit)) has_exponent_digit = true;
    // A dangling "e" or "e" and sign is not part of the number.
    if (!has_exponent_digit) give_back_from(mantissa_length);
  }
  return convert(std::string_view(text.data(), length));
}

}  // namespace app
