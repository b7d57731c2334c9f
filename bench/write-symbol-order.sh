#!/usr/bin/env bash
# Writes app/symbol-order.txt, the order in which the x86-64 release
# program's functions are laid out (lld's --symbol-ordering-file): every
# function that runs in a whole pass of the program, by name. The
# code that runs then sits together on a few pages instead of spread over
# the whole text, and the kernel maps only those.
#
#   bench/write-symbol-order.sh
#
# The functions come from real runs on this machine, one instruction at a
# time (bench/trace-code.c), of a release build that keeps its symbols: the
# benchmark's pass (450, 25) and one that refuses a text and reads the number
# typed again. The C library picks its string functions by the processor
# (IFUNC): every variant of one that ran follows, so that other processors'
# variants lie near as well.
#
# Run it again when the program's code, GCC or the C or C++ library has
# changed (bench/startup.sh shows the resident size grown): a function
# missing from the list is only laid out elsewhere, and a name no longer in
# the program is skipped, so a stale list costs speed, never correctness.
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
program=$work/build/valthorniquemar
"${CC:-cc}" -O2 bench/trace-code.c -o "$work/trace-code"

printf '450\n25\n' > "$work/pass.in"
printf 'abc\n450\n25\n' > "$work/refused.in"
for input in pass refused; do
  "$work/trace-code" "$program" "$work/$input.in" | LC_ALL=C sort -u > "$work/$input.addresses"
done

# The program's functions, then the addresses that ran, in one list by
# address (decimal), symbols before an address at the same place: each
# address names the function it falls in. One without a size (the start
# files' frame_dummy) reaches to the next, and yields to a sized one at its
# own address.
nm --defined-only -S -t d "$program" | awk '
  NF == 4 && $3 ~ /^[tTwW]$/ { print $1 + 0, 0, $1 + $2, $4 }
  NF == 3 && $2 ~ /^[tTwW]$/ { print $1 + 0, 0, "999999999999999", $3 }
' > "$work/functions"
LC_ALL=C sort -u "$work"/*.addresses | sed 's/$/ 1/' | cat - "$work/functions" |
  LC_ALL=C sort -k1,1n -k2,2n -k3,3nr |
  awk '
    $2 == 0 { start = $1; end = $3; name = $4; next }
    $1 >= start && $1 < end { print name }
  ' | LC_ALL=C sort -u > "$work/ran"

# Then every other variant of a string function (__NAME_avx2, __NAME_evex,
# ...) of which one ran, behind those that ran here.
nm --defined-only "$program" | awk '$2 == "i" { sub(/^_*/, "", $3); print $3 }' |
  LC_ALL=C sort -u > "$work/ifuncs"
awk '
  FILENAME == ARGV[1] { ifunc[$1] = 1; next }
  FILENAME == ARGV[2] { ran[$1] = 1; next }
  { all[$4] = 1 }
  END {
    for (name in ran)
      if (match(name, /^__[a-z0-9]+_/)) {
        family = substr(name, 3, RLENGTH - 3)
        if (family in ifunc) ran_family["__" family "_"] = 1
      }
    for (name in all)
      if (!(name in ran))
        for (prefix in ran_family)
          if (index(name, prefix) == 1) print name
  }
' "$work/ifuncs" "$work/ran" "$work/functions" | LC_ALL=C sort -u > "$work/variants"
cat "$work/ran" "$work/variants" > app/symbol-order.txt
echo "app/symbol-order.txt: $(wc -l < "$work/ran") functions that ran, $(wc -l < "$work/variants") other variants"
