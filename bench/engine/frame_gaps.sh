#!/usr/bin/env bash
# Gaps in the serial frames while the window is used, on a quiet machine.
#   bench/engine/frame_gaps.sh [BUILD_DIR]
# On Xvfb with openbox and a pseudo-terminal as the light device: the time
# from the window's launch to its first frame, then About, the connection
# dialog, the network dialog, a skin and a language, each twice, with the
# longest gap between frames and the 99th percentile of the frame intervals
# during each; the time the window's close and the headless engine's
# SIGTERM take to exit. Goal: longest gap <= 40 ms for every action, first
# frame <= 0.3 s after the launch, every exit <= 0.5 s.
# Needs lumivexor, lumivexor-window and lv-x-close built in BUILD_DIR, and
# Xvfb, xdotool and openbox (scripts/test installs them).
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$top/$build ;; esac
for f in app/lumivexor app/lumivexor-window tests/e2e/lv-x-close; do
  [ -x "$build/$f" ] || { echo "build $(basename "$f") in $build first" >&2; exit 1; }
done
grep -m1 'model name' /proc/cpuinfo
exec /usr/bin/python3 "$top/tests/e2e/frame_gaps.py" "$build" "$top"
