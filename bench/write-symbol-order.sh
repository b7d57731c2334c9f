#!/usr/bin/env bash
# Writes app/symbol-order.txt, the order in which the release program's
# functions are laid out (lld's --symbol-ordering-file): every function that
# runs in a whole pass of the program, as callgrind saw them in real runs of
# a release build not stripped of its symbols, sorted by name. The code that
# runs then sits together on a few pages instead of spread over the whole
# text, and the kernel maps only those.
#
#   bench/write-symbol-order.sh
#
# Run it again when the program's code or the toolchain has changed much
# (bench/startup.sh shows the resident size grow): a function missing from
# the list is only laid out elsewhere, and a name no longer in the program is
# skipped, so a stale list costs speed, never correctness.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The release preset's build, its symbols kept (no -s).
if ! { cmake --preset release -B "$work/build" -D BUILD_TESTING=OFF \
  -D CMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections && cmake --build "$work/build"; } > "$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi

# The passes: the benchmark's (450, 25), and one that refuses a text and
# reads the number typed again.
printf '450\n25\n' > "$work/pass.in"
printf 'abc\n450\n25\n' > "$work/refused.in"
for input in pass refused; do
  valgrind --tool=callgrind --demangle=no --compress-strings=no \
    --callgrind-out-file="$work/$input.callgrind" "$work/build/valthorniquemar" \
    < "$work/$input.in" > /dev/null 2> "$work/$input.log" ||
    { cat "$work/$input.log" >&2; exit 1; }
done
# Every function named as run (fn=) or called (cfn=), by its symbol: not
# callgrind's own names (code without a symbol, by address; what ran before
# main, in parentheses) nor its marks of recursion depth ('2).
sed -n 's/^c\{0,1\}fn=//p' "$work"/*.callgrind | sed "s/'[0-9]*\$//" | grep -v '^0x\|^(' |
  LC_ALL=C sort -u > app/symbol-order.txt
echo "app/symbol-order.txt: $(wc -l < app/symbol-order.txt) functions"
