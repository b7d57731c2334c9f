# The program as the page runs it.
#
# Asyncify lets the page's host suspend the program while it waits for the
# keyboard and resume it when a line or key comes: only reads can wait. The
# module still imports nothing but WASI, so node and any WASI runtime run the
# same file, which the tests use.
#
# Only the functions on the way to a read are instrumented: those that reach
# it by direct calls, which asyncify finds, and those listed in
# asyncify_read_path.txt, which reach it through an indirect call. Every
# other indirect call is taken never to lead to a read.
find_program(WASM_OPT wasm-opt REQUIRED)

# binaryen 108 takes the list as one line, the names separated by commas
# (commas inside a name's brackets are its own).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/asyncify_read_path.txt read_path REGEX "^[^#]")
list(JOIN read_path "," read_path)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/app/asyncify_read_path.txt
  CONTENT "${read_path}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/asyncify_read_path.txt)

# asyncify(TARGET [ASSERTS]): instruments TARGET's module in place; with
# ASSERTS, every function left alone traps if the state changes under it, as
# it would if a function on the way to a read were missing from the list.
function(asyncify target)
  cmake_parse_arguments(PARSE_ARGV 1 asyncify "ASSERTS" "" "")
  set(read_path ${PROJECT_BINARY_DIR}/generated/app/asyncify_read_path.txt)
  set(checks)
  if(asyncify_ASSERTS)
    set(checks --pass-arg=asyncify-asserts)
  endif()
  # At an optimising link clang runs wasm-opt by itself, when it finds one,
  # and that drops the function names the list is made of; the module is
  # optimised here instead, once it is instrumented: twice over for size,
  # told that the program's memory starts zeroed (WASI's does) and that its
  # lowest kilobyte is never used (the C library's data starts above it).
  target_link_options(${target} PRIVATE -O0)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${read_path})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${WASM_OPT} $<TARGET_FILE:${target}>
      --asyncify --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read
      --pass-arg=asyncify-ignore-indirect
      --pass-arg=asyncify-addlist@@${read_path}
      ${checks}
      --low-memory-unused --zero-filled-memory --strip-debug --strip-producers -Oz -Oz
      -o $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

asyncify(valthorniquemar)
