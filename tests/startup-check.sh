#!/usr/bin/env bash
# bench/startup.sh --check as the test command uses it: it passes PROGRAM
# (the release program), fails a program that runs far more instructions at
# start than the bound allows (a C program built here that spins before
# main returns), and a bare program name is the file in the working
# directory, not one of that name on PATH (there, the spinning one).
#
#   tests/startup-check.sh PROGRAM
#
# Instruction counts (callgrind) do not move with the machine's load; the
# wall-time rounds are few (ROUNDS), as only the check is tested here.
set -euo pipefail
program=$(realpath "$1")
bench=$(cd "$(dirname "$0")/../bench" && pwd)/startup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export ROUNDS=20

# Programs that spin before main returns, in a loop the compiler must keep
# (some six instructions a turn), against the empty C program's 130,000 or
# so: 8,000 turns, about 1.4 times its instructions, and 40,000 turns,
# about 2.8 times. Each must fail the check, saying why.
spin_program() {
  sed "s/TURNS/$1/" > "$work/spin-$1.c" <<'EOF'
int main(void) {
  for (volatile unsigned turn = 0; turn < TURNS; ++turn) {
  }
  return 0;
}
EOF
  "${CC:-cc}" -O2 "$work/spin-$1.c" -o "$work/spin-$1"
}

# The ratio startup.sh gives for PROGRAM, from its output.
#   ratio_of OUTPUT PROGRAM
ratio_of() {
  grep '^instructions: ' "$1" | grep -F -- " ($2)" | sed 's/.* ratio \([0-9.]*\) (.*/\1/'
}

ratios=()
for turns in 8000 40000; do
  echo "== a program over the bound fails the check: $turns turns"
  spin_program "$turns"
  spin=$work/spin-$turns
  status=0
  "$bench" --check "$spin" > "$spin.out" 2>&1 || status=$?
  cat "$spin.out"
  ratio=$(ratio_of "$spin.out" "$spin")
  [[ -n $ratio ]] || fail "startup.sh gave no instruction ratio for $spin"
  # The program is what this test takes it for: clearly over 1.10.
  (($(echo "$ratio >= 1.25" | bc -l))) || fail "$spin runs only $ratio times the empty program's instructions"
  ((status == 1)) || fail "startup.sh --check passed a program at $ratio times the empty program's instructions (exit status $status)"
  grep -qF "more than 1.10 times the instructions of an empty C program" "$spin.out" ||
    fail "startup.sh --check failed $spin without saying why"
  ratios+=("$ratio")
done

echo "== the program passes the check"
"$bench" --check "$program" > "$work/program.out" 2>&1 ||
  { cat "$work/program.out"; fail "startup.sh --check fails $program"; }
cat "$work/program.out"

echo "== a bare name is the file in the working directory, not the one on PATH"
mkdir "$work/here" "$work/on-path"
cp "$program" "$work/here/valthorniquemar"
cp "$work/spin-40000" "$work/on-path/valthorniquemar"
(cd "$work/here" && PATH=$work/on-path:$PATH "$bench" --check valthorniquemar) > "$work/bare.out" 2>&1 ||
  { cat "$work/bare.out"; fail "startup.sh measured the spinning program on PATH, not ./valthorniquemar"; }
cat "$work/bare.out"
[[ -n $(ratio_of "$work/bare.out" ./valthorniquemar) ]] || fail "startup.sh did not measure ./valthorniquemar"
echo "startup.sh --check: fails programs at ${ratios[*]} times the empty one, passes $program, measures ./NAME for NAME"
