#!/usr/bin/env bash
# ./make-release's settings, as it takes or refuses them before it builds
# anything: a banner setting (credit, web, e-mail) on more than one line or
# with a tab, given as an option or in the environment, is refused, saying
# so, and so is a maintainer not of the form 'NAME <ADDRESS>' or an option
# it does not know; each option is taken, and wins over its environment
# variable. A setting make-release takes lets it go on to its next check:
# the folder given holds another file, so it stops there, having built
# nothing. (The release checks' third release shows the settings taken in
# every program and package.)
#
#   tests/release-settings.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

unset "${!VALTHORNIQUEMAR_@}"
occupied=$work/occupied
mkdir "$occupied"
touch "$occupied/notes.txt"
taken='holds other files; give an empty or new folder'

# release STATUS MESSAGE [VARIABLE=VALUE…] -- ARGUMENT…: make-release, with
# those settings in its environment and those arguments, the occupied folder
# last, ends with STATUS, saying MESSAGE.
release() {
  local status=$1 message=$2 settings=() actual=0
  shift 2
  while [[ $1 != -- ]]; do settings+=("$1"); shift; done
  shift
  env "${settings[@]}" ./make-release "$@" "$occupied" > "$work/out" 2>&1 || actual=$?
  if ((actual != status)) || ! grep -qF -- "$message" "$work/out"; then
    cat "$work/out"
    fail "make-release ${settings[*]} $*: status $actual, not $status saying: $message"
  fi
}

two_lines=$'two\nlines'
declare -A variables=([credit]=VALTHORNIQUEMAR_CREDIT [web]=VALTHORNIQUEMAR_WEB [email]=VALTHORNIQUEMAR_EMAIL)
declare -A good=([credit]='Bench & Sons' [web]=amps.example.org [email]=bench@amps.example.org)
for setting in credit web email; do
  refused="the $setting must be text on one banner line"
  for bad in "$two_lines" $'ends in a newline\n' $'a\ttab' $'a carriage\rreturn' ''; do
    release 2 "$refused" -- "--$setting" "$bad"
    release 2 "$refused" "${variables[$setting]}=$bad" --
  done
  release 1 "$taken" -- "--$setting" "${good[$setting]}"
  release 1 "$taken" "${variables[$setting]}=${good[$setting]}" --
  release 1 "$taken" "${variables[$setting]}=$two_lines" -- "--$setting" "${good[$setting]}"
  release 2 "$refused" "${variables[$setting]}=${good[$setting]}" -- "--$setting" "$two_lines"
done
maintainer='Bench & Sons Packagers <deb@amps.example.org>'
for bad in 'Nobody' '<deb@amps.example.org>' 'A <b>' $'A <a@b>\nB <b@c>' 'A, B <a@b>'; do
  release 2 "the maintainer is 'NAME <ADDRESS>'" -- --maintainer "$bad"
  release 2 "the maintainer is 'NAME <ADDRESS>'" VALTHORNIQUEMAR_MAINTAINER="$bad" --
done
release 1 "$taken" -- --maintainer "$maintainer"
release 1 "$taken" VALTHORNIQUEMAR_MAINTAINER=Nobody -- --maintainer "$maintainer"
release 2 "the maintainer is 'NAME <ADDRESS>'" VALTHORNIQUEMAR_MAINTAINER="$maintainer" -- --maintainer Nobody
for arguments in --unknown -x --signature "$work/one $work/two"; do
  # shellcheck disable=SC2086 # each case is its words
  release 2 "usage: make-release" -- $arguments
done
echo "make-release: each banner setting, as option or environment, refused on two lines or with" \
  "a tab or empty, taken otherwise; the maintainer likewise; an option wins over its variable"
