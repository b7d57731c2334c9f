#!/usr/bin/env bash
# The test command's own check, which ./run-tests runs first in every run,
# whatever suites it is given: copies of it, in throwaway folders, run on
# fake suites and must give the right verdict.
#
#   tests/run-tests-check.sh [RUN_TESTS]     (default: this tree's run-tests)
#
# A copy is told RUN_TESTS_FAKES, a file that it sources after its table:
# there every suite of the table passes at once and needs only bash, but
# native, which fails after 50 lines of log, and lint and the release
# checks, which lack a tool that no machine has; on demand (FAKE_ROWS) a row
# that no phase takes, and (FAKE_OWN_CHECK) a check of the copy's own. The
# copies run as a user who is not root (nobody, when this runs as root,
# which would install the tool), once in a git checkout (when git is here)
# and once in a folder that is none, as a source tarball is. Then:
#   - a failed suite: the status is not 0, the table says FAILED, and the
#     last 40 lines of its log are printed;
#   - a row whose phase is neither parallel nor quiet: the run stops before
#     any suite; a suite that no phase starts (a parallel one that uses the
#     build of a quiet one): the table says NOT RUN and the run fails;
#   - the runner's own check: it runs before any suite, and one that fails
#     stops the run;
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
# The table's suites, faked; nothing is needed but bash. A fake leaves
# the mark of its build done, as a build does, for the suites that use it.
all_need=([commands]="" [packages]="" [package_checks]="")
commands=([present]=bash [absent]=valthorniquemar-no-such-tool)
packages=([present]=bash [absent]=valthorniquemar-no-such-package)
package_checks=()
for suite in "${suites[@]}"; do
  tools[$suite]=present
  runs[$suite]="echo 'the fake $suite suite passed'; touch \"\$logs/$suite.built\""
done
tools[lint]=absent
tools[release-checks]=absent
runs[native]="seq -f 'the fake native suite, line %g of 50' 50; false"
case ${FAKE_ROWS:-} in
  misspelt) suite stray paralel present - true "a suite whose phase is misspelt" ;;
  # The quiet phase starts once the parallel one is done.
  unscheduled) suite early parallel present startup true "a parallel suite that uses a quiet one's build" ;;
esac
case ${FAKE_OWN_CHECK:-} in
  passes) own_check=(echo 'the fake own check passed') ;;
  fails) own_check=(false) ;;
esac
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
# The output holds a line that matches the extended regular expression, or
# holds none.
says() { grep -Eq -- "$1" "$scratch/out" || fail "$described does not say: $1"; }
says_not() { ! grep -Eq -- "$1" "$scratch/out" || fail "$described says: $1"; }
passes() { ((status == 0)) || fail "$described fails (status $status)"; }
fails() { ((status != 0)) || fail "$described passes"; }

start=$EPOCHREALTIME
copy tarball false

run tarball -- native format
fails
says '^native +[0-9]+:[0-9]{2}  FAILED$'
says '^format +[0-9]+:[0-9]{2}  passed$'
says '^---- native FAILED; the end of its log, build/logs/native.log:$'
sed -n '\|^---- native FAILED; the end of its log, build/logs/native.log:$|,$p' "$scratch/out" |
  sed -n '2,41p' > "$scratch/tail"
seq -f 'the fake native suite, line %g of 50' 11 50 | cmp -s - "$scratch/tail" ||
  fail "$described does not print lines 11 to 50 of the 50 of the failed suite's log below its header"

run tarball FAKE_ROWS=misspelt -- format stray
fails
says "^run-tests: the suite stray's phase is 'paralel', neither parallel nor quiet$"
says_not 'started'
run tarball FAKE_ROWS=unscheduled -- early
fails
says '^early +-  NOT RUN: no phase started it '
says '^startup +[0-9]+:[0-9]{2}  passed$'
says '^FAILED: early$'

run tarball FAKE_OWN_CHECK=passes -- format
passes
says '^the fake own check passed$'
says '^All suites passed\.$'
run tarball FAKE_OWN_CHECK=fails -- format
fails
says '^run-tests: its own check failed \(false\); no suite run$'
says_not 'started'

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

checked="a failed suite, a row no phase takes, the own check, a skip with and without CI, a source tarball's skips"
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
