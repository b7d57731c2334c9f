/*
 * Runs one pass from banner to pause: two prompts are each answered by a number read, the pair
 * goes to the bias computation, and ten currents come out as labelled lines. Both reads draw on
 * one character source, so what the first leaves behind is what the second meets.
 */
#include "app/console_dialogue.h"

#include <array>
#include <limits>
#include <string_view>

#include "app/banner_text.h"
#include "app/character_source.h"
#include "app/number_format.h"
#include "app/number_reader.h"
#include "bias/bias_table.h"

namespace app {
namespace {

constexpr std::string_view kSeparator = "\n\n";
constexpr std::string_view kTitleLine =
    "            .:: VALTHORNIQUEMAR 1.0 ::.\n\n";
constexpr std::string_view kVoltagePrompt = "Type Plate Voltage (V): ";
constexpr std::string_view kDissipationPrompt = "Type Plate Disipation (W): ";
constexpr std::string_view kMaximumLabel = "Max. Plate Current (mA): ";
constexpr std::array<std::string_view, 9> kFractionLabels = {
    "\t Current at 10% (mA): ", "\t Current at 20% (mA): ",
    "\t Current at 30% (mA): ", "\t Current at 40% (mA): ",
    "\t Current at 50% (mA): ", "\t Current at 60% (mA): ",
    "\t Current at 70% (mA): ", "\t Current at 80% (mA): ",
    "\t Current at 90% (mA): "};

// Shows "NaN" in the table rather than figures made from a value nobody typed.
constexpr float kNothingRead = std::numeric_limits<float>::quiet_NaN();

void write(std::ostream& output, std::string_view text) {
  output.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A read that returns nothing becomes not-a-number. After "V" at the first prompt the stream stays
// failed, so the second read returns at once and both quantities are NaN.
float prompt_for(std::string_view prompt, CharacterSource& input,
                 std::ostream& output) {
  write(output, prompt);
  return read_number(input).value_or(kNothingRead);
}

void write_current_line(std::ostream& output, std::string_view label,
                        double current) {
  write(output, label);
  // The temporary that owns the characters lives until the end of this statement, so the view
  // stays valid during the write.
  write(output, format_number(current).view());
  output << '\n' << std::flush;
}

}  // namespace

void run_console_dialogue(std::istream& input, std::ostream& output,
                          const std::function<void()>& pause) {
  for (const std::string_view text :
       {kSeparator, kTitleLine, std::string_view(kCreditLine),
        std::string_view(kWebLine), std::string_view(kEmailLine)}) {
    write(output, text);
  }

  // Returned characters are kept in this object, not in the stream, so both reads must share it:
  // after "1e" the second read fails on the "e".
  CharacterSource source(input);
  const float plate_voltage = prompt_for(kVoltagePrompt, source, output);
  const float plate_dissipation =
      prompt_for(kDissipationPrompt, source, output);
  const bias::BiasTable table =
      bias::compute_bias_table(plate_voltage, plate_dissipation);

  write_current_line(output, kMaximumLabel, table.maximum_plate_current);
  write(output, kSeparator);
  for (std::size_t k = 0; k < kFractionLabels.size(); ++k) {
    // Labels and currents pair by index: for 450 and 25, k = 0 prints 5.55556 at 10%.
    write_current_line(output, kFractionLabels[k],
                       static_cast<double>(table.fractional_currents[k]));
  }
  write(output, kSeparator);
  // The pause writes to the same console by its own path; text still held
  // in the stream's buffer would land after its prompt.
  output.flush();
  pause();
}

}  // namespace app
