# The warnings the project's own code compiles clean with. Every target of
# ours links project_warnings; libraries from elsewhere (GoogleTest) do not.
# Turning warnings into errors is CMAKE_COMPILE_WARNING_AS_ERROR's job: the
# developer presets switch it on, a packager's build leaves it off, and
# `cmake --preset NAME --compile-no-warning-as-error` turns it off for one
# configure.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wold-style-cast -Wcast-qual -Wformat=2 -Wundef -Wdouble-promotion>)
