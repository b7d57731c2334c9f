#include <csignal>

#include "app/broken_pipe.h"

namespace app {

// With SIGPIPE ignored, writing to a pipe nobody reads fails with EPIPE.
void outlive_broken_pipe() { static_cast<void>(std::signal(SIGPIPE, SIG_IGN)); }

}  // namespace app
