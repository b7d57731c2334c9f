#!/usr/bin/env bash
# The users' guides as cmake/users-guide.cmake writes them from a text with
# CMake's list characters in it (; \ [ ]) and markers for each kind of
# download: each guide must be exactly its lines of the text, those
# characters as written. Then each real guide from doc/README.txt: every
# line of it is a line of doc/README.txt as written there.
#
#   tests/users-guide.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# guide GUIDE INPUT OUTPUT [CMAKE_OPTION…]
guide() {
  local which=$1 input=$2 output=$3
  shift 3
  cmake -D GUIDE="$which" -D INPUT="$input" -D OUTPUT="$output" "$@" -P cmake/users-guide.cmake
}

cat > "$work/text" << 'EOF_TEXT'
Everyone: 450 V; 25 W; a\b and [1] or ]x[.
[for windows]
Windows: C:\Program Files\; "a;b" [x];
[for linux debian]
Linux and Debian: ;; \\ [for nobody] [] ;
  indented; [for windows] in a line
[for everyone]

Last; line\
EOF_TEXT
declare -A expected=(
  [windows]='Everyone: 450 V; 25 W; a\b and [1] or ]x[.
Windows: C:\Program Files\; "a;b" [x];

Last; line\
'
  [linux]='Everyone: 450 V; 25 W; a\b and [1] or ]x[.
Linux and Debian: ;; \\ [for nobody] [] ;
  indented; [for windows] in a line

Last; line\
'
)
expected[debian]=${expected[linux]}
for which in windows linux debian; do
  guide "$which" "$work/text" "$work/$which"
  cmp "$work/$which" <(printf %s "${expected[$which]}") ||
    { diff "$work/$which" <(printf %s "${expected[$which]}") || true; fail "the $which guide of the test text"; }
done
guide windows "$work/text" "$work/windows-crlf" -D CRLF=ON
cmp "$work/windows-crlf" <(printf %s "${expected[windows]}" | sed 's/$/\r/') ||
  fail "the windows guide of the test text, with CR LF"
echo "users-guide.cmake: each guide of a text with ; \\ [ ] and markers is exactly its lines"

for which in windows linux debian; do
  guide "$which" doc/README.txt "$work/guide-$which"
  [[ -s $work/guide-$which ]] || fail "the $which guide from doc/README.txt is empty"
  if strange=$(grep -vxF -f doc/README.txt "$work/guide-$which"); then
    fail "the $which guide has lines that doc/README.txt does not: $strange"
  fi
done
echo "users-guide.cmake: every line of each guide from doc/README.txt is one of its lines"
