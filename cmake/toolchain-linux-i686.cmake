# 32-bit x86 Linux (Debian's g++-i686-linux-gnu). The x86-64 kernel runs the
# static program directly.
set(cross_triple i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
