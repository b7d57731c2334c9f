#include "bias/bias_table.h"

#include <cfloat>
#include <cstddef>

// Every intermediate result must be rounded to double before the next
// operation; a wider evaluation format (x87) changes printed digits.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
// cppcheck-suppress preprocessorErrorDirective
#error "expressions must be evaluated in their own type (FLT_EVAL_METHOD 0)"
#endif

namespace bias {
namespace {

constexpr float kMilliamperesPerAmpere = 1000.0F;

// The doubles nearest to k / 10. Computing them as k * 0.1 would be wrong
// for k = 3, 6 and 7.
constexpr std::array<double, 9> kFractions = {0.1, 0.2, 0.3, 0.4, 0.5,
                                              0.6, 0.7, 0.8, 0.9};

}  // namespace

BiasTable compute_bias_table(float plate_voltage, float plate_dissipation) {
  // Divide first: scaling the dissipation before dividing rounds differently.
  const double amperes = static_cast<double>(plate_dissipation) /
                         static_cast<double>(plate_voltage);
  BiasTable table{};
  table.maximum_plate_current =
      amperes * static_cast<double>(kMilliamperesPerAmpere);
  for (std::size_t k = 0; k < kFractions.size(); ++k) {
    table.fractional_currents[k] =
        static_cast<float>(table.maximum_plate_current * kFractions[k]);
  }
  return table;
}

}  // namespace bias
