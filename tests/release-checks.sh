#!/usr/bin/env bash
# The program as people install it: the release build installed into a
# temporary prefix and run end to end, the .deb built, unpacked and run, and
# (when the Windows build is there) the .zip built; each package's contents
# listed and checked.
set -euo pipefail
cd "$(dirname "$0")/.."
release=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The installed program on real input, byte for byte.
run_transcript() {
  cmake -D PROGRAM="$1" -D INPUT=tests/e2e/two_lines.in \
    -D "EXPECTED_PARTS=$release/tests/e2e/banner.txt|tests/e2e/table_450_25.out|tests/e2e/pause_posix.txt" \
    -D LINE_END=LF -D ACTUAL="$work/transcript" -P tests/e2e/run_transcript.cmake
}

echo "== install into a temporary prefix"
cmake --install "$release" --prefix "$work/prefix"
program=$work/prefix/bin/valthorniquemar
manual=$work/prefix/share/man/man1/valthorniquemar.1
[[ -x $program ]] || fail "no bin/valthorniquemar"
[[ -f $manual ]] || fail "no share/man/man1/valthorniquemar.1"
file "$program" | grep -q "statically linked" || fail "the release program is not static"
warnings=$(groff -man -ww -z "$manual" 2>&1)
[[ -z $warnings ]] || fail "manual page warnings: $warnings"
run_transcript "$program"

echo "== .deb"
(cd "$release" && cpack -G DEB >/dev/null)
deb=$(ls "$release"/valthorniquemar_*.deb)
dpkg-deb --contents "$deb" | tee "$work/deb-contents"
for path in ./usr/bin/valthorniquemar ./usr/share/man/man1/valthorniquemar.1; do
  grep -q " $path\$" "$work/deb-contents" || fail "$deb lacks $path"
done
dpkg-deb --field "$deb" Package Version Section Maintainer Description
[[ $(dpkg-deb --field "$deb" Section) == electronics ]] || fail "wrong section"
dpkg-deb --extract "$deb" "$work/deb"
run_transcript "$work/deb/usr/bin/valthorniquemar"

if [[ -f build/windows/valthorniquemar.exe ]]; then
  echo "== Windows .zip"
  (cd build/windows && cpack -G ZIP >/dev/null)
  zip=$(ls build/windows/valthorniquemar-*-win64.zip)
  unzip -l "$zip" | tee "$work/zip-contents"
  for name in valthorniquemar.exe README.md; do
    grep -q "/$name\$" "$work/zip-contents" || fail "$zip lacks $name"
  done
fi
echo "Release checks passed."
