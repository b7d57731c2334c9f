#!/usr/bin/env bash
# The hardening of every program a release ships, as built: each compile of
# each static Linux program and of each .deb's program carries every flag
# cmake/hardening.mk gives for its architecture (from dpkg-buildflags, as
# the build asks for them), and hardening.mk gives each feature the project
# asks of it; hardening-check judges a program built with hardening.mk's
# flags; each Windows .exe was compiled with the stack protector and
# _FORTIFY_SOURCE, holds the protector's code, imports only Windows' own DLLs
# and is loaded with ASLR (high entropy on 64-bit) and DEP.
#
#   tests/release-hardening.sh [DIST LOGS]
#
# DIST is a release made by ./make-release with MAKE_RELEASE_LOGS=LOGS (the
# release checks give theirs); without them, one is made from the committed
# tree (HEAD), as make-release makes it.
#
# Compile flags are read from the build's own record of its commands
# (compile_commands.json for a preset's build, the compiler lines of the
# .deb's build log), since stack clash probes and branch protection leave
# nothing that a stripped program shows for certain.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if (($# == 2)); then
  dist=$1 logs=$2
elif (($# == 0)); then
  dist=$work/dist logs=$work/logs
  MAKE_RELEASE_LOGS=$logs ./make-release "$dist" > "$work/make-release.log" 2>&1 ||
    { tail -n 40 "$work/make-release.log"; fail "make-release failed"; }
else
  echo "usage: tests/release-hardening.sh [DIST LOGS]" >&2
  exit 2
fi
# shellcheck source=cmake/release-common.sh
source cmake/release-common.sh
release_version . || fail "no release of this tree"

# What hardening.mk must give on each Debian architecture: Debian's
# hardening=+all (fortified calls, the stack protector, RELRO, immediate
# binding) and what it appends (stack clash protection; branch protection
# where the processor has it, none on 32-bit ARM).
required_compile=(-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection)
required_link=("-Wl,-z,relro" "-Wl,-z,now")
declare -A required_branch=([amd64]=-fcf-protection [i386]=-fcf-protection
  [arm64]=-mbranch-protection=standard [armhf]="")

# hardening.mk's flags for a compiler, as cmake/hardening.cmake asks for
# them: into arch, compile_flags (CPPFLAGS and CXXFLAGS) and link_flags;
# fails unless they hold what is required.
#   hardening_flags COMPILER
hardening_flags() {
  local compiler=$1 triple lines flag
  triple=$("$compiler" -dumpmachine)
  arch=$(CC=$compiler dpkg-architecture -t "$triple" -q DEB_HOST_ARCH)
  mapfile -t lines < <(CC=$compiler dpkg-architecture -t "$triple" -c \
    make -s -f cmake/hardening.mk print-hardening-flags)
  ((${#lines[@]} == 3)) || fail "cmake/hardening.mk gives no flags for $arch"
  read -r -a compile_flags <<<"${lines[0]} ${lines[1]}"
  read -r -a link_flags <<<"${lines[2]}"
  [[ -v required_branch[$arch] ]] || fail "no hardening asked for on $arch"
  for flag in "${required_compile[@]}" ${required_branch[$arch]}; do
    has_word "$flag" "${compile_flags[@]}" || fail "cmake/hardening.mk gives $arch no $flag"
  done
  for flag in "${required_link[@]}"; do
    has_word "$flag" "${link_flags[@]}" || fail "cmake/hardening.mk gives $arch no $flag"
  done
}
#   has_word WORD WORDS…
# (A loop, not a pipe into grep -q: grep leaving at its first match would
# stop printf with SIGPIPE, which pipefail counts as not found.)
has_word() {
  local word=$1 other
  shift
  for other in "$@"; do
    [[ $other == "$word" ]] && return 0
  done
  return 1
}
# Fails unless the command holds every one of the flags.
#   command_has WHAT COMMAND FLAG…
command_has() {
  local what=$1 words flag
  read -r -a words <<<"$2"
  shift 2
  for flag in "$@"; do
    has_word "$flag" "${words[@]}" || fail "$what: compiled without $flag"
  done
}
# The compile commands of a preset's build, one a line (CMake reads the
# JSON).
cat > "$work/compile-commands.cmake" <<'EOF'
file(READ "${RECORD}" json)
string(JSON count LENGTH "${json}")
file(WRITE "${OUTPUT}" "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(entry RANGE ${last})
    string(JSON command GET "${json}" ${entry} command)
    file(APPEND "${OUTPUT}" "${command}\n")
  endforeach()
endif()
EOF
compile_commands() {
  cmake -D RECORD="$1" -D OUTPUT="$work/commands" -P "$work/compile-commands.cmake"
  cat "$work/commands"
}

echo "== the static Linux programs: each compile with hardening.mk's flags"
for preset_and_arch in "${release_linux[@]}"; do
  preset=${preset_and_arch% *}
  record=$logs/$preset.json
  [[ -s $record ]] || fail "$preset: no compile commands in $logs"
  mapfile -t commands < <(compile_commands "$record" | grep '\.cpp$')
  ((${#commands[@]} > 0)) || fail "$preset: no compiles recorded"
  grep -q '/app/main\.cpp$' < <(printf '%s\n' "${commands[@]}") || fail "$preset: main.cpp not compiled"
  hardening_flags "${commands[0]%% *}"
  for command in "${commands[@]}"; do
    command_has "$preset ($arch), ${command##* }" "$command" "${compile_flags[@]}"
  done
  echo "$preset ($arch): ${#commands[@]} compiles, each with ${compile_flags[*]}"
done

echo "== the Debian packages' programs: each compile and the link with hardening.mk's flags"
for deb_arch in "${release_debian[@]}"; do
  log=$logs/debian_package-$deb_arch
  [[ -s $log ]] || fail "no build log of the $deb_arch package in $logs"
  # The compiler's lines of the build (make's VERBOSE output), each command
  # after its "cd DIR &&".
  mapfile -t commands < <(grep -E '(^|&& )/usr/bin/[^ ]*(c\+\+|g\+\+)[^ ]* .* -c [^ ]*\.cpp$' "$log" | sed 's/^cd [^ ]* && //')
  ((${#commands[@]} > 0)) || fail "$deb_arch package: no compiles in its build log"
  grep -q '/app/main\.cpp$' < <(printf '%s\n' "${commands[@]}") || fail "$deb_arch package: main.cpp not compiled"
  link=$(grep -E '^/usr/bin/[^ ]*(c\+\+|g\+\+)[^ ]* .* -o \.\./valthorniquemar ' "$log") ||
    fail "$deb_arch package: the program's link is not in its build log"
  hardening_flags "${commands[0]%% *}"
  [[ $arch == "$deb_arch" ]] || fail "the $deb_arch package was compiled for $arch"
  for command in "${commands[@]}"; do
    command_has "$arch package, ${command##* }" "$command" "${compile_flags[@]}"
  done
  command_has "$arch package, the link" "$link" "${link_flags[@]}"
  echo "$arch package: ${#commands[@]} compiles, each with ${compile_flags[*]}; linked with ${link_flags[*]}"
done

echo "== hardening-check on a program built with hardening.mk's flags"
# A program with something for each feature to protect: an array on the
# stack (the protector), a copy into it of unknown length (a fortified call,
# __strcpy_chk), a frame of a size known only at run time (stack clash
# probes).
cat > "$work/probe.c" <<'EOF'
#include <stdio.h>
#include <string.h>
int main(int argc, char **argv) {
  char name[16];
  strcpy(name, argv[0]);
  char frame[argc * 100000];
  memset(frame, 0, sizeof frame);
  puts(name);
  return frame[argc];
}
EOF
hardening_flags cc
# shellcheck disable=SC2068 # the flags are words
cc -O2 ${compile_flags[@]} -c "$work/probe.c" -o "$work/probe.o"
# shellcheck disable=SC2068
cc ${link_flags[@]} "$work/probe.o" -o "$work/probe"
hardening-check "$work/probe" | tee "$work/hardening" || true
for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
  "Read-only relocations" "Immediate binding" "Stack clash protection"; do
  grep -q "^ $feature: yes" "$work/hardening" || fail "a program built with hardening.mk's flags: $feature is not yes"
done
# Control flow integrity: the compiler marks the object (its property note);
# Debian 12's start files carry none, so the linked program loses it and
# hardening-check says no for any program built on it.
readelf -nW "$work/probe.o" | grep -q 'x86 feature: IBT, SHSTK' ||
  fail "a program built with hardening.mk's flags: its code has no CET marking (IBT, SHSTK)"
echo "probe ($arch, ${compile_flags[*]}; ${link_flags[*]}): hardening-check says yes to all but" \
  "control flow integrity; its object is marked IBT, SHSTK"

echo "== Windows: each .exe with the stack protector, _FORTIFY_SOURCE, ASLR and DEP"
windows_compile=(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
declare -A objdumps=([windows]=x86_64-w64-mingw32-objdump [windows-x86]=i686-w64-mingw32-objdump)
declare -A loader_flags=([windows]="DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA" [windows-x86]="DYNAMIC_BASE NX_COMPAT")
for preset_and_flavour in "${release_windows[@]}"; do
  preset=${preset_and_flavour% *} flavour=${preset_and_flavour#* }
  record=$logs/$preset.json
  [[ -s $record ]] || fail "$preset: no compile commands in $logs"
  mapfile -t commands < <(compile_commands "$record" | grep '\.cpp$')
  grep -q '/app/main\.cpp$' < <(printf '%s\n' "${commands[@]}") || fail "$preset: main.cpp not compiled"
  for command in "${commands[@]}"; do
    command_has "$preset, ${command##* }" "$command" "${windows_compile[@]}"
  done
  exe=$work/$name-$flavour/valthorniquemar.exe
  unzip -q -o "$dist/$name-$flavour.zip" "$name-$flavour/valthorniquemar.exe" -d "$work"
  # libssp's __stack_chk_fail, linked in only when compiled code calls it.
  grep -qaF '*** stack smashing detected ***' "$exe" || fail "$exe: no stack protector's code"
  headers=$(${objdumps[$preset]} -p "$exe")
  imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | sort -u | tr '\n' ' ')
  [[ $imports =~ ^((KERNEL32|msvcrt|ADVAPI32|USER32|api-ms-win-[a-z0-9-]+)\.dll\ )+$ ]] ||
    fail "$exe imports more than Windows' own DLLs: $imports"
  characteristics=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$headers")
  for flag in ${loader_flags[$preset]}; do
    grep -qw "$flag" <<<"$characteristics" || fail "$exe lacks $flag"
  done
  echo "$name-$flavour.zip: ${#commands[@]} compiles with ${windows_compile[*]}; the protector's code;" \
    "${loader_flags[$preset]}; imports ${imports% }"
done
echo "Hardening checks passed."
