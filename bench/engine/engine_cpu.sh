#!/usr/bin/env bash
# CPU share and peak memory of the headless engine while music plays.
#   bench/engine/engine_cpu.sh [BUILD_DIR] [SECONDS]
# Runs `lumivexor --headless --input song.wav --quiet` on generated music in
# a scratch folder for SECONDS (default 30) and prints user+system CPU time
# over wall time (% of one core) and the peak resident set (VmHWM).
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
top=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$top/$build ;; esac
engine=$build/app/lumivexor
maker=$build/tools/lv-make-music
[ -x "$engine" ] && [ -x "$maker" ] || { echo "build lumivexor and lv-make-music in $build first" >&2; exit 1; }

work=$(mktemp -d /tmp/lv-bench-XXXXXX)
pid=
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cp "$top/Files/effect.sdu" "$work/"
"$maker" "$work/song.wav" "m$((seconds + 10))"
printf 'KnobR = 100\r\n' > "$work/settings.ini"

cd "$work"
XDG_RUNTIME_DIR=$work "$engine" --headless --input song.wav --quiet > engine.log 2>&1 &
pid=$!
sleep 2   # start-up is not what we measure
ticks=$(getconf CLK_TCK)
read -r u0 s0 < <(awk '{print $14, $15}' /proc/$pid/stat)
t0=$(date +%s.%N)
sleep "$seconds"
read -r u1 s1 < <(awk '{print $14, $15}' /proc/$pid/stat)
t1=$(date +%s.%N)
hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
threads=$(awk '/Threads/ {print $2}' /proc/$pid/status)
kill -TERM "$pid"
wait "$pid" || true
pid=
awk -v u=$((u1 - u0)) -v s=$((s1 - s0)) -v hz="$ticks" -v t0="$t0" -v t1="$t1" -v hwm="$hwm" -v th="$threads" \
  'BEGIN { wall = t1 - t0;
           printf "headless engine, music from a file, %.1f s\n", wall;
           printf "CPU   %.2f %% of one core (user %.2f s, system %.2f s)\n", 100 * (u + s) / hz / wall, u / hz, s / hz;
           printf "peak  %.1f MB resident (VmHWM), %d threads\n", hwm / 1024, th }'
