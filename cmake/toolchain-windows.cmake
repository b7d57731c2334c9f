# Windows x86-64 with mingw-w64 (Debian's g++-mingw-w64-x86-64), tested
# under Wine's 64-bit side.
set(cross_triple x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/windows-cross.cmake)
