# What ./make-release adds to a preset's build (as CMAKE_PROJECT_INCLUDE):
# the source tree's path mapped away, so that the same commit compiles to
# the same bytes wherever it was unpacked; the programs stripped; and on
# Windows no link time in the PE header (the resource directory's stamps are
# zero already).
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>")
if(CMAKE_SYSTEM_NAME MATCHES "^(Linux|Windows)$")
  add_link_options(-s)
endif()
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
