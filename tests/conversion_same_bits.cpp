// Reads 1.3 million decimal texts that are hard to convert through the
// program's own number reader, formats each float as the table prints it,
// and compares one digest of all of it with the digest recorded in
// tests/conversion_same_bits_digest.h. Every platform must give the same
// bits, so every platform must give that digest.
//
//   conversion_same_bits                  the comparison
//   conversion_same_bits --check-strtod   also each result against the C
//                                         library's strtod, narrowed to float
//   conversion_same_bits --list           every text, bits and printed value,
//                                         one a line, to compare two machines
//
// A plain program on the standard library alone (no test framework, no
// threads, no exceptions), so that it builds for every platform.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "app/character_source.h"
#include "app/number_format.h"
#include "app/number_reader.h"
#include "tests/conversion_same_bits_digest.h"
#include "tests/decimal_cases.h"

namespace {

constexpr std::uint64_t kSeed = 0x56414C54484F524EU;  // "VALTHORN"

// FNV-1a, 64 bits.
class Fnv1a64 {
 public:
  void add(std::string_view bytes) {
    for (const char byte : bytes) {
      value_ ^= static_cast<unsigned char>(byte);
      value_ *= 0x100000001B3U;
    }
  }
  void add(std::uint32_t word) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
      value_ ^= (word >> shift) & 0xFFU;
      value_ *= 0x100000001B3U;
    }
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325U;
};

// Hands one text after another to the reader through one stream.
class TextBuffer : public std::streambuf {
 public:
  void show(std::string& text) {
    setg(text.data(), text.data(), text.data() + text.size());
  }
};

std::uint32_t bits_of(float value) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Options {
  bool check_strtod = false;
  bool list = false;
};

struct Tally {
  Fnv1a64 digest;
  std::uint64_t unread = 0;
  std::uint64_t strtod_disagreements = 0;
};

// How the C library's correctly rounded strtod reads the text, narrowed.
float strtod_reading(const std::string& text) {
  return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

void report(const char* what, const std::string& text, float value) {
  std::printf("%s: \"%s\" read as %a (%08lx)\n", what, text.c_str(),
              static_cast<double>(value),
              static_cast<unsigned long>(bits_of(value)));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--check-strtod") {
      options.check_strtod = true;
    } else if (argument == "--list") {
      options.list = true;
    } else {
      static_cast<void>(std::fprintf(
          stderr, "usage: %s [--check-strtod] [--list]\n", argv[0]));
      return 2;
    }
  }

  TextBuffer buffer;
  std::istream stream(&buffer);
  std::string line;
  Tally tally;
  const std::uint64_t count =
      stress::generate_decimal_cases(kSeed, [&](std::string_view text) {
        // The newline that ends a typed line; the reader must stop at it.
        line.assign(text);
        line.push_back('\n');
        stream.clear();
        buffer.show(line);
        app::CharacterSource source(stream);
        const std::optional<float> value = app::read_number(source);
        const bool whole =
            value && source.peek() == '\n' && source.returned_count() == 0;
        line.pop_back();
        if (!whole) {
          if (tally.unread++ < 10) {
            std::printf("not read whole: \"%s\"\n", line.c_str());
          }
          return;
        }
        const std::uint32_t bits = bits_of(*value);
        const app::NumberText printed =
            app::format_number(static_cast<double>(*value));
        tally.digest.add(line);
        tally.digest.add(std::string_view("\0", 1));
        tally.digest.add(bits);
        tally.digest.add(printed.view());
        tally.digest.add(std::string_view("\n", 1));
        if (options.list) {
          std::printf(
              "%s %08lx %.*s\n", line.c_str(), static_cast<unsigned long>(bits),
              static_cast<int>(printed.length), printed.characters.data());
        }
        if (options.check_strtod) {
          const float expected = strtod_reading(line);
          if (bits_of(expected) != bits && tally.strtod_disagreements++ < 10) {
            report("differs from strtod", line, *value);
            report("  strtod", line, expected);
          }
        }
      });

  const std::uint64_t digest = tally.digest.value();
  std::printf("%llu texts, digest %016llx, recorded %016llx\n",
              static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(digest),
              static_cast<unsigned long long>(tests::kConversionDigest));
  bool passed = tally.unread == 0 && digest == tests::kConversionDigest;
  if (tally.unread != 0) {
    std::printf("%llu texts not read whole\n",
                static_cast<unsigned long long>(tally.unread));
  }
  if (options.check_strtod) {
    std::printf("%llu differ from strtod\n",
                static_cast<unsigned long long>(tally.strtod_disagreements));
    passed = passed && tally.strtod_disagreements == 0;
  }
  if (digest != tests::kConversionDigest) {
    std::printf(
        "the digest differs: some text reads or prints differently "
        "here (compare --list with a machine that passes)\n");
  }
  return passed ? EXIT_SUCCESS : EXIT_FAILURE;
}
