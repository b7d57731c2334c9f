#!/usr/bin/env bash
# The manual page breaks no word that the program writes: as groff formats
# it at every width from 50 to 120 columns (man in an 80-column terminal
# formats at 78), no line ends inside one of those words, hyphenated
# ("Infin-" and "ity") or after a hyphen of its own ("E-" and "m@il:").
# The words are those of the files given, as the program writes them: its
# transcripts (banner, tables, pause) and the console's texts that the web
# page quotes (web/messages/program.json, its values).
#   manual-words.sh MANUAL WORDS_FILE...
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 MANUAL WORDS_FILE..." >&2; exit 2; }
manual=$1
shift
export LC_ALL=C

# The words: every run of non-blank characters in the files, JSON's keys,
# quotes, braces and commas left out of program.json.
words=$(for file in "$@"; do
  if [[ $file == *.json ]]; then
    sed -n 's/^ *"[^"]*": *"\(.*\)",\{0,1\}$/\1/p' "$file"
  else
    cat "$file"
  fi
done | tr -s '[:space:]' '\n' | sed '/^$/d' | sort -u)
[[ -n $words ]] || { echo "FAIL: no words in $*" >&2; exit 1; }
for word in Infinity -NaN 'E-m@il:'; do
  grep -qxF -- "$word" <<<"$words" || { echo "FAIL: the program's words lack $word" >&2; exit 1; }
done

# Each line break inside a word, as "WIDTH<tab>BEFORE<tab>AFTER": the last
# word of a line that ends in groff's hyphen (U+2010, left out) or in a
# hyphen-minus of the word, and the first word of the next line.
breaks() {
  for width in $(seq 50 120); do
    groff -man -Tutf8 -P-cbou -rLL="${width}n" "$manual" 2>/dev/null |
      sed $'s/\xe2\x88\x92/-/g' |
      awk -v width="$width" -v hyphen=$'\xe2\x80\x90' '
        broken { sub(/^ +/, ""); split($0, first, / +/); print width "\t" before "\t" first[1]; broken = 0 }
        {
          n = split($0, word, / +/); last = word[n]
          if (substr(last, length(last) - 2) == hyphen) { before = substr(last, 1, length(last) - 3); broken = 1 }
          else if (last ~ /[^-]-$/) { before = last; broken = 1 }
        }'
  done
}
all_breaks=$(breaks)
[[ -n $all_breaks ]] || { echo "FAIL: groff broke no word of $manual at any width" >&2; exit 1; }

# A break is inside a program's word when that word, standing whole (no
# letter or digit next to it), spans the place where the line broke.
found=$(awk -F '\t' '
  NR == FNR { if ($0 != "") words[$0] = 1; next }
  {
    joined = $2 $3; at = length($2)
    for (w in words) {
      from = 1
      while ((i = index(substr(joined, from), w)) > 0) {
        start = from + i - 1; end = start + length(w) - 1
        before = start > 1 ? substr(joined, start - 1, 1) : ""
        after = substr(joined, end + 1, 1)
        if (start <= at && at < end && before !~ /[[:alnum:]]/ && after !~ /[[:alnum:]]/)
          printf "at %s columns: \"%s\" broken as \"%s\" and \"%s\"\n", $1, w, $2, $3
        from = start + 1
      }
    }
  }' <(printf '%s\n' "$words") <(printf '%s\n' "$all_breaks") | sort -u)
if [[ -n $found ]]; then
  echo "FAIL: the manual page breaks a word that the program writes:" >&2
  echo "$found" >&2
  exit 1
fi
echo "$manual breaks none of the program's $(wc -l <<<"$words") words at 50 to 120 columns" \
  "($(wc -l <<<"$all_breaks") breaks inside other words)"
