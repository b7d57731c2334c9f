#!/usr/bin/env bash
# The guides hold together: every relative link and #anchor in README.md
# and doc/*.md arrives at a file that exists and, for an anchor, at a
# heading of that file (GitHub's anchor of it), and no line of doc/*.md is
# longer than 400 characters. Links inside code are not links.
#
#   doc-links.sh SOURCE_DIR
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
cd "$1"
export LC_ALL=C.UTF-8

# anchors FILE: GitHub's anchor of each heading, one a line: lower case,
# punctuation but '-' and '_' dropped, each space a '-', a repeated one
# numbered (-1, -2); and the ids of HTML anchors.
anchors() {
  sed -n '/^```/,/^```/!p' "$1" | sed -n 's/^#\{1,6\} \{1,\}//p' |
    sed 's/ *#* *$//; s/`//g; s/\[\([^]]*\)\]([^)]*)/\1/g' | tr '[:upper:]' '[:lower:]' |
    sed "s/[][!\"#\$%&'()*+,./:;<=>?@\\\\^{|}~]//g; s/ /-/g" |
    awk '{ n = seen[$0]++; print (n ? $0 "-" n : $0) }'
  grep -o '<a [^>]*\(id\|name\)="[^"]*"' "$1" | sed 's/.*="\([^"]*\)"/\1/' || true
}

# targets FILE: each link's target, one a line: [text](target), [x]: target,
# and HTML's src= and href=, outside code blocks and code spans.
targets() {
  sed -n '/^```/,/^```/!p' "$1" | sed 's/`[^`]*`//g' | {
    grep -o '\](\([^) ]*\)' | sed 's/^](//'
  } || true
  sed -n 's/^ \{0,3\}\[[^]]*\]: *\([^ ]*\).*/\1/p' "$1"
  grep -o '\(src\|href\)="[^"]*"' "$1" | sed 's/^[a-z]*="\(.*\)"$/\1/' || true
}

files=(README.md doc/*.md)
faults=()
links=0
for file in "${files[@]}"; do
  dir=$(dirname "$file")
  while IFS= read -r target; do
    [[ -z $target || $target =~ ^[a-z][a-z0-9+.-]*: ]] && continue
    links=$((links + 1))
    path=${target%%#*}
    anchor=
    [[ $target == *'#'* ]] && anchor=${target#*#}
    if [[ -z $path ]]; then to=$file; else to=$dir/$path; fi
    if [[ ! -e $to ]]; then
      faults+=("$file: $target: no file $to")
    elif [[ -n $anchor ]]; then
      if [[ $to != *.md ]]; then
        faults+=("$file: $target: an anchor into $to, which has no headings")
      elif ! anchors "$to" | grep -qxF -- "$anchor"; then
        faults+=("$file: $target: no heading of $to has the anchor #$anchor")
      fi
    fi
  done < <(targets "$file")
done
(( links > 0 )) || faults+=("no links found in ${files[*]}")

for file in doc/*.md; do
  number=0
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    (( ${#line} <= 400 )) || faults+=("$file:$number: a line of ${#line} characters, over 400")
  done < "$file"
done

if (( ${#faults[@]} > 0 )); then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "${#files[@]} guides: all $links relative links arrive; no line of doc/*.md over 400 characters"
