#!/usr/bin/python3
"""Latency from a sound leaving the player to the serial frame that shows it.

Called by bench/engine/latency.sh with a sound server running (PULSE_SERVER
set) and the engine writing its frames to the pseudo-terminal whose other
end is DEVICE:
    latency.py DEVICE BURST.wav COUNT
Plays BURST.wav (silence, then a loud burst) COUNT times into the default
output. A reference recorder (parec --latency-msec=10 on lvsink.monitor)
says when the burst is heard; the frames say when the lights show it (the
first frame with a level of 100 or more). Prints the median and the 90th
percentile of the engine's part (recorder hears the burst -> first bright
frame) and of the whole path (player started -> first bright frame).
"""
import os
import random
import statistics
import struct
import subprocess
import sys
import threading
import time

device, burst, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
heard = []    # times the recorder's data went loud
bright = []   # times a bright frame arrived
stop = False


def recorder():
    rec = subprocess.Popen(["parec", "--latency-msec=10", "-d", "lvsink.monitor", "--raw",
                            "--format=s16le", "--rate=44100", "--channels=2"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    loud = False
    while not stop:
        chunk = rec.stdout.read1(4096)
        if not chunk:
            break
        now = time.monotonic()
        samples = struct.unpack("<%dh" % (len(chunk) // 2), chunk[:len(chunk) // 2 * 2])
        peak = max(abs(s) for s in samples) if samples else 0
        if peak > 8000 and not loud:
            heard.append(now)
        loud = peak > 8000 if peak > 8000 or peak < 500 else loud
    rec.kill()


def frames():
    fd = os.open(device, os.O_RDONLY | os.O_NOCTTY)
    pending = b""
    lit = False
    while not stop:
        data = os.read(fd, 512)
        now = time.monotonic()
        pending += data
        while len(pending) >= 20:
            if pending[0] != 0xFF:
                pending = pending[1:]
                continue
            top = max(pending[1:19])
            if top >= 100 and not lit:
                bright.append(now)
            lit = top >= 100 if top >= 100 or top < 30 else lit
            pending = pending[20:]


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


threading.Thread(target=recorder, daemon=True).start()
threading.Thread(target=frames, daemon=True).start()
time.sleep(3)   # the capture and the recorder run
engine, whole = [], []
for _ in range(count):
    start = time.monotonic()
    subprocess.run(["paplay", burst])
    # The lights fall dark again; then a wait of random length, so that the
    # bursts meet the 23.2 ms blocks and the 24 ms frames at every phase (a
    # fixed wait keeps the two clocks' phase alike from burst to burst, and
    # one run's median then says more about that phase than the engine).
    time.sleep(0.8 + random.uniform(0, 0.75))
    h = [t for t in heard if t > start]
    b = [t for t in bright if t > start]
    if h and b and b[0] >= h[0]:
        engine.append((b[0] - h[0]) * 1000)
        whole.append((b[0] - start) * 1000)
stop = True
if not engine:
    print("no burst was both heard and shown")
    sys.exit(1)
print("bursts measured: %d of %d" % (len(engine), count))
print("engine part (recorder hears it -> bright frame): median %.0f ms, 90th percentile %.0f ms"
      % (statistics.median(engine), pct(engine, 90)))
print("whole path (player starts -> bright frame):       median %.0f ms, 90th percentile %.0f ms"
      % (statistics.median(whole), pct(whole, 90)))
