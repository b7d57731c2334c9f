# 32-bit ARM Linux, hard-float ARMv7 (Debian's g++-arm-linux-gnueabihf), as
# on a Raspberry Pi 2 or later with a 32-bit system; run under user-mode
# emulation (Debian's qemu-user-static).
set(cross_triple arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm-static)
