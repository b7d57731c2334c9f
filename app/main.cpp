#include <iostream>

#include "app/console_dialogue.h"
#include "app/pause.h"

int main() {
  app::run_console_dialogue(std::cin, std::cout, app::pause_console);
  return 0;
}
