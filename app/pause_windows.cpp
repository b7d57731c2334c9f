#include <cstdlib>

#include "app/pause.h"

namespace app {

// The command interpreter's own pause: its prompt, its wait, its output.
// Its result says nothing the program could act on.
void pause_console() { static_cast<void>(std::system("pause")); }

}  // namespace app
