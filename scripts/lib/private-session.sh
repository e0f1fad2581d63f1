# Sourced by the measurement and screenshot scripts: a scratch folder, and
# on demand a display, a sound server and music of their own, all stopped
# and removed when the script ends.
#   session_begin NAME               $work = a new scratch folder
#   session_display                  Xvfb on a free display; exports DISPLAY;
#                                    its process id in $session_xvfb
#   session_sound                    PulseAudio with a null sink "lvsink" whose
#                                    monitor is the default source "lvsrc";
#                                    exports XDG_RUNTIME_DIR and PULSE_SERVER
#   session_pipewire                 PipeWire, WirePlumber and pipewire-pulse
#                                    with a D-Bus session of their own and a
#                                    null sink "lvsink" (the default output);
#                                    exports what session_sound does
#   session_music MAKER SECONDS      generated music played into the sink
#                                    for as long as the script runs
#   session_track PID                stopped (SIGKILL) at the end

session_pids=()
session_track() { session_pids+=("$1"); }

session_end() {
  for p in "${session_pids[@]}"; do kill -9 "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
  [ -n "${work:-}" ] && rm -rf "$work"
}

session_begin() {
  work=$(mktemp -d "/tmp/lv-$1-XXXXXX")
  trap session_end EXIT
}

session_display() {
  local numbers=$work/xvfb.out
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$numbers" 2> /dev/null &
  session_xvfb=$!
  session_track $!
  local n=""
  for _ in $(seq 100); do
    n=$(grep -E '^[0-9]+$' "$numbers" | head -n 1 || true)
    [ -n "$n" ] && break
    sleep 0.1
  done
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$n
}

session_sound() {
  mkdir -p "$work/pulse" "$work/runtime"
  chmod 700 "$work/runtime"
  cat > "$work/pulse/lv.pa" << PA
load-module module-null-sink sink_name=lvsink rate=44100 channels=2 sink_properties=device.description=LvSink
load-module module-remap-source master=lvsink.monitor source_name=lvsrc source_properties=device.description=LvSource
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
set-default-sink lvsink
set-default-source lvsrc
PA
  export XDG_RUNTIME_DIR=$work/runtime PULSE_SERVER=unix:$work/pulse/native
  pulseaudio -n -F "$work/pulse/lv.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$work/pulse/log" &
  session_track $!
  for _ in $(seq 50); do pactl info > /dev/null 2>&1 && return 0; sleep 0.1; done
  echo "the private PulseAudio daemon did not start" >&2
  exit 1
}

session_pipewire() {
  local run=$work/pw-runtime
  mkdir -p "$run" "$work/pw-config/pipewire/pipewire.conf.d" "$work/pw-state"
  chmod 700 "$run"
  cat > "$work/pw-config/pipewire/pipewire.conf.d/10-lvsink.conf" << 'PW'
context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink node.name = "lvsink"
  node.description = "LvSink" media.class = "Audio/Sink" audio.position = [ FL FR ]
  monitor.channel-volumes = true object.linger = true } } ]
PW
  export XDG_RUNTIME_DIR=$run XDG_CONFIG_HOME=$work/pw-config XDG_STATE_HOME=$work/pw-state
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus PULSE_SERVER=unix:$run/pulse/native
  dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" > /dev/null 2>&1 &
  session_track $!
  for _ in $(seq 50); do [ -S "$run/bus" ] && break; sleep 0.1; done
  pipewire > "$work/pipewire.log" 2>&1 &
  session_track $!
  for _ in $(seq 50); do [ -S "$run/pipewire-0" ] && break; sleep 0.1; done
  wireplumber > "$work/wireplumber.log" 2>&1 &
  session_track $!
  pipewire-pulse > "$work/pipewire-pulse.log" 2>&1 &
  session_track $!
  for _ in $(seq 100); do pactl info 2> /dev/null | grep -q "Default Sink: lvsink" && return 0; sleep 0.1; done
  echo "PipeWire did not start with lvsink as its output" >&2
  exit 1
}

session_music() {
  "$1" "$work/song.wav" "m$2" > /dev/null
  (while :; do paplay "$work/song.wav" 2> /dev/null || sleep 0.2; done) &
  session_track $!
}
