# 32-bit Windows with mingw-w64 (Debian's g++-mingw-w64-i686), SSE2
# arithmetic (cmake/strict-arithmetic.cmake): runs on 32-bit and 64-bit
# Windows 7 and later, tested in a 32-bit Wine prefix (Debian's wine32).
set(cross_triple i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/windows-cross.cmake)
