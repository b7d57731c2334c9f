// Two reads over arbitrary bytes, as the dialogue makes them. Each stored
// value must equal strtod of exactly the characters the read took, narrowed
// to float, and no number may take more than the length limit.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "app/number_reader.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    static_cast<void>(std::fprintf(stderr, "check failed: %s\n", what));
    std::abort();
  }
}

bool IsSpace(char character) {
  return std::strchr(" \t\n\v\f\r", character) != nullptr && character != '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream stream(input);
  app::CharacterSource source(stream);

  // Where the source stands in the input: what the stream gave, less what
  // waits to be returned.
  const auto position = [&] {
    const auto given =
        stream.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    return static_cast<std::size_t>(given) - source.returned_count();
  };

  for (int read = 0; read < 2; ++read) {
    const bool was_good = stream.good();
    const std::size_t start = position();
    const std::optional<float> value = app::read_number(source);
    const std::size_t end = position();
    if (!was_good) {
      Check(!value && end == start,
            "a read after a failed or ended one does nothing");
      continue;
    }
    std::size_t first = start;
    while (first < end && IsSpace(input[first])) ++first;
    if (!value) {
      Check(stream.fail(), "a read that stores nothing fails the stream");
      Check(first == end, "a failed read takes nothing but white space");
      continue;
    }
    const std::string taken = input.substr(first, end - first);
    Check(!taken.empty() && taken.size() <= app::kMaximumNumberLength,
          "a number takes 1 to 349 characters");
    char* parsed_end = nullptr;
    const double reference = std::strtod(taken.c_str(), &parsed_end);
    Check(parsed_end == taken.c_str() + taken.size(),
          "the taken characters are one whole number");
    const auto expected = static_cast<float>(reference);
    std::uint32_t expected_bits = 0;
    std::uint32_t value_bits = 0;
    std::memcpy(&expected_bits, &expected, sizeof expected);
    std::memcpy(&value_bits, &*value, sizeof value_bits);
    Check(expected_bits == value_bits,
          "the value is strtod of the taken text, narrowed to float");
  }
  return 0;
}
