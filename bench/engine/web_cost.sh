#!/usr/bin/env bash
# What the control page costs the headless engine, measured beside cava
# (bench/engine/cava_compare.sh three times):
#   bench/engine/web_cost.sh [BUILD_DIR] [SECONDS]
#   1. no page;  2. the page on, nobody watching;  3. one client watching.
# Targets: 2 the same as 1 (no extra wake-ups); 3 at most 0.3 x cava's CPU
# and 10 MB more memory than 1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
seconds=${2:-30}
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
echo "== 1. no page"
"$here/cava_compare.sh" "$build" "$seconds" | awk 'NR <= 6'
echo "== 2. the page on port $port, nobody watching"
LV_ENGINE_ARGS="--web $port" "$here/cava_compare.sh" "$build" "$seconds" | awk 'NR <= 6'
echo "== 3. one client watching the page"
LV_ENGINE_ARGS="--web $port" LV_WATCH=$port "$here/cava_compare.sh" "$build" "$seconds" | awk 'NR <= 7'
