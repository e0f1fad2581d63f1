#!/usr/bin/env bash
# CPU share and peak memory of the window playing music, against the
# headless engine on the same music, the X server's share counted with the
# window's (the user pays for both).
#   bench/ui/window_cpu.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# Starts Xvfb and a private PulseAudio daemon whose default source is the
# monitor of a null sink with generated music playing into it; then, ROUNDS
# times (default 1), runs `lumivexor --headless --quiet` for SECONDS
# (default 30) and the window (`lumivexor-window`, extension panel open) for
# as long, one right after the other so that both meet the same load on the
# machine, and prints the CPU share of each (% of one core), the X server's
# share meanwhile, the window's peak resident memory and the ratio
# (window + X server) / headless of each round.
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
rounds=${3:-1}
top=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$top/$build ;; esac
[ -x "$build/app/lumivexor-window" ] && [ -x "$build/tools/lv-make-music" ] ||
  { echo "build lumivexor, lumivexor-window and lv-make-music in $build first" >&2; exit 1; }

. "$top/scripts/lib/private-session.sh"
session_begin wcpu
session_display
session_sound
session_music "$build/tools/lv-make-music" 60

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {   # NAME COMMAND...   prints "cpu% x-server-cpu% hwm-kB"
  local name=$1; shift
  local run=$work/$name
  rm -rf "$run"
  mkdir -p "$run"
  cp "$top/Files/effect.sdu" "$run/"
  ln -s "$top/Files" "$run/Files"
  printf '\xEF\xBB\xBF\r\nLanguage = English\r\nWindowHeight = 420\r\nKnobR = 60\r\n' > "$run/settings.ini"
  (cd "$run" && exec "$@" > "$run/out.log" 2>&1) &
  local pid=$!
  sleep 6   # start-up (the window's splash) is not what we measure
  local t0 t1 c0 c1 x0 x1
  c0=$(ticks "$pid")
  x0=$(ticks "$session_xvfb")
  t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(ticks "$pid")
  x1=$(ticks "$session_xvfb")
  t1=$(date +%s.%N)
  local hwm
  hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" -v hwm="$hwm" \
    'BEGIN { printf "%.2f %.2f %d\n", 100 * c / hz / (t1 - t0), 100 * x / hz / (t1 - t0), hwm }'
}

echo "music through a PulseAudio null sink, $seconds s each, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-)"
for round in $(seq "$rounds"); do
  read -r hcpu hx hhwm < <(measure headless "$build/app/lumivexor" --headless --quiet)
  read -r wcpu wx whwm < <(measure window "$build/app/lumivexor-window")
  awk -v r="$round" -v h="$hcpu" -v hx="$hx" -v w="$wcpu" -v x="$wx" -v hh="$hhwm" -v wh="$whwm" 'BEGIN {
    printf "round %d\n", r;
    printf "  headless engine   %5.2f %% of one core, peak %.1f MB (X server meanwhile %.2f %%)\n", h, hh / 1024, hx;
    printf "  window            %5.2f %% of one core, peak %.1f MB\n", w, wh / 1024;
    printf "  X server          %5.2f %% of one core while the window runs\n", x;
    if (h > 0) printf "  ratio window / headless: %.2f; with the X server: %.2f\n", w / h, (w + x) / h }'
done
