# WebAssembly for WASI (wasm32-wasi) with Debian's clang 14, its WASI C
# library (wasi-libc), libc++ and libc++abi for wasm32 and lld. The program is
# a WASI command, valthorniquemar.wasm; tests run it under node's WASI (see
# cmake/run-wasi.mjs).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(WASI TRUE)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)
# The C++ runtime raises nothing the program catches; without exceptions
# and threads the module stays small and imports only WASI.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--gc-sections")
# clang finds the WASI sysroot by itself: /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi.

# node's WASI is the runtime of the tests.
find_program(VALTHORNIQUEMAR_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-wasi.mjs)
