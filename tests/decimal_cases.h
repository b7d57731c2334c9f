#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace stress {

// splitmix64 (Steele, Lea and Flood): the same numbers from the same seed on
// every machine and with every library, unlike the standard distributions.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15U);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9U;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBU;
    return z ^ (z >> 31U);
  }
  // A number from 0 to bound - 1 (bound > 0); the slight bias does not
  // matter here, only that it is the same everywhere. Small bounds scale the
  // top 32 bits, which costs a 32-bit processor no 64-bit division.
  std::uint64_t below(std::uint64_t bound) {
    constexpr std::uint64_t kSmall = std::uint64_t{1} << 32U;
    if (bound <= kSmall) return ((next() >> 32U) * bound) >> 32U;
    return next() % bound;
  }
  // The same as a count of characters.
  std::size_t size_below(std::size_t bound) {
    return static_cast<std::size_t>(below(bound));
  }
  // A number from low to high, both included.
  int between(int low, int high) {
    return low +
           static_cast<int>(below(static_cast<std::uint64_t>(high - low) + 1U));
  }

 private:
  std::uint64_t state_;
};

// The longest decimal text a case may have: every one is read whole, within
// the reader's limit of characters for one number.
inline constexpr std::size_t kLongestCase = 349;

// Calls visit with each decimal text of the stress cases, in a fixed order
// that depends on nothing but the seed: the exact midpoints between adjacent
// floats and between adjacent doubles and texts just above and below them,
// those cut to 17 to 40 significant digits and one digit up, powers of two
// and the midpoints around them, numbers near the overflow of double and of
// float and near and beyond the subnormals of each, and numbers of every
// size; each written with or without a sign, in plain or exponent notation,
// with a leading or a trailing point, an upper or lower "e", a signed or
// unsigned exponent and leading zeros. Returns how many there were.
std::uint64_t generate_decimal_cases(
    std::uint64_t seed, const std::function<void(std::string_view)>& visit);

}  // namespace stress
