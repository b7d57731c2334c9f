#!/usr/bin/env bash
# The real program in hostile surroundings: odd standard streams, slow or
# enormous input. Each case must end with status 0, never hang, and write the
# full table wherever output can be written.
#   surroundings.sh PROGRAM TRANSCRIPT_DIR BANNER CASE
# GNU_TIME names GNU time (default /usr/bin/time).
set -uo pipefail
program=$1 transcripts=$2 banner=$3 case=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL $case: $*" >&2; exit 1; }

# The whole expected output for one of the transcript tables.
expected() { cat "$banner" "$transcripts/$1.out" "$transcripts/pause_posix.txt"; }

# Runs the program with a time limit; the rest of the arguments are shell
# redirections and the input producer, given as one command line.
run() {
  timeout 60 bash -c "$1" || fail "exit status $? from: $1"
}

check_output() {
  expected "$1" > "$work/expected"
  cmp "$work/expected" "$work/out" || fail "output differs from table $1"
}

# Runs the program on the output of an input producer (a command line),
# measuring its peak memory in KiB into the variable peak. Only the
# program's status counts: the producer may die of SIGPIPE once the program
# stops reading.
measure() {
  bash -c "$1" | "${GNU_TIME:-/usr/bin/time}" -f %M -o "$work/peak" "$program" > "$work/out"
  local status=${PIPESTATUS[1]}
  ((status == 0)) || fail "exit status $status from the program on: $1"
  # time writes a line about a non-zero status first; the figure is last.
  peak=$(tail -n 1 "$work/peak")
  [[ $peak =~ ^[0-9]+$ ]] || fail "no peak memory figure in: $(cat "$work/peak")"
}

memory_stays_small() {
  local baseline=0 peak
  for _ in 1 2 3; do
    measure "printf '450\n25\n'"
    ((peak > baseline)) && baseline=$peak
  done
  measure "$1"
  # Page-level noise only: an input-sized buffer would be 64 MiB.
  ((peak <= baseline + 512)) ||
    fail "peak memory ${peak} KiB against ${baseline} KiB for two short numbers"
}

# The reader of standard output takes ten bytes and goes away before the
# program has its input; every write after that fails, and the program goes
# on to its end with status 0.
broken_pipe() {
  local gone=$work/reader_gone
  {
    while [[ ! -e $gone ]]; do sleep 0.05; done
    printf '450\n25\n'
  } | "$program" | {
    head -c 10 > "$work/out"
    exec 0<&-
    touch "$gone"
  }
  local status=${PIPESTATUS[1]}
  ((status == 0)) || fail "exit status $status with the reader gone"
  expected table_450_25 | head -c 10 > "$work/expected"
  cmp "$work/expected" "$work/out" || fail "the first ten bytes differ"
}

# The bytes that process PID and its descendants have read (rchar in
# /proc), or nothing where /proc does not show them.
bytes_read() {
  local pid=$1 io child total children=()
  io=$(sed -n 's/^rchar: //p' "/proc/$pid/io" 2>/dev/null) && [[ -n $io ]] || return 0
  total=$io
  read -r -a children 2>/dev/null < "/proc/$pid/task/$pid/children" || true
  for child in "${children[@]}"; do
    io=$(bytes_read "$child")
    total=$((total + ${io:-0}))
  done
  echo "$total"
}

# Numbers split across writes, each write made only once the program has
# read all before it (where /proc does not show that, a second after it):
# the program waits and reads each number whole.
slow_pipe() {
  mkfifo "$work/in"
  "$program" < "$work/in" > "$work/out" &
  local pid=$! before now piece sent=0
  exec 3> "$work/in"
  # Started and at its first read: what it read until then is not input.
  until grep -qF 'Type Plate Voltage (V): ' "$work/out"; do sleep 0.01; done
  before=$(bytes_read "$pid")
  for piece in 4 $'50\n2' $'5\n'; do
    printf %s "$piece" >&3
    sent=$((sent + ${#piece}))
    if [[ -n $before ]]; then
      while now=$(bytes_read "$pid") && [[ -n $now ]] && ((now - before < sent)); do
        sleep 0.01
      done
    else
      sleep 1
    fi
  done
  exec 3>&-
  wait "$pid" || fail "exit status $? on the slow pipe"
}

case $case in
  stdin_closed)     run "'$program' <&- > '$work/out'"; check_output table_nothing_read ;;
  stdin_null)       run "'$program' < /dev/null > '$work/out'"; check_output table_nothing_read ;;
  stdin_directory)  run "'$program' < / > '$work/out'"; check_output table_nothing_read ;;
  stdout_full)      run "printf '450\n25\n' | '$program' > /dev/full" ;;
  stdout_closed)    run "printf '450\n25\n' | '$program' >&-" ;;
  stdout_broken_pipe) export -f broken_pipe expected fail
                    export program transcripts banner case work
                    run broken_pipe ;;
  stderr_closed)    run "printf '450\n25\n' | '$program' > '$work/out' 2>&-"; check_output table_450_25 ;;
  slow_pipe)        export -f slow_pipe bytes_read fail
                    export program case work
                    run slow_pipe
                    check_output table_450_25 ;;
  blank_lines_64m)
    memory_stays_small "head -c 64M /dev/zero | tr '\0' '\n'; printf '450\n25\n'"
    check_output table_450_25 ;;
  digits_64m)
    # 349 digits make the voltage (1e348: infinity), the next 349 zeros the
    # dissipation: 0 / infinity is 0.
    memory_stays_small "printf 1; head -c 64M /dev/zero | tr '\0' '0'; printf '\n'"
    check_output table_zero ;;
  *) fail "no such case" ;;
esac
