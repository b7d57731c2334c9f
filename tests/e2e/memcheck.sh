#!/bin/sh
# Runs a program under valgrind's memcheck: any error or leak fails the run
# (status 99) and is reported on standard error. VALGRIND names the valgrind
# that the build found (default: valgrind on the PATH).
exec "${VALGRIND:-valgrind}" -q --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect,possible "$@"
