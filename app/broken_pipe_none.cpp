#include "app/broken_pipe.h"

namespace app {

// No SIGPIPE here: a write to a pipe nobody reads just fails.
void outlive_broken_pipe() {}

}  // namespace app
