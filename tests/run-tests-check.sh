#!/usr/bin/env bash
# The test command's own check, which ./run-tests runs first in every run,
# whatever suites it is given: copies of it, in throwaway folders, run on
# fake suites and must give the right verdict.
#
#   tests/run-tests-check.sh [RUN_TESTS]     (default: this tree's run-tests)
#
# A copy is told RUN_TESTS_FAKES, a file that it sources after its tables:
# there every suite named below passes at once and needs only bash, but
# native, which fails after 50 lines of log, and lint and the release
# checks, which lack a tool that no machine has. The copies run as a user
# who is not root (nobody, when this runs as root, which would install the
# tool), once in a git checkout (when git is here) and once in a folder
# that is none, as a source tarball is. Then:
#   - a failed suite: the status is not 0, the table says FAILED, and the end
#     of its log is printed;
#   - a skipped suite: the run passes, and fails with CI=true;
#   - a source tarball: with CI=true, the release checks' skip alone passes,
#     and one skip more fails;
#   - a git checkout: with CI=true, the release checks skipped for a tool
#     they lack fail.
# A copy that says otherwise fails this check, and with it the run: so a
# runner that reports every suite as passed, whatever it reports, stops.
set -euo pipefail
runner=$(realpath -- "${1:-$(dirname "$0")/../run-tests}")
scratch=$(realpath -- "$(mktemp -d)")
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"

fail() {
  echo "run-tests-check: $*" >&2
  [[ -s $scratch/out ]] && sed 's/^/    /' "$scratch/out" >&2
  exit 1
}

cat > "$scratch/fakes.sh" << 'EOF'
# shellcheck shell=bash
# The suites the check names, faked; nothing is needed but bash.
all_need=([commands]="" [packages]="" [package_checks]="")
commands=([present]=bash [absent]=valthorniquemar-no-such-tool)
packages=([present]=bash [absent]=valthorniquemar-no-such-package)
package_checks=()
for suite in native format lint release release-checks; do tools[$suite]=present; done
tools[lint]=absent
tools[release-checks]=absent
run_native() { seq -f 'the fake native suite, line %g of 50' 50; return 1; }
run_format() { echo 'the fake format suite passed'; }
run_release() { echo 'the fake release suite passed'; }
EOF
chmod 0644 "$scratch/fakes.sh"

# A copy of the runner in the folder NAME, a git checkout if CHECKOUT is
# true, owned by the user it runs as.
#   copy NAME CHECKOUT
copy() {
  mkdir "$scratch/$1"
  cp -- "$runner" "$scratch/$1/run-tests"
  if $2; then git -C "$scratch/$1" init -q; fi
  if ((EUID == 0)); then chown -R nobody:"$(id -g nobody)" "$scratch/$1"; fi
}
# The copy in NAME run on the suites given, CI unset but as SETTINGS say,
# its output in out, its status in status.
#   run NAME [VARIABLE=VALUE…] -- SUITE…
run() {
  local folder=$scratch/$1 settings=() as_user=()
  shift
  while [[ $1 != -- ]]; do settings+=("$1"); shift; done
  shift
  if ((EUID == 0)); then as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups); fi
  status=0
  "${as_user[@]}" env -u CI RUN_TESTS_FAKES="$scratch/fakes.sh" GIT_CEILING_DIRECTORIES="$scratch" \
    HOME="$folder" "${settings[@]}" "$folder/run-tests" "$@" > "$scratch/out" 2>&1 < /dev/null || status=$?
  described="run-tests $* (${settings[*]:-CI unset}, in a $( [[ -d $folder/.git ]] && echo git checkout ||
    echo source tarball))"
}
# The output holds a line that matches the extended regular expression.
says() { grep -Eq -- "$1" "$scratch/out" || fail "$described does not say: $1"; }
passes() { ((status == 0)) || fail "$described fails (status $status)"; }
fails() { ((status != 0)) || fail "$described passes"; }

start=$EPOCHREALTIME
copy tarball false

run tarball -- native format
fails
says '^native +[0-9]+:[0-9]{2}  FAILED$'
says '^format +[0-9]+:[0-9]{2}  passed$'
says '^---- native FAILED; the end of its log, build/logs/native.log:$'
says '^the fake native suite, line 50 of 50$'

run tarball -- format lint
passes
says '^lint +-  SKIPPED: lacks valthorniquemar-no-such-tool '
says '^All suites that ran passed\.$'
run tarball CI=true -- format lint
fails
says '^CI runs every suite; failing\.$'

run tarball CI=true -- format release-checks
passes
says '^release-checks +-  SKIPPED: needs a git checkout'
run tarball CI=true -- lint release-checks
fails
says '^CI runs every suite; failing\.$'

checked="a failed suite, a skip with and without CI, a source tarball's skips"
if command -v git > /dev/null; then
  copy checkout true
  run checkout CI=true -- release-checks
  fails
  says '^release-checks +-  SKIPPED: '
  says '^CI runs every suite; failing\.$'
  checked+=", a git checkout's"
fi
printf 'run-tests: its own check passed (%s) in %.1f s\n' "$checked" \
  "$(( (${EPOCHREALTIME/./} - ${start/./}) / 1000 ))e-3"
