#!/usr/bin/env bash
# Each document opens its usage with the danger, in the words of
# SAFETY_TEXT (doc/safety.txt): the first paragraph of that part is that
# text, word for word, however its lines are wrapped.
#   safety-notice.sh SAFETY_TEXT KIND=FILE…
# readme=FILE   Markdown (README.md): the first section after the introduction;
# guide=FILE    a users' guide (doc/README.txt, or one made from it, with CR LF
#               or gzip-compressed too): its first section under a dashed
#               underline;
# manual=FILE   a manual page's source (gzip-compressed too), as groff formats
#               it at 60, 78 and 100 columns: the section after SYNOPSIS;
# page=FILE     the page's template (web/page.html): its notice above the
#               console, the messages that its element id="danger" names, in
#               their order, in English (messages/en.json beside it); and
#               every other language there has each of those messages, not
#               empty, so that none leaves out a part of the danger.
# The text itself says, whatever its words around it, to discharge the
# filter capacitors and to check them with a meter before touching anything
# inside.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 SAFETY_TEXT KIND=FILE..." >&2; exit 2; }
words() { tr -s '[:space:]' ' ' | sed 's/^ //; s/ $//'; }
sentence=$(words < "$1")
shift
[[ -n $sentence ]] || { echo "FAIL: no sentence in the safety text" >&2; exit 1; }
for part in 'Before touching anything inside' 'discharge the filter capacitors' 'check with a meter'; do
  [[ $sentence == *"$part"* ]] || { echo "FAIL: the safety text does not say \"$part\"" >&2; exit 1; }
done

# The first paragraph after the heading that the given awk condition finds.
# (awk reads its input to the end: leaving early would stop the command that
# writes it with SIGPIPE, which pipefail counts as a failure.)
first_paragraph() {
  awk -v heading="$1" '
    ended { next }
    !seen { if (heading == "readme" && /^## /) seen = 1
            if (heading == "guide" && /^-+$/ && previous != "") seen = 1
            if (heading == "manual" && /^[^ ]/ && synopsis) seen = 1
            if (heading == "manual" && $0 == "SYNOPSIS") synopsis = 1
            previous = $0; next }
    NF { print; body = 1; next }
    body { ended = 1 }'
}

failed=0
for argument in "$@"; do
  kind=${argument%%=*} file=${argument#*=}
  case $kind in
    readme | guide) openings=("$(zcat -f "$file" | sed 's/\r$//' | first_paragraph "$kind" | words)") ;;
    manual)
      openings=()
      for width in 60n 78n 100n; do
        openings+=("$(zcat -f "$file" | groff -man -Tutf8 -P-cbou -rLL="$width" | first_paragraph manual | words)")
      done
      ;;
    page)
      # message FILE KEY: a message's text as the file writes it.
      message() { sed -n "s/^ *\"$2\": \"\(.*\)\",\?$/\1/p" "$1"; }
      messages=$(dirname "$file")/messages
      mapfile -t keys < <(sed -n 's/.*<p id="danger">\(.*\)<\/p>.*/\1/p' "$file" |
        grep -o 'data-message="[^"]*"' | sed 's/^data-message="//; s/"$//')
      if ((${#keys[@]} == 0)); then
        echo "FAIL: $file has no notice with id=\"danger\" made of messages" >&2
        failed=1
        continue
      fi
      notice=""
      for key in "${keys[@]}"; do notice+="$(message "$messages/en.json" "$key") "; done
      openings=("$(words <<<"$notice")")
      for language in "$messages"/*.json; do
        [[ $language == */program.json ]] && continue
        for key in "${keys[@]}"; do
          if [[ -z $(message "$language" "$key") ]]; then
            echo "FAIL: $language says no \"$key\", a part of the danger above the page's console" >&2
            failed=1
          fi
        done
      done
      ;;
    *) echo "unknown kind: $kind" >&2; exit 2 ;;
  esac
  for opening in "${openings[@]}"; do
    if [[ $opening != "$sentence" ]]; then
      echo "FAIL: $file does not open its usage with the danger; it opens with: $opening" >&2
      failed=1
    fi
  done
done
((failed == 0)) && echo "the danger opens the usage of: ${*}"
exit "$failed"
