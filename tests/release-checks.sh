#!/usr/bin/env bash
# The release as people get it. ./make-release runs twice, from two clones
# of the committed tree at different paths, with a different umask, time
# zone and locale, and both runs must give the same bytes in every file.
# Then each artifact is opened and its programs run end to end: every
# tarball's static program (aarch64 and armhf under qemu), every .zip's .exe
# under Wine, the amd64 .deb as apt would install it on this machine
# (simulated) and installed with dpkg into a throwaway root, then removed
# from it, the arm64 .deb's program under qemu; both .debs pass lintian
# --pedantic, and the source tarball, without git, passes ./run-tests format
# native. A third run, with other banner lines and another maintainer,
# must show them in every program and package. A signed release, with
# throwaway keys (tests/release-signing.sh), must verify and be the first
# run's release but for its signatures. Before any of it, make-release's
# settings are taken or refused (tests/release-settings.sh), and the users'
# guides keep their text as written (tests/users-guide.sh). README.md, the manual page
# and each download's users' guide must show the session as the program
# prints it, and open their usage with the danger (doc/safety.txt).
#
# The machine's own packages are left alone: a valthorniquemar package
# installed on it is there afterwards as it was, which is checked at the end.
#
# Needs build/release (for the banner of the default build settings), the
# toolchains of every preset, Debian's packaging tools, the arm64 C and C++
# libraries, gpg, osslsigncode, openssl and python3 (run-tests installs them
# when it runs as root).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The machine's valthorniquemar package, if any: version, state and the
# checksum of each of its files.
system_package() {
  dpkg-query -W -f='${Version} ${Status}\n' valthorniquemar 2>/dev/null || true
  dpkg-query -L valthorniquemar 2>/dev/null | while read -r path; do
    [[ -f $path ]] && md5sum -- "$path"
  done || true
}
system_package > "$work/system-package-before"

banner=build/release/tests/e2e/banner.txt
[[ -f $banner ]] || fail "no $banner: run cmake --workflow --preset release first"
# shellcheck source=cmake/release-common.sh
source cmake/release-common.sh
release_version "$repo" || fail "no release of this tree"

echo "== the users' guides show the session as the program prints it"
# The screen for 450 and 25: the program's output with the typed lines.
screen=$(build/release/valthorniquemar < tests/e2e/two_lines.in)
screen=${screen/"(V): Type"/"(V): 450"$'\n'"Type"}
screen=${screen/"(W): Max."/"(W): 25"$'\n'"Max."}
for guide in README.md doc/README.txt; do
  [[ $(< "$guide") == *"$screen"* ]] || fail "$guide does not show the session as the program prints it"
done
# The manual page's example as groff formats it: indented, tabs expanded, no
# trailing spaces. man squeezes each run of empty lines into one, so a
# doubled empty line holds a no-break space.
example=$(groff -man -Tutf8 -P-cbou doc/valthorniquemar.1 |
  LC_ALL=C sed -n '/^EXAMPLE$/,/^INPUT/{s/^           //p;/^$/p}')
[[ $example != *$'\n\n\n'* &&
  ${example//$'\xc2\xa0'/} == *"$(expand <<<"$screen" | sed 's/ *$//')"* ]] ||
  fail "the manual page does not show the session as the program prints it"
# The pause's text in the prose, as the program writes it, at any width:
# adjusting a line must not stretch its spaces.
for width in 78n 60n 100n; do
  groff -man -Tutf8 -P-cbou -rLL="$width" doc/valthorniquemar.1 | sed -n '/^THE PAUSE$/,/^EXIT/p' |
    grep -qF 'Press any key to continue . . .' ||
    fail "the manual page ($width wide) does not show the pause's text as the program writes it"
done
warnings=$(groff -man -ww -z doc/valthorniquemar.1 2>&1)
[[ -z $warnings ]] || fail "manual page warnings: $warnings"

echo "== make-release's settings, taken or refused before it builds; the users' guides' text"
tests/release-settings.sh
tests/users-guide.sh

# PROGRAM run on a typed input through the given emulator (if any), its
# standard output compared byte for byte with the transcript: the banner
# (BANNER, default the build's), the table, the pause's text.
#   [BANNER=FILE] run_transcript LF|CRLF PAUSE_TRANSCRIPT PROGRAM [EMULATOR…]
run_transcript() {
  local line_end=$1 pause=$2 program=$3
  shift 3
  local emulator
  emulator=$(IFS=';' && echo "$*")
  cmake -D PROGRAM="$program" -D "EMULATOR=$emulator" -D INPUT=tests/e2e/two_lines.in \
    -D "EXPECTED_PARTS=${BANNER:-$banner}|tests/e2e/table_450_25.out|$pause" \
    -D LINE_END="$line_end" -D ACTUAL="$work/transcript" -P tests/e2e/run_transcript.cmake ||
    fail "$program does not run its transcript"
}

# ---- What a release holds, written out as README.md gives it (not taken
# from cmake/release-common.sh, which make-release builds from, so that a
# platform left out there is missed here).
linux=(x86_64 i686 aarch64 armhf)
windows=(win64 win32)
debian=(amd64 arm64)
expected=(
  "$name-linux-x86_64.tar.gz" "$name-linux-i686.tar.gz"
  "$name-linux-aarch64.tar.gz" "$name-linux-armhf.tar.gz"
  "valthorniquemar_${revision}_amd64.deb" "valthorniquemar_${revision}_arm64.deb"
  "$name-win64.zip" "$name-win32.zip"
  "$name-web.zip" "$name.html"
  "$name.tar.gz"
  SHA256SUMS
)
declare -A emulators=([x86_64]="" [i686]="" [aarch64]=qemu-aarch64-static [armhf]=qemu-arm-static)
# ---- end of the release's list

echo "== two runs of make-release give the same bytes"
git clone -q --no-hardlinks "$repo" "$work/one/valthorniquemar"
git clone -q --no-hardlinks "$repo" "$work/two/a/longer/path/elsewhere"
for clone in "$work/one/valthorniquemar" "$work/two/a/longer/path/elsewhere"; do
  git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"
done
(cd "$work/one" && umask 022 && TZ=UTC LC_ALL=C MAKE_RELEASE_LOGS=$work/logs valthorniquemar/make-release "$work/dist")
dist=$work/dist
# ---- A release with other banner lines and another maintainer, some from
# options and some from the environment, where each option must win over
# the other value its variable has; checked below. Its release is the
# earlier one in the folder that the second run writes to, which must take
# its place: every one of its programs differs from the first run's.
other_credit='Bench & Sons'"'"' "tube" tables'
other_web=amps.example.org/bias
other_email=bench@amps.example.org
other_maintainer='Bench & Sons Packagers <deb@amps.example.org>'
(cd "$work/one" && VALTHORNIQUEMAR_CREDIT=$other_credit VALTHORNIQUEMAR_MAINTAINER=$other_maintainer \
  VALTHORNIQUEMAR_WEB=not.this.example.org VALTHORNIQUEMAR_EMAIL=not-this@example.org \
  valthorniquemar/make-release --web "$other_web" --email "$other_email" "$work/other")
cp -a "$work/other" "$work/two/out"
# ---- end of the other release
(cd / && umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 \
  "$work/two/a/longer/path/elsewhere/make-release" "$work/two/out") ||
  fail "make-release did not make a release in place of the earlier one in $work/two/out"
diff <(cd "$dist" && find . | sort) <(cd "$work/two/out" && find . | sort) ||
  fail "the two runs wrote different files"
differing=()
for file in "$dist"/*; do
  cmp -s "$file" "$work/two/out/${file##*/}" || differing+=("${file##*/}")
done
((${#differing[@]} == 0)) || fail "different bytes from the two runs in: ${differing[*]}"
(cd "$dist" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match"

diff <(printf '%s\n' "${expected[@]}" | sort) <(find "$dist" -type f -printf '%f\n' | sort) ||
  fail "make-release wrote other files than the release's"
ls -l "$dist"
cat "$dist/SHA256SUMS"
tests/release-hardening.sh "$dist" "$work/logs"

# ---- The users' guides of the downloads, each for its own users, from
# doc/README.txt: what each must say, and what belongs to another's.
#   guide_for GUIDE FILE [CMAKE_OPTION…]
guide_for() {
  local guide=$1 file=$2
  shift 2
  cmake -D GUIDE="$guide" -D INPUT=doc/README.txt -D OUTPUT="$file" "$@" -P cmake/users-guide.cmake
}
declare -A guide_says=(
  [windows]='valthorniquemar.exe|SmartScreen|Run anyway|certutil -hashfile|Get-FileHash|In a web page|LICENSE.txt'
  [linux]='tar -xzf|man ./valthorniquemar.1|sha256sum -c|In a web page'
  [debian]='man valthorniquemar|sudo apt remove valthorniquemar|sha256sum -c'
)
declare -A guide_leaves_out=(
  [windows]='sudo|apt|tar -xzf|sha256sum|.deb|Ctrl-Z'
  [linux]='sudo|apt |.deb|.exe|-win64.zip|certutil|Get-FileHash|SmartScreen'
  [debian]='tar -xzf|.exe|-win64.zip|certutil|Get-FileHash|SmartScreen'
)
for guide in windows linux debian; do
  guide_for "$guide" "$work/guide-$guide"
  IFS='|' read -r -a phrases <<<"${guide_says[$guide]}"
  for phrase in "${phrases[@]}"; do
    grep -qF -- "$phrase" "$work/guide-$guide" || fail "the $guide users' guide lacks: $phrase"
  done
  IFS='|' read -r -a phrases <<<"${guide_leaves_out[$guide]}"
  for phrase in "${phrases[@]}"; do
    ! grep -qF -- "$phrase" "$work/guide-$guide" || fail "the $guide users' guide says: $phrase"
  done
  [[ $(< "$work/guide-$guide") == *"$screen"* ]] ||
    fail "the $guide users' guide does not show the session as the program prints it"
  ! grep -q '^\[for ' "$work/guide-$guide" || fail "the $guide users' guide holds a marker"
done
guide_for windows "$work/guide-windows.txt" -D CRLF=ON
# ---- end of the users' guides

echo "== Linux tarballs"
# Static PIEs (position independent, no loader, bound at once: BIND_NOW)
# where the C library has the start file for one, every architecture but
# armhf; read-only relocations (RELRO) on all four. As readelf shows them;
# hardening-check reads lld's static PIE (x86-64) too, though it takes GNU
# ld's, which has no PT_PHDR, for a shared library.
declare -A static_pie=([x86_64]=true [i686]=true [aarch64]=true [armhf]=false)
static_hardening() {
  local program=$1 pie=$2 headers dynamic
  headers=$(readelf -lW "$program")
  dynamic=$(readelf -dW "$program")
  grep -q '^ *GNU_RELRO ' <<<"$headers" || fail "$program has no RELRO"
  ! grep -q '^ *INTERP ' <<<"$headers" || fail "$program asks for a dynamic loader"
  if $pie; then
    file "$program" | grep -q "static-pie linked" || fail "$program is not a static PIE"
    { grep -q '^Elf file type is DYN ' <<<"$headers" && grep -q '(FLAGS_1) .*PIE' <<<"$dynamic"; } ||
      fail "$program is not position independent"
    { grep -q '(FLAGS) .*BIND_NOW' <<<"$dynamic" && grep -q '(FLAGS_1) .*NOW' <<<"$dynamic"; } ||
      fail "$program is not bound at once (BIND_NOW)"
  else
    file "$program" | grep -q "statically linked" || fail "$program is not static"
  fi
}
for arch in "${linux[@]}"; do
  tarball=$dist/$name-linux-$arch.tar.gz
  folder=$name-linux-$arch
  diff <(tar -tzf "$tarball") <(printf '%s\n' "$folder/" "$folder/"{LICENSE,README,valthorniquemar,valthorniquemar.1}) ||
    fail "$tarball: not the four files in one folder"
  tar -xzf "$tarball" -C "$work"
  program=$work/$folder/valthorniquemar
  static_hardening "$program" "${static_pie[$arch]}"
  for pair in LICENSE=LICENSE README="$work/guide-linux" valthorniquemar.1=doc/valthorniquemar.1; do
    cmp "$work/$folder/${pair%%=*}" "${pair#*=}" || fail "$tarball: ${pair%%=*} differs"
  done
  # shellcheck disable=SC2086 # no emulator is no word
  run_transcript LF tests/e2e/pause_posix.txt "$program" ${emulators[$arch]}
  if ${static_pie[$arch]}; then kind="static PIE, RELRO, BIND_NOW"; else kind="static, RELRO"; fi
  echo "$folder: $kind, transcript passed"
done
x86_64_program=$work/$name-linux-x86_64/valthorniquemar
hardening-check "$x86_64_program" | tee "$work/hardening" || true
for feature in "Position Independent Executable" "Read-only relocations" "Immediate binding"; do
  grep -q "^ $feature: yes" "$work/hardening" || fail "$x86_64_program: $feature is not yes"
done
echo "-- start-up of the x86-64 static program"
bench/startup.sh "$work/$name-linux-x86_64/valthorniquemar" --check

echo "== Windows .zip files"
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml='
wineboot --init </dev/null >/dev/null 2>&1 || fail "no Wine prefix"
declare -A objdumps=([win64]=x86_64-w64-mingw32-objdump [win32]=i686-w64-mingw32-objdump)
for flavour in "${windows[@]}"; do
  zip=$dist/$name-$flavour.zip
  folder=$name-$flavour
  diff <(unzip -Z1 "$zip") <(printf '%s\n' "$folder/"{LICENSE.txt,README.txt,valthorniquemar.exe}) ||
    fail "$zip: not the three files in one folder"
  unzip -q "$zip" -d "$work"
  for text in README.txt LICENSE.txt; do
    ! grep -q $'[^\r]$' "$work/$folder/$text" || fail "$zip: $text has lines without CR LF"
  done
  cmp "$work/$folder/README.txt" "$work/guide-windows.txt" || fail "$zip: README.txt is not the Windows users' guide"
  exe=$work/$folder/valthorniquemar.exe
  headers=$(${objdumps[$flavour]} -p "$exe")
  imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | sort -u | tr '\n' ' ')
  [[ $imports =~ ^((KERNEL32|msvcrt|ADVAPI32|USER32|api-ms-win-[a-z0-9-]+)\.dll\ )+$ ]] ||
    fail "$exe imports more than Windows' own DLLs: $imports"
  grep -q '^Time/Date.*1970$' <<<"$headers" || fail "$exe carries a link time"
  ! grep -q 'Time: [0-9a-f]*[1-9a-f]' <<<"$headers" || fail "$exe: resources carry a time"
  # Resource types: 3 icon, 14 icon group, 16 version, 24 manifest.
  for type in 000003 00000e 000010 000018; do
    grep -q "^0[0-9a-f]*   Entry: ID: 0x$type," <<<"$headers" || fail "$exe lacks resource type 0x$type"
  done
  strings -el "$exe" > "$work/resource-strings"
  for pair in "ProductName=VALTHORNIQUEMAR" "FileVersion=1.0.0.0" "ProductVersion=1.0.0.0" \
    "OriginalFilename=valthorniquemar.exe" "InternalName=valthorniquemar" \
    "LegalCopyright=Copyright (c) 2026 The VALTHORNIQUEMAR developers. MIT licence."; do
    [[ $(grep -x -A1 -- "${pair%%=*}" "$work/resource-strings" | sed -n 2p) == "${pair#*=}" ]] ||
      fail "$exe: version resource lacks $pair"
  done
  manifest=$(strings "$exe")
  for needed in 'level="asInvoker"' 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
    4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
    8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    grep -qF "$needed" <<<"$manifest" || fail "$exe: manifest lacks $needed"
  done
  # The icon: 16 to 48 px and 256 px images, the same bytes from both runs.
  wrestool --extract --type=14 --output="$work/$flavour.ico" "$exe" ||
    fail "$exe: no icon to extract"
  sizes=$(icotool --list "$work/$flavour.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
  [[ $sizes == "16 24 32 48 256 " ]] || fail "$exe: its icon's images are $sizes"
  unzip -p "$work/two/out/$name-$flavour.zip" "$folder/valthorniquemar.exe" > "$work/two.exe"
  wrestool --extract --type=14 --output="$work/two.ico" "$work/two.exe"
  cmp -s "$work/$flavour.ico" "$work/two.ico" || fail "$exe: its icon differs between the two runs"
  run_transcript CRLF tests/e2e/pause_wine.txt "$exe" wine
  echo "$folder: imports ${imports% }; version, manifest and icon (${sizes% } px) in place; transcript passed"
done
wineserver -k || true

echo "== web page"
grep -qi '<html' "$dist/$name.html" || fail "$name.html is not a web page"
grep -qF "$(sed -n 5p LICENSE)" "$dist/$name.html" || fail "$name.html lacks the licence"
# The hosted page: its files at the top of the .zip, the same program inside
# as in the single file, icons of the sizes the manifest and the page give,
# each the same bytes from both runs (rsvg-convert renders them alike).
web_zip=$dist/$name-web.zip
# The messages of each language the page speaks (web/messages/), and a
# manifest for each, English's the plain one.
mapfile -t manifests < <(cd web/messages && for file in *.json; do
  [[ $file == program.json ]] || echo "messages-$file"
  [[ $file == program.json || $file == en.json ]] || echo "manifest-${file%.json}.webmanifest"; done)
web_files=(apple-touch-icon.png icon-192.png icon-512.png icon-maskable-512.png icon.svg index.html
  "${manifests[@]}" manifest.webmanifest service-worker.js valthorniquemar-wasm.bin)
diff <(unzip -Z1 "$web_zip") <(printf '%s\n' "${web_files[@]}" | LC_ALL=C sort) ||
  fail "$web_zip: not the hosted page's ${#web_files[@]} files at its top"
! unzip -Zl "$web_zip" | grep -v '^-rw-r--r--' | grep -q '^[-d]' ||
  fail "$web_zip: a member is not a plain file of mode 0644"
mkdir "$work/web"
unzip -q "$web_zip" -d "$work/web"
program_of() { sed -n '/<script type="application\/gzip;encoding=base93" id="program">/{n;p;}' "$1"; }
# The bytes of base93 text on standard input, as the page reads them.
from_base93() {
  node --input-type=module -e "import fs from 'node:fs'; import { fromBase93 } from '$repo/web/base93.js';
    process.stdout.write(fromBase93(fs.readFileSync(0, 'latin1').trim()));"
}
[[ -n $(program_of "$dist/$name.html") ]] || fail "$name.html: no program found"
[[ -z $(program_of "$work/web/index.html") ]] || fail "$web_zip: index.html holds a program of its own"
program_of "$dist/$name.html" | from_base93 | cmp -s - "$work/web/valthorniquemar-wasm.bin" ||
  fail "$web_zip: valthorniquemar-wasm.bin is another program than $name.html's"
grep -qF '<link rel="manifest" href="manifest.webmanifest">' "$work/web/index.html" ||
  fail "$web_zip: index.html does not link its manifest"
for icon in icon-192.png=192 icon-512.png=512 icon-maskable-512.png=512 apple-touch-icon.png=180; do
  file=${icon%=*} size=${icon#*=}
  file "$work/web/$file" | grep -qF "PNG image data, $size x $size" ||
    fail "$web_zip: $file is not a $size px PNG"
  grep -qF "\"$file\"" "$work/web/manifest.webmanifest" "$work/web/index.html" ||
    fail "$web_zip: neither the manifest nor the page names $file"
  cmp -s "$work/web/$file" <(unzip -p "$work/two/out/$name-web.zip" "$file") ||
    fail "$web_zip: $file differs between the two runs"
done
grep -qF "valthorniquemar-$version-" "$work/web/service-worker.js" ||
  fail "$web_zip: the service worker's cache is not named after version $version"
echo "$name-web.zip: the hosted page, the same program as $name.html"

echo "== Debian packages"
lintian --pedantic --show-overrides "$dist"/*.deb > "$work/lintian" 2>&1 || true
grep -v '^running with root' "$work/lintian" || echo "lintian --pedantic: nothing to report"
! grep -q '^[EW]:' "$work/lintian" || fail "lintian reports errors or warnings"
for arch in "${debian[@]}"; do
  deb=$dist/valthorniquemar_${revision}_$arch.deb
  dpkg-deb --contents "$deb" | awk '{print $NF}' > "$work/contents"
  for path in ./usr/bin/valthorniquemar ./usr/share/man/man1/valthorniquemar.1.gz \
    ./usr/share/doc/valthorniquemar/copyright ./usr/share/doc/valthorniquemar/changelog.Debian.gz \
    ./usr/share/doc/valthorniquemar/README.gz; do
    grep -qx -- "$path" "$work/contents" || fail "$deb lacks $path"
  done
  dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx ./md5sums || fail "$deb has no md5sums"
  depends=$(dpkg-deb --field "$deb" Depends)
  [[ $depends == *libc6* && $depends == *libstdc++6* && $depends != *-cross* ]] ||
    fail "$deb: Depends is $depends"
  rm -rf "$work/deb-$arch"
  dpkg-deb --extract "$deb" "$work/deb-$arch"
  cmp <(zcat "$work/deb-$arch/usr/share/doc/valthorniquemar/README.gz") "$work/guide-debian" ||
    fail "$deb: its README is not the Debian users' guide"
  program=$work/deb-$arch/usr/bin/valthorniquemar
  file "$program" | grep -q "dynamically linked" || fail "$deb: the program is not dynamic"
  head -c 200 "$work/deb-$arch/usr/share/doc/valthorniquemar/copyright" |
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$deb: copyright is not machine-readable"
  echo "$deb: Depends: $depends"
done
run_transcript LF tests/e2e/pause_posix.txt "$work/deb-arm64/usr/bin/valthorniquemar" \
  qemu-aarch64-static -L /
echo "arm64 program under qemu: transcript passed"

# The flags the package was built with, given to an empty C program: what
# hardening-check says of a program with nothing to protect.
# shellcheck disable=SC2016 # make expands it
append=$(make -s -f debian/rules --eval 'print-append: ; @echo $(DEB_CXXFLAGS_MAINT_APPEND)' print-append)
flags=$(
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_APPEND="$append"
  echo "$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get LDFLAGS)"
)
echo 'int main(void) { return 0; }' > "$work/empty.c"
# shellcheck disable=SC2086 # flags are words
cc $flags "$work/empty.c" -o "$work/empty"
echo "empty C program built with: $flags"

hardening() {
  hardening-check "$1" | tee "$work/hardening" || true
  for feature in "Position Independent Executable" "Stack protected" \
    "Read-only relocations" "Immediate binding"; do
    grep -q "^ $feature: yes" "$work/hardening" || fail "$1: $feature is not yes"
  done
}
deb=$dist/valthorniquemar_${revision}_amd64.deb
echo "-- the amd64 package: what apt would do on this machine (simulated), then"
echo "   installed with dpkg into a throwaway root, $work/root, not into the system"
apt-get -s -o Debug::NoLocking=true install --reinstall --no-install-recommends "$deb" > "$work/apt" 2>&1 ||
  { cat "$work/apt"; fail "apt would not install $deb"; }
grep -q "^Inst valthorniquemar " "$work/apt" || { cat "$work/apt"; fail "apt would not install $deb"; }
! grep -q "^Remv " "$work/apt" || { cat "$work/apt"; fail "installing $deb would remove packages"; }
grep '^Inst ' "$work/apt"
# Its dependencies are the machine's (checked by apt above), not the root's.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
in_root() { dpkg --root="$root" --log="$root/dpkg.log" --force-not-root "$@"; }
in_root --force-depends -i "$deb" > "$work/dpkg" 2>&1 || { cat "$work/dpkg"; fail "dpkg could not install $deb"; }
[[ $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Version} ${Status}' valthorniquemar) == \
  "$revision install ok installed" ]] || fail "$deb is not installed in the throwaway root"
installed=$root/usr/bin/valthorniquemar
run_transcript LF tests/e2e/pause_posix.txt "$installed"
echo "installed $deb in the throwaway root: transcript passed"
hardening "$installed"
hardening-check "$work/empty" || true
echo "-- start-up of the packaged (dynamic) program, for the record"
bench/startup.sh "$installed"
in_root --purge valthorniquemar > "$work/dpkg" 2>&1 || { cat "$work/dpkg"; fail "dpkg could not remove the package"; }
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[[ $left == "$root/dpkg.log" ]] || fail "removing the package left: $left"
echo "removed it again: nothing of it left"

# ---- The danger opens the usage of README.md and of each download's users'
# guide and manual page, in the words of doc/safety.txt.
echo "== the danger, first, in every users' guide and manual page"
safety=(readme=README.md)
for arch in "${linux[@]}"; do safety+=("guide=$work/$name-linux-$arch/README" "manual=$work/$name-linux-$arch/valthorniquemar.1"); done
for flavour in "${windows[@]}"; do safety+=("guide=$work/$name-$flavour/README.txt"); done
for arch in "${debian[@]}"; do
  safety+=("guide=$work/deb-$arch/usr/share/doc/valthorniquemar/README.gz" "manual=$work/deb-$arch/usr/share/man/man1/valthorniquemar.1.gz")
done
tests/safety-notice.sh doc/safety.txt "${safety[@]}" || fail "the danger does not open the usage of every document"
# ---- end of the danger

# ---- The release with other banner lines and another maintainer: every
# platform's program shows them in its banner (its whole transcript
# compared), the .debs name the maintainer.
echo "== a release with other banner lines and another maintainer"
other=$work/other
(cd "$other" && sha256sum --check --quiet SHA256SUMS) || fail "$other: SHA256SUMS does not match"
diff <(printf '%s\n' "${expected[@]}" | sort) <(find "$other" -type f -printf '%f\n' | sort) ||
  fail "$other: other files than the release's"
IFS= read -r -d '' text < tests/e2e/banner.txt.in || true
text=${text//@VALTHORNIQUEMAR_CREDIT@/"$other_credit"}
text=${text//@VALTHORNIQUEMAR_WEB@/"$other_web"}
text=${text//@VALTHORNIQUEMAR_EMAIL@/"$other_email"}
printf %s "$text" > "$work/other-banner.txt"
mkdir "$work/other-programs"
for arch in "${linux[@]}"; do
  tar -xzf "$other/$name-linux-$arch.tar.gz" -C "$work/other-programs"
  # shellcheck disable=SC2086 # no emulator is no word
  BANNER=$work/other-banner.txt run_transcript LF tests/e2e/pause_posix.txt \
    "$work/other-programs/$name-linux-$arch/valthorniquemar" ${emulators[$arch]}
done
for flavour in "${windows[@]}"; do
  unzip -q "$other/$name-$flavour.zip" -d "$work/other-programs"
  BANNER=$work/other-banner.txt run_transcript CRLF tests/e2e/pause_wine.txt \
    "$work/other-programs/$name-$flavour/valthorniquemar.exe" wine
done
wineserver -k || true
declare -A deb_emulators=([amd64]="" [arm64]="qemu-aarch64-static -L /")
for arch in "${debian[@]}"; do
  deb=$other/valthorniquemar_${revision}_$arch.deb
  [[ $(dpkg-deb --field "$deb" Maintainer) == "$other_maintainer" ]] ||
    fail "$deb: the maintainer is $(dpkg-deb --field "$deb" Maintainer)"
  dpkg-deb --extract "$deb" "$work/other-programs/deb-$arch"
  signer=$(zcat "$work/other-programs/deb-$arch/usr/share/doc/valthorniquemar/changelog.Debian.gz" |
    sed -n 's/^ -- \(.*>\)  .*/\1/p' | head -n 1)
  [[ $signer == "$other_maintainer" ]] || fail "$deb: its changelog's last entry is signed by $signer"
  # shellcheck disable=SC2086 # no emulator is no word
  BANNER=$work/other-banner.txt run_transcript LF tests/e2e/pause_posix.txt \
    "$work/other-programs/deb-$arch/usr/bin/valthorniquemar" ${deb_emulators[$arch]}
done
# The page's program, out of the single file and the hosted page's.
unzip -q "$other/$name-web.zip" valthorniquemar-wasm.bin -d "$work/other-programs"
for program in single hosted; do
  if [[ $program == single ]]; then program_of "$other/$name.html" | from_base93
  else cat "$work/other-programs/valthorniquemar-wasm.bin"; fi | gunzip > "$work/other-programs/page.wasm"
  BANNER=$work/other-banner.txt run_transcript LF tests/e2e/pause_posix.txt \
    "$work/other-programs/page.wasm" node "$repo/cmake/run-wasi.mjs"
done
echo "every program shows: $other_credit, $other_web, $other_email; the .debs' maintainer," \
  "in control and changelog: $other_maintainer"
# ---- end of the other release

tests/release-signing.sh "$dist"

echo "== the source tarball, without git, passes ./run-tests format native"
mkdir "$work/source-check"
tar -xzf "$dist/$name.tar.gz" -C "$work/source-check"
[[ $(ls "$work/source-check") == "$name" ]] || fail "the source tarball has more than one top folder"
[[ ! -e $work/source-check/$name/.git ]] || fail "the source tarball holds .git"
# As a packager runs it: its own test command, the C++ files found without
# git; CI=true, so that a suite it skipped fails.
(cd "$work/source-check/$name" && GIT_CEILING_DIRECTORIES=$work CI=true ./run-tests format native \
  >"$work/source-log" 2>&1) ||
  { tail -n 60 "$work/source-log"; fail "the source tarball does not pass ./run-tests format native"; }
cat "$work/source-check/$name/build/logs/format.log"
tail -n 7 "$work/source-log"

system_package > "$work/system-package-after"
diff "$work/system-package-before" "$work/system-package-after" ||
  fail "the machine's valthorniquemar package changed"
echo "Release checks passed."
