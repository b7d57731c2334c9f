#!/usr/bin/env bash
# Start-up cost of one whole pass of the program (two numbers from a file,
# output to /dev/null) against an empty C program, int main(void) { return 0; },
# built by the same compiler with default linking.
#
#   bench/startup.sh [--check] [PROGRAM]      (in either order)
#
# PROGRAM defaults to build/release/valthorniquemar.
# Wall time: the two are run alternately in batches, and the figure is the
# median of the pairwise ratios (program batch / empty batch). Instructions:
# valgrind's callgrind counts both, once each (the count is repeatable).
# With --check, fails unless the instruction ratio is at most 1.0: that
# count is the same on a busy machine as on an idle one, while the wall-time
# ratio moves by several per cent with the load, so it is only reported.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: bench/startup.sh [--check] [PROGRAM]" >&2
  echo "  PROGRAM  the program to measure (default: build/release/valthorniquemar)" >&2
  echo "  --check  fail unless it runs no more instructions than an empty C program" >&2
  exit 2
}
program='' check=false
while (($#)); do
  case $1 in
    --check) check=true ;;
    -h | --help) usage ;;
    --) shift; (($# <= 1)) && [[ -z $program || $# == 0 ]] || usage; program=${program:-${1:-}}; break ;;
    -*) echo "bench/startup.sh: unknown option $1" >&2; usage ;;
    *) [[ -z $program ]] || usage; program=$1 ;;
  esac
  shift
done
program=${program:-$here/../build/release/valthorniquemar}
[[ -f $program && -x $program ]] ||
  { echo "bench/startup.sh: $program is not a program that can run" >&2; usage; }
pairs=${PAIRS:-41}
batch=${BATCH:-40}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'int main(void) { return 0; }' > "$work/empty.c"
"${CC:-cc}" -O2 "$work/empty.c" -o "$work/empty"
printf '450\n25\n' > "$work/input"

# Seconds (floating) for one batch of runs of a command.
batch_time() {
  local start=$EPOCHREALTIME i
  for ((i = 0; i < batch; i++)); do "$@" < "$work/input" > /dev/null; done
  echo "$EPOCHREALTIME - $start" | bc -l
}

for ((i = 0; i < 5; i++)); do "$program" < "$work/input" > /dev/null; "$work/empty"; done
ratios=()
for ((pair = 0; pair < pairs; pair++)); do
  if ((pair % 2)); then  # alternate which goes first
    empty=$(batch_time "$work/empty"); ours=$(batch_time "$program")
  else
    ours=$(batch_time "$program"); empty=$(batch_time "$work/empty")
  fi
  ratios+=("$(echo "$ours / $empty" | bc -l)")
done
wall=$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n "$(((pairs + 1) / 2))p")

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" < "$work/input" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
ours_ir=$(instructions "$program")
empty_ir=$(instructions "$work/empty")
ir=$(echo "$ours_ir / $empty_ir" | bc -l)

printf 'wall time, median of %d pairwise ratios (%d runs a batch): %.3f\n' "$pairs" "$batch" "$wall"
printf 'instructions: %d against %d for the empty C program: ratio %.3f\n' "$ours_ir" "$empty_ir" "$ir"

if $check; then
  (($(echo "$ir <= 1.0" | bc -l))) ||
    { echo "more instructions than an empty C program" >&2; exit 1; }
fi
