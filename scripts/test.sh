#!/usr/bin/env bash
# Installs what is missing, builds Quorlin with its tests and benchmarks, starts the headless
# services the tests need (Xvfb, openbox, a tray, a compositor, PulseAudio with a null sink and a
# virtual microphone, each on private sockets) and runs every test. The services are stopped on
# exit, also when something fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache reuse objects across checkouts in other folders (paths below the tree are rewritten).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
root=$(pwd)

scripts/deps.sh test

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUORLIN_BUILD_TESTS=ON -DQUORLIN_BUILD_BENCH=ON >/dev/null
# CMake 3.25's automoc can miss Q_OBJECT files that a glob picked up after the first build; making
# it rescan costs little (unchanged moc output is not rewritten).
find build/test -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build/test -j "$jobs"

runtime=$(mktemp -d /tmp/quorlin-test-services.XXXXXX)
chmod 700 "$runtime"
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$runtime"
  exit "$status"
}
trap cleanup EXIT INT TERM

start() {  # start NAME command...: runs a service in the background, its output in the run folder
  local name=$1
  shift
  "$@" >"$runtime/$name.log" 2>&1 &
  pids+=($!)
}

# X server on a free display number, no TCP.
exec 3>"$runtime/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension RANDR >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
  [ -s "$runtime/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$runtime/display")"
unset WAYLAND_DISPLAY
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

start openbox openbox --sm-disable
start xcompmgr xcompmgr -n
start trayer trayer --edge top --align right --widthtype request --height 24

# PulseAudio with a system-audio sink and a virtual microphone, on a private runtime folder.
export XDG_RUNTIME_DIR="$runtime/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  -L module-native-protocol-unix \
  -L "module-null-sink sink_name=sysaudio" \
  -L "module-null-sink sink_name=micfeed" \
  -L "module-remap-source master=micfeed.monitor source_name=mic"
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl set-default-sink sysaudio >/dev/null 2>&1 || true
pactl set-default-source mic >/dev/null 2>&1 || true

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
