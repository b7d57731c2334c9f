# How a program is linked statically, into VALTHORNIQUEMAR_STATIC_LINK: as a
# static PIE (-static-pie: loaded at a random address, relocating itself
# at start) where the C library has the start file for one, rcrt1.o, and
# otherwise as a plain static program. Debian's armhf C library ships no
# rcrt1.o; x86-64's, i386's and arm64's do. Included by the Linux cross
# toolchains (before the compiler is checked, by its name) and for the
# release preset's program.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=rcrt1.o
  OUTPUT_VARIABLE static_pie_start_file OUTPUT_STRIP_TRAILING_WHITESPACE)
if(IS_ABSOLUTE "${static_pie_start_file}")
  set(VALTHORNIQUEMAR_STATIC_LINK -static-pie)
else()
  set(VALTHORNIQUEMAR_STATIC_LINK -static)
endif()
