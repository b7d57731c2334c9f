#!/usr/bin/env bash
# Start-up cost of one whole pass of the program (two numbers from a file,
# output to /dev/null) against an empty C program, int main(void) { return 0; },
# built by the same compiler with default linking; and, given a second
# program, of the two side by side.
#
#   bench/startup.sh [--check] [PROGRAM [OTHER]]      (in any order)
#
# PROGRAM defaults to build/release/valthorniquemar; OTHER, if given, is
# measured in the same rounds, for example an earlier build of the program.
# Wall time: every file measured is first dropped from the page cache, so
# that it is read back from disk as after a reboot (how a file came to be in
# the cache, written by the linker or by tar, read back or copied, moves the
# cost of exec by up to a fifth for the same bytes); then the programs are
# started in turn (bench/startup-rounds.c: posix_spawn, no shell in
# between), ROUNDS times each (default 3000), and the figure is each one's
# median time for a run, against the empty C program's and PROGRAM's against
# OTHER's. Instructions: valgrind's callgrind counts each, once (the count
# is repeatable). Resident size at exit: GNU time's maximum resident size,
# median of five runs.
# With --check, fails unless PROGRAM runs at most 1.10 times the empty C
# program's instructions (a static PIE relocates itself first): that count
# is the same on a busy machine as on an idle one, while the wall-time
# ratios move by several per cent with the load, so they are only reported.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: bench/startup.sh [--check] [PROGRAM [OTHER]]" >&2
  echo "  PROGRAM  the program to measure (default: build/release/valthorniquemar)" >&2
  echo "  OTHER    a program to measure beside it, in the same rounds" >&2
  echo "  --check  fail unless PROGRAM runs at most 1.10 times an empty C program's instructions" >&2
  exit 2
}
check=false
programs=()
while (($#)); do
  case $1 in
    --check) check=true ;;
    -h | --help) usage ;;
    --)
      # Everything after -- is a program, even a name that starts with -.
      shift
      programs+=("$@")
      break
      ;;
    -*)
      echo "bench/startup.sh: unknown option $1" >&2
      usage
      ;;
    *) programs+=("$1") ;;
  esac
  shift
done
((${#programs[@]} <= 2)) || usage
((${#programs[@]} >= 1)) || programs=("$here/../build/release/valthorniquemar")
for i in "${!programs[@]}"; do
  program=${programs[i]}
  [[ -f $program && -x $program ]] ||
    { echo "bench/startup.sh: $program is not a program that can run" >&2; usage; }
  # A name without a slash is the file here: valgrind and GNU time would
  # look it up on PATH instead.
  [[ $program == */* ]] || programs[i]=./$program
done
rounds=${ROUNDS:-3000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'int main(void) { return 0; }' > "$work/empty.c"
"${CC:-cc}" -O2 "$work/empty.c" -o "$work/empty"
"${CC:-cc}" -O2 "$here/startup-rounds.c" -o "$work/startup-rounds"
printf '450\n25\n' > "$work/input"
measured=("${programs[@]}" "$work/empty")

mapfile -t times < <("$work/startup-rounds" "$work/input" "$rounds" "${measured[@]}")
((${#times[@]} == ${#measured[@]})) || { echo "bench/startup.sh: no wall times" >&2; exit 1; }
empty_time=${times[-1]}

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" < "$work/input" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
resident() {
  local _
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M -o "$work/resident" "$1" < "$work/input" > /dev/null
    cat "$work/resident"
  done | sort -n | sed -n 3p
}
empty_ir=$(instructions "$work/empty")

printf 'wall time of a whole run, median of %d rounds, the files read back from disk first:\n' "$rounds"
for i in "${!programs[@]}"; do
  printf "  %s: %.1f us, %.3f of the empty C program's (%.1f us)\n" "${programs[i]}" \
    "$(echo "${times[i]} / 1000" | bc -l)" "$(echo "${times[i]} / $empty_time" | bc -l)" \
    "$(echo "$empty_time / 1000" | bc -l)"
done
if ((${#programs[@]} == 2)); then
  printf '  the first against the second: %.3f\n' "$(echo "${times[0]} / ${times[1]}" | bc -l)"
fi
for i in "${!programs[@]}"; do
  ir[i]=$(instructions "${programs[i]}")
  printf 'instructions: %d against %d for the empty C program: ratio %.3f (%s)\n' \
    "${ir[i]}" "$empty_ir" "$(echo "${ir[i]} / $empty_ir" | bc -l)" "${programs[i]}"
done
for program in "${programs[@]}" "$work/empty"; do
  name=$program
  [[ $program != "$work/empty" ]] || name="the empty C program"
  printf "resident at exit (GNU time's maximum resident size): %d KiB (%s)\n" \
    "$(resident "$program")" "$name"
done

if $check; then
  (($(echo "${ir[0]} <= 1.10 * $empty_ir" | bc -l))) ||
    { echo "more than 1.10 times the instructions of an empty C program" >&2; exit 1; }
fi
