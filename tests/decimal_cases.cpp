#include "tests/decimal_cases.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace stress {
namespace {

// A decimal number, digits × 10^exponent, the digits without leading zeros.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The most significant digits of one case: room is left for the sign, the
// point, leading zeros and an exponent of four digits.
constexpr std::size_t kMostDigits = 330;

// odd × 2^power written out exactly, without trailing zeros. Computed in
// limbs of four decimal digits, multiplied by powers of two or of five small
// enough that each product stays within 32 bits, which is quick on every
// processor.
Decimal exact_decimal(std::uint64_t odd, int power) {
  constexpr std::uint32_t kBase = 10000U;
  std::vector<std::uint32_t> limbs;  // least significant first
  for (std::uint64_t rest = odd; rest != 0; rest /= kBase) {
    limbs.push_back(static_cast<std::uint32_t>(rest % kBase));
  }
  const auto multiply = [&limbs](std::uint32_t factor) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint32_t product = limb * factor + carry;
      limb = product % kBase;
      carry = product / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs.push_back(carry % kBase);
  };
  // 2^power, or 10^power as 5^-power shifted by power decimal places.
  const bool twos = power >= 0;
  const int step = twos ? 18 : 8;
  const std::uint32_t step_factor = twos ? 262144U : 390625U;
  int count = twos ? power : -power;
  for (; count >= step; count -= step) multiply(step_factor);
  std::uint32_t last_factor = 1;
  for (; count > 0; --count) last_factor *= twos ? 2U : 5U;
  multiply(last_factor);

  Decimal number;
  number.exponent = twos ? 0 : power;
  number.digits = std::to_string(limbs.back());
  for (std::size_t index = limbs.size() - 1; index-- > 0;) {
    std::uint32_t rest = limbs[index];
    char limb[4];
    for (std::size_t place = 4; place-- > 0; rest /= 10U) {
      limb[place] = static_cast<char>('0' + rest % 10U);
    }
    number.digits.append(limb, sizeof limb);
  }
  while (number.digits.size() > 1 && number.digits.back() == '0') {
    number.digits.pop_back();
    ++number.exponent;
  }
  return number;
}

// The point halfway between the float with these bits and the next one up
// (for the largest float, the power of two where float overflows).
Decimal float_upper_midpoint(std::uint32_t bits) {
  const std::uint32_t biased = bits >> 23U;
  const std::uint32_t fraction = bits & 0x7FFFFFU;
  const std::uint64_t significand =
      biased == 0 ? fraction : fraction | 0x800000U;
  const int power = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  return exact_decimal(2 * significand + 1, power - 1);
}

// The same between the double with these bits and the next one up.
Decimal double_upper_midpoint(std::uint64_t bits) {
  const std::uint64_t biased = bits >> 52U;
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFU;
  const std::uint64_t significand =
      biased == 0 ? fraction : fraction | 0x10000000000000U;
  const int power = biased == 0 ? -1074 : static_cast<int>(biased) - 1075;
  return exact_decimal(2 * significand + 1, power - 1);
}

// The bits of the double 2^power, normal or subnormal.
std::uint64_t double_power_of_two(int power) {
  return power >= -1022
             ? static_cast<std::uint64_t>(power + 1023) << 52U
             : std::uint64_t{1} << static_cast<unsigned>(power + 1074);
}

// The bits of the float 2^power, normal or subnormal.
std::uint32_t float_power_of_two(int power) {
  return power >= -126 ? static_cast<std::uint32_t>(power + 127) << 23U
                       : std::uint32_t{1} << static_cast<unsigned>(power + 149);
}

// The bit length of w × 5^power, for w below 2^53 and power at most 9.
int product_bit_length(std::uint64_t w, std::uint64_t power_of_five) {
  const std::uint64_t low_part = (w & 0xFFFFFFFFU) * power_of_five;
  const std::uint64_t high_part = (w >> 32U) * power_of_five;
  const std::uint64_t low = low_part + (high_part << 32U);
  const std::uint64_t high =
      (high_part >> 32U) + (low < low_part ? std::uint64_t{1} : 0U);
  int length = 0;
  for (std::uint64_t rest = high; rest != 0; rest >>= 1U) ++length;
  if (high != 0) return 64 + length;
  for (std::uint64_t rest = low; rest != 0; rest >>= 1U) ++length;
  return length;
}

// A number of at most 16 digits, below 2^53, times 10^6 to 10^9 (so that a
// conversion may take it as one multiplication of two exact doubles) whose
// value, rounded to a 64-bit significand first, would land exactly on the
// midpoint between two doubles, one of which is the midpoint between two
// floats, on the wrong side of the exact value: rounded twice on the way to
// double and then to float, it gives the other float.
Decimal double_rounding_trap(SplitMix64& random) {
  for (;;) {
    const int power = random.between(6, 9);
    std::uint64_t five_power = 1;
    for (int index = 0; index < power; ++index) five_power *= 5U;
    // The inverse of the odd 5^power modulo 2^64, by Newton's iteration.
    std::uint64_t inverse = five_power;
    for (int step = 0; step < 5; ++step) inverse *= 2U - five_power * inverse;

    std::uint64_t w =
        (std::uint64_t{1} << 52U) + random.below(std::uint64_t{1} << 52U);
    const int length = product_bit_length(w, five_power);
    // Bits of the product below the 53 that a double keeps.
    const auto below = static_cast<unsigned>(length - 53);
    const std::uint64_t half = std::uint64_t{1} << (below - 1U);
    const auto offset = 1U + random.below(std::uint64_t{1} << (below - 12U));
    // Above: the double above the float midpoint is right (it rounds up),
    // the midpoint comes out (it is the even one of the two doubles), and
    // its tie goes down to the even float. Below: the double under the
    // midpoint is right (it rounds down to an odd float), and the tie goes up
    // to the even float.
    const bool above = random.below(2) == 0;
    const std::uint64_t significand_bits =
        above ? std::uint64_t{1} << 28U : (std::uint64_t{3} << 28U) - 1U;
    const std::uint64_t target =
        (significand_bits << below) + (above ? half + offset : half - offset);
    const std::uint64_t mask = (std::uint64_t{1} << (below + 30U)) - 1U;
    w = (w & ~mask) | ((target * inverse) & mask);
    if (product_bit_length(w, five_power) == length) {
      return {std::to_string(w), power};
    }
  }
}

// One more in the last digit, carrying.
Decimal one_digit_up(Decimal number) {
  std::string& digits = number.digits;
  std::size_t place = digits.size();
  while (place > 0 && digits[place - 1] == '9') digits[--place] = '0';
  if (place == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[place - 1];
  }
  return number;
}

// The first count significant digits, the rest dropped.
Decimal cut(const Decimal& number, std::size_t count) {
  return {number.digits.substr(0, count),
          number.exponent + static_cast<int>(number.digits.size() - count)};
}

// A number of fewest to most random digits, its leading digit in the decade
// lowest to highest.
Decimal random_decimal(SplitMix64& random, int fewest, int most, int lowest,
                       int highest) {
  const int count = random.between(fewest, most);
  Decimal number;
  number.digits.push_back(static_cast<char>('1' + random.below(9)));
  for (int index = 1; index < count; ++index) {
    number.digits.push_back(static_cast<char>('0' + random.below(10)));
  }
  number.exponent = random.between(lowest, highest) - count + 1;
  return number;
}

void append_exponent(std::string& text, int exponent, SplitMix64& random) {
  text.push_back(random.below(2) == 0 ? 'e' : 'E');
  if (exponent < 0) {
    text.push_back('-');
  } else if (random.below(2) == 0) {
    text.push_back('+');
  }
  text.append(random.size_below(4), '0');
  text += std::to_string(exponent < 0 ? -exponent : exponent);
}

// Digits, point and exponent in one of the notations the reader takes; empty
// when the plain notation would not fit.
std::string notation(const Decimal& number, SplitMix64& random) {
  const std::string& digits = number.digits;
  const int count = static_cast<int>(digits.size());
  const int exponent = number.exponent;
  const int decade = exponent + count - 1;
  std::string text;
  switch (random.below(6)) {
    case 0:  // plain; long runs of zeros only now and then
      if (std::max(exponent, -exponent - count) > 40 && random.below(8) != 0) {
        return {};
      }
      if (exponent >= 0) {
        if (count + exponent >= static_cast<int>(kMostDigits)) return {};
        text = digits + std::string(static_cast<std::size_t>(exponent), '0');
        if (random.below(2) == 0) text.push_back('.');
      } else if (const int point = count + exponent; point > 0) {
        text = digits;
        text.insert(static_cast<std::size_t>(point), 1, '.');
      } else {
        if (-exponent >= static_cast<int>(kMostDigits)) return {};
        text = random.below(2) == 0 ? "0." : ".";
        text.append(static_cast<std::size_t>(-exponent - count), '0');
        text += digits;
      }
      return text;
    case 1:  // leading point
      text = "." + digits;
      append_exponent(text, decade + 1, random);
      return text;
    case 2:  // trailing point
      text = digits + ".";
      append_exponent(text, exponent, random);
      return text;
    case 3:  // digits and exponent only
      text = digits;
      append_exponent(text, exponent, random);
      return text;
    case 4:  // leading zeros
      text = std::string(1 + random.size_below(3), '0') + digits;
      append_exponent(text, exponent, random);
      return text;
    default:  // one digit before the point
      text = digits.substr(0, 1);
      if (count > 1) text += "." + digits.substr(1);
      append_exponent(text, decade, random);
      return text;
  }
}

// The number with a random sign in a random notation.
std::string written(const Decimal& number, SplitMix64& random) {
  std::string text;
  switch (random.below(4)) {
    case 0:
      text = "-";
      break;
    case 1:
      text = "+";
      break;
    default:
      break;
  }
  std::string body = notation(number, random);
  if (body.empty()) {
    body = number.digits;
    append_exponent(body, number.exponent, random);
  }
  return text + body;
}

class CaseWriter {
 public:
  CaseWriter(std::uint64_t seed,
             const std::function<void(std::string_view)>& visit)
      : random_(seed), visit_(visit) {}

  SplitMix64& random() { return random_; }
  std::uint64_t count() const { return count_; }

  void emit(const Decimal& number) {
    const std::string text = written(number, random_);
    visit_(text);
    ++count_;
  }

  // An exact boundary or target, the texts just above and just below it, and
  // the same cut to 17 to 40 and to more significant digits, and one up.
  void around(const Decimal& exact) {
    const std::size_t length = exact.digits.size();
    if (length <= kMostDigits) emit(exact);
    const std::size_t zeros = random_.size_below(25);
    if (length + zeros + 1 <= kMostDigits) {
      Decimal above = exact;
      above.digits.append(zeros, '0');
      above.digits.push_back('1');
      above.exponent -= static_cast<int>(zeros) + 1;
      emit(above);
      Decimal below = exact;
      --below.digits.back();  // the last digit is never 0
      below.digits.append(zeros + 1, '9');
      below.exponent -= static_cast<int>(zeros) + 1;
      emit(below);
    }
    const auto short_cut = static_cast<std::size_t>(random_.between(17, 40));
    if (length > short_cut) {
      emit(cut(exact, short_cut));
      emit(one_digit_up(cut(exact, short_cut)));
    }
    // Longer cuts, for the conversion's slow path, in one case out of four.
    if (length > 41 && random_.below(4) == 0) {
      const auto long_cut = static_cast<std::size_t>(random_.between(
          41, static_cast<int>(std::min(length - 1, kMostDigits - 1))));
      emit(cut(exact, long_cut));
      emit(one_digit_up(cut(exact, long_cut)));
    }
  }

 private:
  SplitMix64 random_;
  const std::function<void(std::string_view)>& visit_;
  std::uint64_t count_ = 0;
};

}  // namespace

std::uint64_t generate_decimal_cases(
    std::uint64_t seed, const std::function<void(std::string_view)>& visit) {
  CaseWriter cases(seed, visit);
  SplitMix64& random = cases.random();
  const auto repeat = [](int times, const auto& make) {
    for (int index = 0; index < times; ++index) make();
  };

  // Midpoints between adjacent floats and adjacent doubles, anywhere.
  repeat(60000, [&] {
    cases.around(float_upper_midpoint(
        static_cast<std::uint32_t>(random.below(0x7F800000U))));
  });
  repeat(15000, [&] {
    cases.around(double_upper_midpoint(random.below(0x7FF0000000000000U)));
  });

  // Midpoints between adjacent floats from 2^52 to 2^126, cut to 15 and 16
  // digits and one up: a digit string that fits a double exactly times a
  // power of ten that does too, which a conversion may take as one
  // multiplication; on an x87 unit left at its default precision that
  // multiplication rounds twice, and now and then lands on the wrong side
  // of the midpoint.
  repeat(20000, [&] { cases.emit(double_rounding_trap(random)); });
  repeat(50000, [&] {
    const Decimal midpoint = float_upper_midpoint(static_cast<std::uint32_t>(
        0x59800000U + random.below(0x7E800000U - 0x59800000U)));
    for (const std::size_t digits : {15U, 16U}) {
      cases.emit(cut(midpoint, digits));
      cases.emit(one_digit_up(cut(midpoint, digits)));
    }
  });

  // Near the overflow of double: the top patterns, up to the midpoint above
  // the largest double, and numbers of 1e305 to 9e309.
  repeat(4000, [&] {
    cases.around(
        double_upper_midpoint(0x7FEFFFFFFFFFFFFFU - random.below(1U << 20U)));
  });
  repeat(40000, [&] { cases.emit(random_decimal(random, 1, 40, 305, 309)); });

  // Near the overflow of float: the top float patterns, the doubles on either
  // side of the midpoint above the largest float (narrowed, they round to it
  // or overflow), and numbers of 1e37 to 9e38.
  repeat(10000, [&] {
    cases.around(float_upper_midpoint(
        0x7F7FFFFFU - static_cast<std::uint32_t>(random.below(1U << 16U))));
  });
  repeat(10000, [&] {
    cases.around(double_upper_midpoint(0x47EFFFFFF0000000U - (1U << 30U) +
                                       random.below(1U << 31U)));
  });
  repeat(40000, [&] { cases.emit(random_decimal(random, 1, 40, 37, 38)); });

  // The subnormals of double and below them (1e-305 to 1e-330), and of
  // float (1e-36 to 1e-47).
  repeat(15000, [&] {
    cases.around(double_upper_midpoint(random.below(std::uint64_t{1} << 53U)));
  });
  repeat(60000, [&] { cases.emit(random_decimal(random, 1, 40, -330, -305)); });
  repeat(12000, [&] {
    cases.around(float_upper_midpoint(
        static_cast<std::uint32_t>(random.below(1U << 24U))));
  });
  repeat(60000, [&] { cases.emit(random_decimal(random, 1, 40, -47, -36)); });

  // Powers of two, and the midpoints on either side of them (the one below
  // is half as far away as the one above).
  repeat(3000, [&] {
    const int power = random.between(-1074, 1023);
    cases.around(exact_decimal(1, power));
    const std::uint64_t bits = double_power_of_two(power);
    cases.around(double_upper_midpoint(bits));
    cases.around(double_upper_midpoint(bits - 1));
  });
  repeat(5000, [&] {
    const int power = random.between(-149, 127);
    cases.around(exact_decimal(1, power));
    const std::uint32_t bits = float_power_of_two(power);
    cases.around(float_upper_midpoint(bits));
    cases.around(float_upper_midpoint(bits - 1));
  });

  // Numbers of every size.
  repeat(250000, [&] { cases.emit(random_decimal(random, 1, 40, -330, 310)); });
  return cases.count();
}

}  // namespace stress
