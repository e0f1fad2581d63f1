#!/usr/bin/env bash
# Serial frame gaps while the control page sends bursts of 64 effect choices
# and 64 language choices (back and forth) against a 4 MB effect file, on
# the headless engine:
#   bench/engine/page_burst.sh [BUILD_DIR] [ROUNDS]
# Runs the end-to-end test web_burst_test with more rounds and prints its
# figures: frames seen, the longest gap and the 99th percentile of the frame
# intervals for each kind of burst, for the headless engine and then for the
# window on a private Xvfb. Goal: longest gap <= 40 ms (24 ms frames).
# Build first: ninja -C BUILD_DIR web_burst_test lumivexor lumivexor-window
set -euo pipefail
build=${1:-build}
rounds=${2:-20}
test="$build/tests/web/web_burst_test"
[ -x "$test" ] || { echo "no $test: build it first (ninja -C $build web_burst_test lumivexor)" >&2; exit 1; }
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores," \
     "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== headless engine"
LV_BURST_ROUNDS=$rounds "$test" --gtest_brief=1 | grep -E 'bursts:|FAILED|Failure' || true
echo "== window (Xvfb)"
LV_BURST_WINDOW=1 LV_BURST_ROUNDS=$rounds "$test" --gtest_brief=1 | grep -E 'bursts:|FAILED|Failure' || true
