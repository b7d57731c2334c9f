// The whole pass over arbitrary bytes with a fake pause: whatever the input,
// the output is the banner, both prompts and the ten value lines in their
// layout, and the pause runs once, last.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "app/banner_text.h"
#include "app/console_dialogue.h"

namespace {

// The table's lines, each value in one of the shapes the program prints.
std::regex MakeLayout() {
  const std::string value =
      R"(-?(Infinity|NaN|[0-9]+(\.[0-9]+)?(e[-+][0-9]{2,3})?))";
  std::string pattern = R"(Max\. Plate Current \(mA\): )" + value + "\n\n\n";
  for (int percent = 10; percent <= 90; percent += 10) {
    pattern += "\t Current at " + std::to_string(percent) + R"(% \(mA\): )" +
               value + "\n";
  }
  return std::regex(pattern + "\n\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const std::regex layout = MakeLayout();
  static const std::string head =
      std::string("\n\n") + "            .:: VALTHORNIQUEMAR 1.0 ::.\n\n" +
      app::kCreditLine + app::kWebLine + app::kEmailLine +
      "Type Plate Voltage (V): "
      "Type Plate Disipation (W): ";
  std::istringstream input(
      std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream output;
  int pauses = 0;
  std::size_t written_at_pause = 0;
  app::run_console_dialogue(input, output, [&] {
    ++pauses;
    written_at_pause = output.str().size();
  });

  const std::string text = output.str();
  const bool fits =
      pauses == 1 && written_at_pause == text.size() &&
      text.compare(0, head.size(), head) == 0 &&
      std::regex_match(text.begin() + static_cast<std::ptrdiff_t>(head.size()),
                       text.end(), layout);
  if (!fits) {
    static_cast<void>(
        std::fprintf(stderr, "output out of layout:\n%s\n", text.c_str()));
    std::abort();
  }
  return 0;
}
