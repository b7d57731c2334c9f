# What the Linux cross toolchains share: Debian's ${cross_triple}-gcc/g++,
# libraries and headers from its sysroot only, and a static link (static PIE
# where the C library has one, cmake/static-link.cmake) so that the program
# needs no runtime of that architecture on the machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/static-link.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT ${VALTHORNIQUEMAR_STATIC_LINK})
