#!/bin/sh
# Runs a window test program on a private X server (Xvfb), with Qt's xcb
# platform: on_xvfb.sh PROGRAM [ARGS...]. The server picks a free display
# itself and is stopped afterwards.
set -u
fifo=$(mktemp -u) && mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r display < "$fifo"
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "on_xvfb.sh: Xvfb did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@" -platform xcb
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
