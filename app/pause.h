#pragma once

namespace app {

// Shows "Press any key to continue . . . " and waits for a key press, as the
// Windows command interpreter's pause does; returns once a key came.
void pause_console();

}  // namespace app
