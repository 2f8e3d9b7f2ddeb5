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
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUORLIN_BUILD_TESTS=ON -DQUORLIN_BUILD_BENCH=ON >/dev/null
  # CMake 3.25's automoc can miss Q_OBJECT files that a glob picked up after the first build; making
  # it rescan costs little (unchanged moc output is not rewritten).
  find build/test -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build build/test -j "$jobs"
  # The tests run with their own headless services (see with-services.sh).
  exec scripts/with-services.sh "$0"
fi
runtime="$QUORLIN_TEST_SERVICES"

# Tests that use the shared X server for input and stacking run one at a time; the rest in parallel.
cd build/test
status=0
ctest --output-on-failure -j "$jobs" -E 'X11' | tee "$runtime/parallel.log" || status=1
ctest --output-on-failure -j 1 -R 'X11' --no-tests=ignore | tee "$runtime/serial.log" || status=1
# One closing line over both runs.
awk '/tests passed, [0-9]+ tests? failed out of/ { total += $NF; failed += $4 }
     END { printf "Summary: %d passed, %d failed\n", total - failed, failed }' \
  "$runtime/parallel.log" "$runtime/serial.log"
exit "$status"
