# The hardening of the Windows programs (mingw-w64), in one place, as
# cmake/hardening.mk's is for Linux: every compile and link of the windows
# and windows-x86 presets gets it (cmake/hardening.cmake includes this file
# for a Windows build).
#
# - The stack protector, -fstack-protector-strong: a canary in every frame
#   with an array or an address taken, checked on return. GCC's driver links
#   mingw's libssp for it, statically (the build links -static), so the .exe
#   still imports only Windows' own DLLs; a smashed stack ends the program
#   with "*** stack smashing detected ***".
# - _FORTIFY_SOURCE=2: mingw-w64's headers (10.0 and later) check the sizes
#   of the C library's string and memory calls where the compiler knows the
#   destination's size, through libssp's __*_chk functions. Needs an
#   optimised build, which both presets are (Release).
# - ASLR (--dynamicbase: relocatable, loaded at a random address; 64-bit
#   with --high-entropy-va, anywhere in the 64-bit address space) and DEP
#   (--nxcompat: no code runs from data). binutils 2.36 and later set them
#   by default; they are asked for here so that they cannot be lost.
#
# What mingw's GCC 12 does not give is said in doc/packaging.md: no
# Control Flow Guard, and no stack clash protection (Windows probes every
# page of a large frame anyway, ___chkstk_ms).
set(hardening_windows_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
set(hardening_windows_link -fstack-protector-strong
  LINKER:--dynamicbase LINKER:--nxcompat)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND hardening_windows_link LINKER:--high-entropy-va)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${hardening_windows_compile}>")
add_link_options(${hardening_windows_link})
message(STATUS "Hardening (Windows): ${hardening_windows_compile}; links with ${hardening_windows_link}")
