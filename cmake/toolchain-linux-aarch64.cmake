# 64-bit ARM Linux (Debian's g++-aarch64-linux-gnu), run under user-mode
# emulation (Debian's qemu-user-static).
set(cross_triple aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
