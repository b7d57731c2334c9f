// Every 64-bit pattern as a double: finite values print as snprintf's
// "%.6g" in the C locale; the others by the program's own names.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size != sizeof(double)) return -1;
  double value = 0;
  std::memcpy(&value, data, sizeof value);

  std::string expected;
  if (std::isfinite(value)) {
    char text[64];
    static_cast<void>(std::snprintf(text, sizeof text, "%.6g", value));
    expected = text;
  } else {
    expected = std::signbit(value) ? "-" : "";
    expected += std::isinf(value) ? "Infinity" : "NaN";
  }
  if (app::format_number(value).view() != expected) {
    static_cast<void>(std::fprintf(
        stderr, "%a printed as \"%.*s\", expected \"%s\"\n", value,
        static_cast<int>(app::format_number(value).view().size()),
        app::format_number(value).view().data(), expected.c_str()));
    std::abort();
  }
  return 0;
}
