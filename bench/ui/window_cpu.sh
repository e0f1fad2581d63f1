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

work=$(mktemp -d /tmp/lv-wcpu-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
mkdir -p "$work/pulse" "$work/runtime"
chmod 700 "$work/runtime"
cat > "$work/pulse/lv.pa" << PA
load-module module-null-sink sink_name=lvsink rate=44100 channels=2 sink_properties=device.description=LvSink
load-module module-remap-source master=lvsink.monitor source_name=lvsrc source_properties=device.description=LvSource
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
set-default-sink lvsink
set-default-source lvsrc
PA
export DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime PULSE_SERVER=unix:$work/pulse/native
pulseaudio -n -F "$work/pulse/lv.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --log-target=file:"$work/pulse/log" &
pids+=($!)
for _ in $(seq 50); do pactl info > /dev/null 2>&1 && break; sleep 0.1; done
"$build/tools/lv-make-music" "$work/song.wav" m60 > /dev/null
(while :; do paplay "$work/song.wav" 2> /dev/null || sleep 0.2; done) &
pids+=($!)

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
