#pragma once

#include <functional>
#include <istream>
#include <ostream>

namespace app {

// The whole conversation of one run: the banner, the two prompts and reads,
// the bias table, then the pause. Whatever the input, the table is written;
// a quantity that nothing was read into is not-a-number.
void run_console_dialogue(std::istream& input, std::ostream& output,
                          const std::function<void()>& pause);

}  // namespace app
