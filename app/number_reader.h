#pragma once

#include <cstddef>
#include <optional>

#include "app/character_source.h"

namespace app {

// The most characters one number may have; the rest stays in the input.
inline constexpr std::size_t kMaximumNumberLength = 349;

// Reads one decimal number the way the program's prompts take it: optional
// white space, an optional sign, digits with at most one point, and an
// optional exponent. The text is rounded to the nearest double, then to the
// nearest float. Returns nothing, and marks the stream failed, when no digit
// came; does nothing at all once the stream is failed or at its end.
std::optional<float> read_number(CharacterSource& source);

}  // namespace app
