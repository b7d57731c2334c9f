# The program as the page runs it.
#
# Asyncify lets the page's host suspend the program while it waits for the
# keyboard and resume it when a line or key comes: only reads can wait. The
# module still imports nothing but WASI, so node and any WASI runtime run the
# same file, which the tests use.
find_program(WASM_OPT wasm-opt REQUIRED)
add_custom_command(TARGET valthorniquemar POST_BUILD
  COMMAND ${WASM_OPT} $<TARGET_FILE:valthorniquemar>
    --asyncify --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read
    -Oz --strip-debug --strip-producers
    -o $<TARGET_FILE:valthorniquemar>
  VERBATIM)
