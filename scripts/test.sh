#!/usr/bin/env bash
# Installs what is missing, builds Quorlin with its tests and benchmarks, starts the headless
# services the tests need (Xvfb, openbox, a tray, a compositor, PulseAudio with a null sink and a
# virtual microphone, each on private sockets) and runs every test. The services are stopped on
# exit, also when something fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache reuse objects across checkouts in other folders (paths below the tree are rewritten).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"

jobs=$(nproc)
if [ -z "${QUORLIN_TEST_SERVICES:-}" ]; then
  scripts/deps.sh test
  # The test tree is built with AddressSanitizer and UndefinedBehaviorSanitizer: the first report
  # from our code fails its test (options and suppressions: cmake/SanitizerDefaults.cpp). The
  # packages compile their files in batches (a unity build): about half the compiler's work of a
  # package built file by file.
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUORLIN_BUILD_TESTS=ON -DQUORLIN_BUILD_BENCH=ON -DQUORLIN_SANITIZE=ON -DQUORLIN_UNITY_BUILD=ON >/dev/null
  # CMake 3.25's automoc can miss Q_OBJECT files that a glob picked up after the first build: its
  # step does not depend on the target's list of files (AutogenInfo.json, rewritten by the
  # configuring above only when it changed). A target whose list is newer than its last scan scans
  # again; rescanning every target on every run cost about 20 s on a busy machine.
  while IFS= read -r -d '' info; do
    # DIR/CMakeFiles/NAME_autogen.dir/AutogenInfo.json -> DIR/NAME_autogen/timestamp
    autogen=${info%/AutogenInfo.json}
    name=${autogen##*/}
    stamp="${autogen%/CMakeFiles/*}/${name%.dir}/timestamp"
    if [ "$info" -nt "$stamp" ]; then
      rm -f "$stamp"
    fi
  done < <(find build/test -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json' -print0)
  cmake --build build/test -j "$jobs"
  # A batch hides a missing include (an earlier file of the batch brought the header in), and the
  # tree built file by file then fails: each file changed since it last passed is parsed alone,
  # beside the tests (below).
  export QUORLIN_INCLUDE_CHECK_BESIDE_TESTS=1
  # The tests run with their own headless services (see with-services.sh).
  exec scripts/with-services.sh "$0"
fi
# The include check takes what the tests leave of the processors: much of their time is spent
# waiting for windows, sound and the clock. At the lowest priority it does not slow them down; a
# failure fails the run after the tests have run.
includes=""
if [ "${QUORLIN_INCLUDE_CHECK_BESIDE_TESTS:-0}" = 1 ]; then
  unset QUORLIN_INCLUDE_CHECK_BESIDE_TESTS
  includes_log=$(mktemp "${TMPDIR:-/tmp}/quorlin-include-check.XXXXXX")
  nice -n 19 python3 scripts/check-includes.py build/test -j "$jobs" >"$includes_log" 2>&1 &
  includes=$!
fi
# No OpenGL through Qt in the tests (none of our code draws with it): Qt Multimedia would otherwise
# start Mesa's software renderer for its video frames, whose worker threads and unloaded driver
# confuse LeakSanitizer at exit (a crashing tracer, allocations of an "unknown module").
export QT_XCB_GL_INTEGRATION=none

# Every case once: each test executable as few whole processes as it takes, cases shuffled (the
# seed is printed), processes in parallel; the X11 cases in groups, each group on an X server,
# window manager, tray, compositor and PulseAudio of its own. A case that fails runs once more
# alone to tell an order dependence from a fault of the case (see run-tests.py).
# A hook that no code outside the tests assigns is a connection the application lost: the run fails.
# It reads the sources while the first test processes start, and says its one line long before the
# tests' closing summary.
status=0
python3 scripts/check-hooks.py &
hooks=$!
python3 scripts/run-tests.py build/test || status=1
wait "$hooks" || status=1
if [ -n "$includes" ]; then
  includes_status=0
  wait "$includes" || includes_status=1
  cat "$includes_log"
  rm -f "$includes_log"
  if [ "$includes_status" != 0 ]; then
    echo "A file does not compile on its own (see check-includes above)." >&2
    status=1
  fi
fi
exit "$status"
