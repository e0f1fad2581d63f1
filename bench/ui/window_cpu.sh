#!/usr/bin/env bash
# CPU share and peak memory of the window playing music, against the
# headless engine on the same music.
#   bench/ui/window_cpu.sh [BUILD_DIR] [SECONDS]
# Starts Xvfb and a private PulseAudio daemon whose default source is the
# monitor of a null sink with generated music playing into it; runs
# `lumivexor --headless --quiet` for SECONDS (default 30), then the window
# (`lumivexor-window`, extension panel open) for as long, and prints the CPU
# share of each (% of one core), the window's peak resident memory and the
# ratio window / headless.
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
top=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$top/$build ;; esac
[ -x "$build/app/lumivexor-window" ] && [ -x "$build/tools/lv-make-music" ] ||
  { echo "build lumivexor, lumivexor-window and lv-make-music in $build first" >&2; exit 1; }

. "$top/scripts/lib/private-session.sh"
session_begin wcpu
session_display
session_sound
session_music "$build/tools/lv-make-music" 60

measure() {   # NAME COMMAND...   prints "cpu% hwm-kB"
  local name=$1; shift
  local run=$work/$name
  mkdir -p "$run"
  cp "$top/Files/effect.sdu" "$run/"
  ln -s "$top/Files" "$run/Files"
  printf '\xEF\xBB\xBF\r\nWindowHeight = 420\r\nKnobR = 60\r\n' > "$run/settings.ini"
  (cd "$run" && exec "$@" > "$run/out.log" 2>&1) &
  local pid=$!
  sleep 6   # start-up (the window's splash) is not what we measure
  local t0 t1 c0 c1
  c0=$(awk '{print $14 + $15}' /proc/$pid/stat)
  t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(awk '{print $14 + $15}' /proc/$pid/stat)
  t1=$(date +%s.%N)
  local hwm
  hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" -v hwm="$hwm" \
    'BEGIN { printf "%.2f %d\n", 100 * c / hz / (t1 - t0), hwm }'
}

read -r hcpu hhwm < <(measure headless "$build/app/lumivexor" --headless --quiet)
read -r wcpu whwm < <(measure window "$build/app/lumivexor-window")
awk -v h="$hcpu" -v w="$wcpu" -v hh="$hhwm" -v wh="$whwm" -v s="$seconds" 'BEGIN {
  printf "music through a PulseAudio null sink, %d s each\n", s;
  printf "headless engine   %5.2f %% of one core, peak %.1f MB\n", h, hh / 1024;
  printf "window            %5.2f %% of one core, peak %.1f MB\n", w, wh / 1024;
  if (h > 0) printf "ratio window / headless: %.2f\n", w / h }'
