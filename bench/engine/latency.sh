#!/usr/bin/env bash
# Latency of the lights behind the music, on PulseAudio and on PipeWire.
#   bench/engine/latency.sh [BUILD_DIR] [BURSTS]
# For each server: a private server with a null output (lvsink), the
# headless engine capturing its monitor (a first start: no Source saved)
# with its frames on a pseudo-terminal, and BURSTS (default 40) loud bursts
# after silence played with paplay. A reference recorder (parec
# --latency-msec=10) on the same monitor says when each burst is heard.
# Prints, per server, the median and 90th percentile of the engine's part
# (heard -> first bright serial frame) and of the whole path (player
# started -> first bright frame). Run it on a quiet machine.
set -euo pipefail
build=${1:-build}
bursts=${2:-40}
top=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$top/$build ;; esac
engine=$build/app/lumivexor
[ -x "$engine" ] || { echo "build lumivexor in $build first" >&2; exit 1; }
for p in socat paplay parec pulseaudio pipewire pipewire-pulse wireplumber dbus-daemon; do
  command -v $p > /dev/null || { echo "$p is missing (scripts/test installs it)" >&2; exit 1; }
done
grep -m1 "model name" /proc/cpuinfo | sed 's/.*: /CPU: /'

measure() {   # SERVER: pulse | pipewire
  (
    . "$top/scripts/lib/private-session.sh"
    session_begin latency
    if [ "$1" = pulse ]; then session_sound; else session_pipewire; fi
    /usr/bin/python3 - "$work/burst.wav" << 'PY'
import random, struct, sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
silence = b"\0\0\0\0" * int(44100 * 0.3)
noise = b"".join(struct.pack("<hh", v, v) for v in (random.randint(-20000, 20000) for _ in range(int(44100 * 0.25))))
w.writeframes(silence + noise + silence); w.close()
PY
    socat pty,raw,echo=0,link="$work/ttyLV" pty,raw,echo=0,link="$work/ttyDEV" &
    session_track $!
    for _ in $(seq 50); do [ -e "$work/ttyDEV" ] && break; sleep 0.1; done
    mkdir -p "$work/engine"
    cp "$top/Files/effect.sdu" "$work/engine/"
    # Full brightness, no background light, effects only after a long pause.
    printf '\xEF\xBB\xBF\r\nConnect = %s\r\nRSenabled = 1\r\nKnobR = 100\r\nMode = 1\r\nPos_x_23 = 63\r\nPos_x_28 = 0\r\n' \
      "$work/ttyLV" > "$work/engine/settings.ini"
    (cd "$work/engine" && XDG_RUNTIME_DIR=$work/engine exec "$engine" --headless --quiet > "$work/engine.log" 2>&1) &
    session_track $!
    # The burst starts 0.3 s into its file: the player's start is taken as
    # the burst's start less that.
    echo "== $1"
    /usr/bin/python3 "$top/bench/engine/latency.py" "$work/ttyDEV" "$work/burst.wav" "$bursts" |
      /usr/bin/python3 -c '
import re, sys
for line in sys.stdin:
    if line.startswith("whole"):
        line = re.sub(r"(\d+) ms", lambda m: "%d ms" % (int(m.group(1)) - 300), line)
    print(line, end="")'
  )
}
measure pulse
measure pipewire
