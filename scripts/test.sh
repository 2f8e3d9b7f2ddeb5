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
  # from our code fails its test (options and suppressions: cmake/SanitizerDefaults.cpp).
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUORLIN_BUILD_TESTS=ON -DQUORLIN_BUILD_BENCH=ON -DQUORLIN_SANITIZE=ON >/dev/null
  # CMake 3.25's automoc can miss Q_OBJECT files that a glob picked up after the first build; making
  # it rescan costs little (unchanged moc output is not rewritten).
  find build/test -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build build/test -j "$jobs"
  # The tests run with their own headless services (see with-services.sh).
  exec scripts/with-services.sh "$0"
fi
runtime="$QUORLIN_TEST_SERVICES"
# No OpenGL through Qt in the tests (none of our code draws with it): Qt Multimedia would otherwise
# start Mesa's software renderer for its video frames, whose worker threads and unloaded driver
# confuse LeakSanitizer at exit (a crashing tracer, allocations of an "unknown module").
export QT_XCB_GL_INTEGRATION=none

# Tests that use the shared X server for input and stacking run one at a time; the rest in parallel.
cd build/test
status=0
# Each case alone, in parallel. The leak check at exit scans every global of the process, a
# good part of a small case's time; it runs in the whole-binary runs below, which hold every case.
ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -E 'X11' | tee "$runtime/parallel.log" || status=1
ctest --output-on-failure -j 1 -R 'X11' --no-tests=ignore | tee "$runtime/serial.log" || status=1

# Each test executable once more as a single process running all its cases one after another, so
# that state one case leaves behind for the next shows up (the X11 cases again one at a time).
whole() {  # whole BINARY FILTER: one line "whole-process: PASS|FAIL NAME", output kept on failure
  local bin=$1 filter=$2 name log
  name="$(basename "$bin") ($filter)"
  log="$runtime/whole.$BASHPID.log"
  if (cd "$(dirname "$bin")" && "$bin" --gtest_filter="$filter" >"$log" 2>&1); then
    echo "whole-process: PASS $name"
  else
    echo "whole-process: FAIL $name"
    # Each failure with what led up to it, then the end of the run.
    grep -n -B 15 -A 10 -E 'Failure$|^[[:alnum:]_]+Sanitizer|^==[0-9]+==ERROR' "$log" | head -n 400 || true
    tail -n 60 "$log"
  fi
}
export -f whole
export runtime
binaries=$(find . -type f -perm -u+x -name '*Tests' | sort)
printf '%s\n' $binaries | xargs -P "$jobs" -I{} bash -c 'whole "$(realpath {})" "-*X11*"' | tee "$runtime/whole.log" || true
for bin in $binaries; do
  whole "$(realpath "$bin")" "*X11*"
done | tee -a "$runtime/whole.log" || true
if grep -q '^whole-process: FAIL' "$runtime/whole.log"; then status=1; fi

# One closing line over all runs (a whole-process run counts as one test).
awk '/tests passed, [0-9]+ tests? failed out of/ { total += $NF; failed += $4 }
     /^whole-process: PASS/ { total += 1 }
     /^whole-process: FAIL/ { total += 1; failed += 1 }
     END { printf "Summary: %d passed, %d failed\n", total - failed, failed }' \
  "$runtime/parallel.log" "$runtime/serial.log" "$runtime/whole.log"
exit "$status"
