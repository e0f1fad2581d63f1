#!/usr/bin/env bash
# CPU of the headless engine against cava on the same work, side by side.
#   bench/engine/cava_compare.sh [BUILD_DIR] [SECONDS] [net]
# Starts a private PulseAudio daemon with a null sink and plays generated
# music into it. Both programs capture the sink's monitor for SECONDS
# (default 30): `lumivexor --headless --quiet` with its serial port open on a
# pseudo-terminal whose other end is read (frames flowing every 24 ms), and
# cava with 18 bars at 42 frames a second, raw output to /dev/null. Prints the
# CPU share of each (% of one core), the engine's per-thread ticks and the
# ratio engine / cava. Installs cava and socat with apt-get when missing.
# With "net" the engine also drives two network outputs, a DDP strip of 300
# pixels and a sACN universe, each to a receiver on 127.0.0.1
# (bench/engine/udp_sink.py).
# LV_PREFIX, if set, goes before the engine's command (e.g. "taskset -c 1");
# LV_ENGINE_ARGS, if set, after its options (e.g. "--web 18080"); with
# LV_WATCH set too, that many seconds after the start a client watches the
# control page (bench/engine/web_watch.py) for the whole run.
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
net=${3:-}
top=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$top/$build ;; esac
engine=$build/app/lumivexor
maker=$build/tools/lv-make-music
[ -x "$engine" ] && [ -x "$maker" ] || { echo "build lumivexor and lv-make-music in $build first" >&2; exit 1; }

need=()
command -v cava > /dev/null || need+=(cava)
command -v socat > /dev/null || need+=(socat)
command -v pulseaudio > /dev/null || need+=(pulseaudio)
command -v paplay > /dev/null || need+=(pulseaudio-utils)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" > /dev/null 2>&1 ||
    { $sudo apt-get update -q > /dev/null && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" > /dev/null; }
fi

. "$top/scripts/lib/private-session.sh"
session_begin cava
session_sound
session_music "$maker" 60

# The serial line: a pseudo-terminal pair; the engine writes to one end, the
# other end is read and thrown away as a device would take the frames.
socat pty,raw,echo=0,link="$work/ttyLV" pty,raw,echo=0,link="$work/ttyDEV" &
session_track $!
for _ in $(seq 50); do [ -e "$work/ttyDEV" ] && break; sleep 0.1; done
cat "$work/ttyDEV" > /dev/null &
session_track $!

mkdir -p "$work/engine"
cp "$top/Files/effect.sdu" "$work/engine/"
printf '\xEF\xBB\xBF\r\nConnect = %s\r\nRSenabled = 1\r\nKnobR = 100\r\n' "$work/ttyLV" > "$work/engine/settings.ini"
if [ "$net" = net ]; then
  # The receivers stand for controllers on the network: they empty their
  # sockets every 100 ms instead of being woken for every packet, a wake-up
  # the kernel would otherwise do inside the engine's send and bill to it.
  /usr/bin/python3 "$top/bench/engine/udp_sink.py" 41448 41568 &
  session_track $!
  printf 'Output1 = ddp 127.0.0.1:41448 pixels=300\r\nOutput2 = sacn 127.0.0.1:41568 universe=1\r\n' >> "$work/engine/settings.ini"
fi
(cd "$work/engine" && exec ${LV_PREFIX:-} "$engine" --headless --quiet --source lvsink.monitor ${LV_ENGINE_ARGS:-} > engine.log 2>&1) &
epid=$!
session_track $epid

cat > "$work/cava.conf" << EOF
[general]
framerate = 42
bars = 18
[input]
method = pulse
source = lvsink.monitor
[output]
method = raw
raw_target = /dev/null
data_format = binary
EOF
cava -p "$work/cava.conf" > /dev/null 2>&1 &
cpid=$!
session_track $cpid

sleep 4   # start-up and the first blocks are not what we measure
if [ -n "${LV_WATCH:-}" ]; then
  /usr/bin/python3 "$top/bench/engine/web_watch.py" "$LV_WATCH" > "$work/watch.log" 2>&1 &
  session_track $!
  sleep 2
fi
switches() {
  local n=0
  for t in /proc/"$1"/task/*; do
    n=$((n + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")))
  done
  echo $n
}
w0=$(switches $epid)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
threadTicks() {
  for t in /proc/"$1"/task/*; do
    printf '%s %s %s %s\n' "${t##*/}" "$(tr ' ' '_' < "$t/comm")" "$(awk '{print $14 + $15}' "$t/stat")" \
      "$(cut -d' ' -f1 "$t/schedstat")"
  done | sort
}
e0=$(ticks $epid)
c0=$(ticks $cpid)
threadTicks $epid > "$work/threads0"
t0=$(date +%s.%N)
sleep "$seconds"
e1=$(ticks $epid)
c1=$(ticks $cpid)
w1=$(switches $epid)
threadTicks $epid > "$work/threads1"
t1=$(date +%s.%N)

hz=$(getconf CLK_TCK)
awk -v net="${net:+, DDP 300 px + sACN}" -v e=$((e1 - e0)) -v c=$((c1 - c0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" \
  'BEGIN { wall = t1 - t0; ec = 100 * e / hz / wall; cc = 100 * c / hz / wall;
           printf "side by side, music through a PulseAudio null sink, %.1f s\n", wall;
           printf "lumivexor --headless --quiet, serial frames on a pty%s:  %.2f %% of one core\n", net, ec;
           printf "cava 18 bars, 42 frames/s, raw output:               %.2f %% of one core\n", cc;
           if (cc > 0) printf "ratio lumivexor / cava: %.2f\n", ec / cc; else print "ratio: cava used no CPU?" }'
awk -v w=$((w1 - w0)) -v t0="$t0" -v t1="$t1" 'BEGIN { printf "lumivexor wake-ups: %.1f per second\n", w / (t1 - t0) }'
echo "lumivexor memory: $(awk '/^VmRSS/ {print $2, $3}' /proc/$epid/status) resident"
[ -n "${LV_WATCH:-}" ] && echo "page client: $(tail -1 "$work/watch.log")"
echo "lumivexor per thread over the run (clock ticks; % of one core from the scheduler's exact run time):"
join "$work/threads0" "$work/threads1" | awk -v t0="$t0" -v t1="$t1" \
  '{ printf "  %-16s %4d  %.3f %%\n", $2, $6 - $3, ($7 - $4) / 1e7 / (t1 - t0) }'
