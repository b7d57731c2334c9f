/*
 * Arranges for broken pipes before anything is written, then runs one dialogue.
 */
#include <iostream>

#include "app/broken_pipe.h"
#include "app/console_dialogue.h"
#include "app/pause.h"

int main() {
  app::outlive_broken_pipe();
  app::run_console_dialogue(std::cin, std::cout, app::pause_console);
  return 0;
}
