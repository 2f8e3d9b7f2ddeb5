#!/usr/bin/env bash
# Runs a command with the headless services the tests need, each on private sockets: an X server
# on a free display number, openbox, a tray, a compositor, and PulseAudio with a system-audio null
# sink and a virtual microphone. The services are stopped when the command ends, also when
# something fails. Several runs can go on side by side.
#   scripts/with-services.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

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

# The Debian interpreter the scripts and tests call as python3: a version manager's shim in front
# of it (pyenv's is a shell script) costs seconds on each call on a busy machine, and the services
# of every group of end-to-end tests call it. The commands below find it first on the PATH.
mkdir "$runtime/bin"
for candidate in /usr/bin/python3 "$(command -v python3 || true)"; do
  if [ -x "$candidate" ]; then
    ln -s "$candidate" "$runtime/bin/python3"
    break
  fi
done
export PATH="$runtime/bin:$PATH"

# PulseAudio with a system-audio sink and a virtual microphone, on a private runtime folder. It
# needs no X server: it starts while the X server comes up, and is waited for after.
export XDG_RUNTIME_DIR="$runtime/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  -L module-native-protocol-unix \
  -L "module-null-sink sink_name=sysaudio" \
  -L "module-null-sink sink_name=micfeed" \
  -L "module-remap-source master=micfeed.monitor source_name=mic"

# X server on a free display number, no TCP. It writes the number once it accepts connections.
exec 3>"$runtime/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension RANDR >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 600); do
  [ -s "$runtime/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$runtime/display")"
unset WAYLAND_DISPLAY
for _ in $(seq 600); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

start openbox openbox --sm-disable
start xcompmgr xcompmgr -n
start trayer trayer --edge top --align right --widthtype request --height 24

# The command starts once the window manager, the compositor and the tray have taken their
# selections: a program started earlier meets a desktop without them (no tray for its icon, no
# compositing for its see-through windows) and the first test of a run on a busy machine fails.
python3 - WM_S0 _NET_WM_CM_S0 _NET_SYSTEM_TRAY_S0 <<'PYTHON' || true
import ctypes, ctypes.util, sys, time
x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("with-services: the X server cannot be reached")
waiting = {name: x11.XInternAtom(display, name.encode(), 0) for name in sys.argv[1:]}
deadline = time.monotonic() + 30
while waiting and time.monotonic() < deadline:
    waiting = {name: atom for name, atom in waiting.items() if not x11.XGetSelectionOwner(display, atom)}
    if waiting:
        time.sleep(0.05)
if waiting:
    print("with-services: no owner after 30 s for " + " ".join(waiting), file=sys.stderr)
PYTHON

# PulseAudio answers once its modules are loaded.
for _ in $(seq 600); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
pactl set-default-sink sysaudio >/dev/null 2>&1 || true
pactl set-default-source mic >/dev/null 2>&1 || true

# No session bus on this desktop, said plainly: an address where nothing answers, so that a program
# asking for the bus (Qt does at start, the file manager and appearance adapters later) is told at
# once. With no address at all libdbus tries to autolaunch a bus instead: it forks the asking
# program (hundreds of megabytes of mappings in a sanitized build), finds no dbus-launch, and loses
# a buffer on the way. That one lost buffer made the leak check at every exit of a sanitized
# program load the debugging information of all its libraries to match it to its suppression:
# about a second and a CPU-second more for each launch of the application in the tests.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-session-bus"

export QUORLIN_TEST_SERVICES="$runtime"
status=0
"$@" || status=$?
exit "$status"
