#!/usr/bin/env bash
# What MQTT costs the headless engine, measured beside cava
# (bench/engine/cava_compare.sh twice), and how fast a command reaches the
# serial frame:
#   bench/engine/mqtt_cost.sh [BUILD_DIR] [SECONDS]
#   1. no broker set;  2. connected to a private mosquitto, nobody sending;
#   3. bench_mqtt_command (the command -> serial frame latency).
# Targets: 2 within 0.02 x cava's CPU of 1, at most 1 MB more memory; a
# command on the serial frame within 50 ms of the broker delivering it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
seconds=${2:-30}
command -v mosquitto > /dev/null || { echo "install mosquitto and mosquitto-clients first" >&2; exit 1; }
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
dir=$(mktemp -d)
printf 'user root\npersistence false\nlistener %s 127.0.0.1\nallow_anonymous true\n' "$port" > "$dir/mosquitto.conf"
mosquitto -c "$dir/mosquitto.conf" > "$dir/broker.log" 2>&1 &
broker=$!
trap 'kill $broker 2> /dev/null; rm -rf "$dir"' EXIT
echo "== 1. no broker set"
"$here/cava_compare.sh" "$build" "$seconds" | awk 'NR <= 6 || /^  lumivexor /'
echo "== 2. connected to mosquitto on port $port, nobody sending"
LV_ENGINE_ARGS="--mqtt 127.0.0.1:$port" "$here/cava_compare.sh" "$build" "$seconds" | awk 'NR <= 6 || /^  (lumivexor|lv-mqtt) /'
echo "== 3. command -> serial frame"
case $build in /*) ;; *) build=$here/../../$build ;; esac
"$build/bench/engine/bench_mqtt_command" "$port"
