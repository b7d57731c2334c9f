# Debian's hardening for every compile and link of the build: the flags
# dpkg-buildflags gives for hardening=+all on the compiler's architecture,
# with what cmake/hardening.mk appends - the file debian/rules includes for
# the .deb, so that the static programs and the package's cannot drift
# apart. (Debian's static C library has no CET or BTI property notes, so
# the static programs carry none: see cmake/hardening.mk.)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_CXX_COMPILER}
    dpkg-architecture -t ${triple} -c
    make -s -f ${CMAKE_CURRENT_LIST_DIR}/hardening.mk print-hardening-flags
  OUTPUT_VARIABLE hardening_flags RESULT_VARIABLE result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "No hardening flags for ${triple} (Debian's dpkg-dev gives "
    "dpkg-architecture and dpkg-buildflags): ${result}")
endif()
string(REPLACE "\n" ";" hardening_flags "${hardening_flags}")
list(GET hardening_flags 0 hardening_cppflags)
list(GET hardening_flags 1 hardening_cxxflags)
list(GET hardening_flags 2 hardening_ldflags)
separate_arguments(hardening_compile UNIX_COMMAND "${hardening_cppflags} ${hardening_cxxflags}")
separate_arguments(hardening_link UNIX_COMMAND "${hardening_ldflags}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/hardening.mk)
add_compile_options(${hardening_compile})
add_link_options(${hardening_link})
message(STATUS "Hardening (${triple}): ${hardening_cppflags} ${hardening_cxxflags}; links with ${hardening_ldflags}")
