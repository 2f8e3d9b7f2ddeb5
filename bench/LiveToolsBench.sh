#!/usr/bin/env bash
# CPU of the live tools while the pointer moves, next to peer tools drawing the same path, and
# the application's idle cost in the tray.
#
#   scripts/with-services.sh bench/LiveToolsBench.sh [app] [seconds] [baseline]
#
# `app` is by default the Release build that scripts/run.sh makes (build/release/bin/quorlin), the
# build a teacher runs; the test tree's build (build/test/bin/quorlin) carries the sanitizers and
# costs several times more, and is taken only when no Release build is there. Each build runs with
# a settings folder of its own, so the figures are those of the default settings (a loupe of radius
# 140 at 2.5x, the halo on) and the user's own settings are neither read nor changed.
#
# The pointer is moved by XTest (xdotool) at 100 Hz along a circle for `seconds` (10) in each
# mode: no mode (the halo is on by default), the spotlight, the magnifier, and drawing with 200
# strokes already on the page (the pointer held down: one long stroke). CPU is read from /proc for
# the application and for the X server, as a share of one core. The capture panel that opens at
# launch is dismissed first (a click on the desktop): the figures are those of the application in
# the tray. A `baseline` build (another binary) runs the same sequence in the same run. Peers, where
# installed: gromit-mpx drawing the same path over 200 strokes of its own, xzoom magnifying; and
# the X server's own cost of the moves with no client drawing anything (the floor). Then idle:
# resident memory after 60 s in the tray and the CPU of the 60 s after (application + X server;
# the tray's mascot blinks and glances now and then, so a short window reads mostly one tick or
# none: at 60 s one tick is under 0.02 %), read by clock ticks and by the scheduler's nanoseconds.
#
# LIVE_TOOLS_RUNS=n (1 by default) measures each moving part n times in a row and reports the
# median of the totals with every run's figures: the figures vary by a point or more from run to
# run on a quiet machine.
#
# LIVE_TOOLS_ONLY (a list of: halo spotlight magnifier drawing peers idle; all by default) runs
# only those parts, e.g. LIVE_TOOLS_ONLY="magnifier drawing peers".
#
# LIVE_TOOLS_PROFILE=<folder> also samples the measured process and the X server with perf (call
# graphs, by CPU clock, so it works where no hardware counters are offered) during each measured
# part, and counts their system calls with strace in a second pass of the same moves: one
# <label>.app.perf, <label>.x.perf and <label>.app.strace per part, the label made of the report's
# words. The figures of the profiled pass are those of the first pass; the second one costs more.
set -euo pipefail
default_app=build/release/bin/quorlin
[ -x "$default_app" ] || default_app=build/test/bin/quorlin
app=${1:-$default_app}
seconds=${2:-10}
baseline=${3:-}
[ -n "${DISPLAY:-}" ] || { echo "run under scripts/with-services.sh" >&2; exit 2; }
ticks=$(getconf CLK_TCK)
only=" ${LIVE_TOOLS_ONLY:-halo spotlight magnifier drawing peers idle} "
runs=${LIVE_TOOLS_RUNS:-1}
wanted() { [[ "$only" == *" $1 "* ]]; }

# The X server: the Xvfb child of the nearest ancestor that started one.
xserver=""
pid=$$
while [ -z "$xserver" ] && [ "$pid" -gt 1 ]; do
  pid=$(awk '{print $4}' "/proc/$pid/stat")
  xserver=$(pgrep -P "$pid" -x Xvfb | head -n1 || true)
done
[ -n "$xserver" ] || { echo "no Xvfb found among the ancestors' children" >&2; exit 2; }

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Nanoseconds on a processor of every thread the process has now (the kernel's scheduler
# accounting, finer than the clock ticks of `cpu`: at rest one tick is much of the figure). A
# thread that ends in between takes its time with it, so this reads only a process at rest.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
rss_mib() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# xdotool commands for one lap of `steps` relative moves around a circle of 150 px, with `pause`
# seconds between moves.
circle() {
  local steps=$1 pause=$2
  awk -v n="$steps" -v pause="$pause" 'BEGIN {
    px = 150; py = 0
    for (i = 1; i <= n; i++) {
      a = 2 * 3.14159265 * i / 100
      x = int(150 * cos(a) + 0.5); y = int(150 * sin(a) + 0.5)
      printf "mousemove_relative -- %d %d ", x - px, y - py
      if (pause > 0) printf "sleep %s ", pause
      px = x; py = y
    }
  }'
}

profile=${LIVE_TOOLS_PROFILE:-}
if [ -n "$profile" ]; then
  mkdir -p "$profile"
  command -v perf >/dev/null || { echo "LIVE_TOOLS_PROFILE needs perf" >&2; exit 2; }
fi

# Moves the pointer at 100 Hz for the measured time; prints "app% X%" for the given process.
# With LIVE_TOOLS_PROFILE and a label (third argument), the same moves are sampled and traced.
measure() {
  local target=$1 holdButton=${2:-no} label=${3:-}
  if [ -n "$profile" ] && [ -n "$label" ]; then
    local name
    name=$(printf '%s' "$label" | tr -c 'A-Za-z0-9' '-')
    local result pa px
    perf record -q -e cpu-clock -g -p "$target" -o "$profile/$name.app.perf" >/dev/null 2>&1 &
    pa=$!
    perf record -q -e cpu-clock -g -p "$xserver" -o "$profile/$name.x.perf" >/dev/null 2>&1 &
    px=$!
    sleep 1
    result=$(measure_once "$target" "$holdButton")
    kill -INT "$pa" "$px" 2>/dev/null || true
    wait "$pa" "$px" 2>/dev/null || true
    if command -v strace >/dev/null; then
      strace -c -f -p "$target" -o "$profile/$name.app.strace" >/dev/null 2>&1 &
      pa=$!
      sleep 1
      measure_once "$target" "$holdButton" >/dev/null
      kill -INT "$pa" 2>/dev/null || true
      wait "$pa" 2>/dev/null || true
    fi
    printf '%s' "$result"
    return
  fi
  [ "$runs" -gt 1 ] || { measure_once "$target" "$holdButton"; return; }
  local i all=()
  for i in $(seq "$runs"); do all+=("$(measure_once "$target" "$holdButton")"); done
  # The run whose total (app + X server) is the median, then every run's figures.
  printf '%s\n' "${all[@]}" | awk -v n="$runs" '
    { line[NR] = $0; total[NR] = $1 + $4 }
    END {
      for (i = 1; i <= n; i++) order[i] = i
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
        if (total[order[j]] < total[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
      m = order[int((n + 1) / 2)]
      printf "%s  median of %d, totals:", line[m], n
      for (i = 1; i <= n; i++) printf " %.1f", total[i]
    }'
}

measure_once() {
  local target=$1 holdButton=${2:-no}
  local steps=$((seconds * 100))
  local path
  path=$(circle "$steps" 0.01)
  [ "$holdButton" = yes ] && xdotool mousedown 1
  local a0 x0 t0 a1 x1 t1
  a0=$(cpu "$target"); x0=$(cpu "$xserver"); t0=$(date +%s.%N)
  # shellcheck disable=SC2086
  xdotool $path
  a1=$(cpu "$target"); x1=$(cpu "$xserver"); t1=$(date +%s.%N)
  [ "$holdButton" = yes ] && xdotool mouseup 1
  awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    'BEGIN { s = t1 - t0; printf "%5.1f %% + %5.1f %%  (%.1f s)", 100 * a / hz / s, 100 * x / hz / s, s }'
}

# 200 short strokes, drawn fast.
strokes() {
  local i
  for i in $(seq 200); do
    xdotool mousemove $((200 + (i % 20) * 70)) $((150 + (i / 20) * 70)) mousedown 1 \
      $(circle 8 0) mouseup 1
  done
}

report() { printf '%-34s %s\n' "$1" "$2"; }

centre() { xdotool mousemove 960 540; }

echo "$app; X server pid $xserver; ${seconds} s per mode at 100 Hz"
report "what" "app + X server"

# The capture panel of the application with this pid, while it shows (its window id).
panel() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" --name '^Quorlin$' 2>/dev/null); do
    [ "$(xwininfo -id "$w" 2>/dev/null | awk '/Height:/ {print $2}')" -gt 100 ] 2>/dev/null && { echo "$w"; return 0; }
  done
  return 1
}

# Launches an application build and dismisses its panel; sets apppid. On a busy machine the panel
# may come later than a few seconds, and a click within its first second does not dismiss it: the
# panel is waited for (30 s at most) and clicked away until it is gone, so that the figures are
# those of the application in the tray, not of an open panel.
launch() {
  config=$(mktemp -d /tmp/live-tools-bench-config.XXXXXX)
  XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb "$1" >/tmp/live-tools-bench-app.log 2>&1 &
  apppid=$!
  trap 'kill $apppid 2>/dev/null || true; rm -rf "$config"' EXIT
  local i
  for i in $(seq 300); do panel "$apppid" >/dev/null && break; sleep 0.1; done
  for i in $(seq 15); do
    sleep 2
    panel "$apppid" >/dev/null || break
    xdotool mousemove 300 800 click 1
  done
  panel "$apppid" >/dev/null && echo "the capture panel stays open: the figures include it" >&2
  sleep 1
}

quit() {
  kill "$apppid"
  wait "$apppid" 2>/dev/null || true
  rm -rf "$config"
  trap - EXIT
}

# Every mode of one application build.
modes() {
  local label=$1
  launch "$2"
  centre
  wanted halo && report "$label, no mode (halo)" "$(measure "$apppid" no "$label halo")"
  if wanted spotlight; then
    xdotool key ctrl+shift+s; sleep 1; centre
    report "$label, spotlight" "$(measure "$apppid" no "$label spotlight")"
    xdotool key ctrl+shift+s; sleep 1
  fi
  if wanted magnifier; then
    xdotool key ctrl+shift+z; sleep 2; centre
    report "$label, magnifier (moving)" "$(measure "$apppid" no "$label magnifier")"
    local a0 x0 a1 x1
    a0=$(cpu "$apppid"); x0=$(cpu "$xserver"); sleep "$seconds"; a1=$(cpu "$apppid"); x1=$(cpu "$xserver")
    report "$label, magnifier (still)" "$(awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v s="$seconds" -v hz="$ticks" \
      'BEGIN { printf "%5.1f %% + %5.1f %%", 100 * a / hz / s, 100 * x / hz / s }')"
    xdotool key ctrl+shift+z; sleep 1
  fi
  if wanted drawing; then
    xdotool key ctrl+shift+d; sleep 2
    strokes
    centre
    report "$label, drawing over 200 strokes" "$(measure "$apppid" yes "$label drawing")"
    xdotool key Escape; sleep 1
  fi
  quit
}

# Resident memory after 60 s in the tray, then the CPU of the next 60 s.
idle() {
  local label=$1
  launch "$2"
  sleep 60
  local a0 a1 x0 x1
  report "$label idle: resident memory" "$(rss_mib "$apppid") MiB"
  local an0 an1 xn0 xn1
  a0=$(cpu "$apppid"); x0=$(cpu "$xserver"); an0=$(cpu_ns "$apppid"); xn0=$(cpu_ns "$xserver")
  sleep 60
  a1=$(cpu "$apppid"); x1=$(cpu "$xserver"); an1=$(cpu_ns "$apppid"); xn1=$(cpu_ns "$xserver")
  report "$label idle: CPU" "$(awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v hz="$ticks" \
    'BEGIN { printf "%.3f %% + %.3f %%", 100 * a / hz / 60, 100 * x / hz / 60 }')"
  report "$label idle: CPU (scheduler)" "$(awk -v a=$((an1 - an0)) -v x=$((xn1 - xn0)) \
    'BEGIN { printf "%.3f %% + %.3f %%", 100 * a / 60e9, 100 * x / 60e9 }')"
  quit
}

# The X server's cost of the moves alone, measured against a process that sleeps.
sleep 600 &
sleeper=$!
centre
report "floor: the moves alone (X server)" "$(measure "$sleeper")"
kill "$sleeper"

modes Quorlin "$app"
[ -z "$baseline" ] || modes Baseline "$baseline"

# Peers.
if wanted peers && command -v gromit-mpx >/dev/null; then
  gromit-mpx >/dev/null 2>&1 &
  peer=$!
  sleep 3
  gromit-mpx --toggle >/dev/null 2>&1 || true
  sleep 1
  centre
  report "gromit-mpx, no drawing" "$(measure "$peer" no "gromit-mpx listening")"
  strokes
  centre
  report "gromit-mpx, drawing over 200" "$(measure "$peer" yes "gromit-mpx drawing")"
  gromit-mpx --quit >/dev/null 2>&1 || kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
fi
if wanted peers && command -v xzoom >/dev/null; then
  xzoom -mag 2 -source 140x140 >/dev/null 2>&1 &
  peer=$!
  sleep 2
  centre
  report "xzoom (moving)" "$(measure "$peer")"
  kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
fi

# Idle in the tray.
if wanted idle; then
  idle Quorlin "$app"
  [ -z "$baseline" ] || idle Baseline "$baseline"
fi
if wanted idle && command -v gromit-mpx >/dev/null; then
  gromit-mpx >/dev/null 2>&1 &
  peer=$!
  sleep 10
  report "gromit-mpx idle: resident memory" "$(rss_mib "$peer") MiB"
  gromit-mpx --quit >/dev/null 2>&1 || kill "$peer" 2>/dev/null || true
fi
