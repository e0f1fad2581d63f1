#!/usr/bin/python3
"""Serial frames while the window is used, end to end on Xvfb with a window
manager (openbox), read from a pseudo-terminal as a light device would.

Starts the window (lumivexor) and notes when its first frame arrives; opens
About, the connection dialog and the network dialog, changes the skin and the
language, each twice; closes the window. Then the headless engine: first
frame and SIGTERM. Prints, per action, the longest gap between frames and the
99th percentile of the intervals, and the time each way out took.

  frame_gaps.py BINARY_DIR SOURCE_DIR [--check MS]

--check MS: exit 1 when any gap during an action is longer than MS, when
the first frame did not come before the window showed (the splash must not
hold the frames up), or when a way out fails. Without it: a report only.
"""
import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

BIN, SRC = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
CHECK = float(sys.argv[sys.argv.index("--check") + 1]) if "--check" in sys.argv else None
LUMIVEXOR = os.path.join(BIN, "app", "lumivexor")
X_CLOSE = os.path.join(BIN, "tests", "e2e", "lv-x-close")
failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text, flush=True)


class Frames:
    """Reads the pty's master; notes the arrival of every whole frame."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.path = os.ttyname(self.slave)
        self.times = []
        self.bad = 0
        self.stop = False
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        import select
        buf = b""
        while not self.stop:
            r, _, _ = select.select([self.master], [], [], 0.05)
            if not r:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                time.sleep(0.01)
                continue
            now = time.monotonic()
            buf += data
            while len(buf) >= 20:
                if buf[0] != 0xFF:
                    self.bad += 1
                    buf = buf[1:]
                    continue
                self.times.append(now)
                buf = buf[20:]

    def between(self, a, b):
        return [t for t in self.times if a <= t <= b]


def sent(times):
    """When the frames were written at the latest: frames read together (a
    reader that was not scheduled finds them waiting in the terminal's
    buffer) were written at least one period apart before the read. Spread
    back so, a late reader shows no gap the line did not have; a writer
    that stalled leaves a gap all the same, since no frames wait then."""
    out = list(times)
    for i in range(len(out) - 2, -1, -1):
        out[i] = min(out[i], out[i + 1] - 0.024)
    return out


def gaps(times):
    """Longest gap and 99th percentile of the intervals, in ms."""
    times = sent(times)
    if len(times) < 2:
        return float("inf"), float("inf")
    d = sorted((b - a) * 1000 for a, b in zip(times, times[1:]))
    return d[-1], d[min(len(d) - 1, int(round(0.99 * (len(d) - 1))))]


def wait(cond, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.02)
    return cond()


class Desktop:
    def __init__(self, scratch):
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            c = os.read(r, 1)
            if not c:
                break
            number += c
        os.close(r)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        if not shutil.which("openbox"):
            raise SystemExit("openbox is not installed (scripts/test installs it): no window manager")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(self.env, HOME=scratch),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait(lambda: self.x("xprop -root _NET_SUPPORTING_WM_CHECK") != "" or True, 0)
        time.sleep(0.5)   # openbox takes the screen

    def x(self, command):
        return subprocess.run(command, shell=True, env=self.env, capture_output=True, text=True).stdout

    def visible(self):
        return set(self.x("xdotool search --onlyvisible --name '.*'").split())

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()


def prepare(scratch, port):
    work = os.path.join(scratch, "work")
    os.makedirs(work)
    shutil.copy(os.path.join(SRC, "Files", "effect.sdu"), work)
    os.symlink(os.path.join(SRC, "Files"), os.path.join(work, "Files"))
    with open(os.path.join(work, "settings.ini"), "wb") as f:
        f.write(("\ufeff\r\nLanguage = English\r\nRSenabled = 1\r\nConnect = %s\r\n" % port).encode())
    runtime = os.path.join(scratch, "run")
    os.makedirs(runtime, mode=0o700)
    env = dict(HOME=scratch, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               PULSE_SERVER="unix:" + os.path.join(scratch, "no-server"), PATH=os.environ.get("PATH", ""))
    return work, env


def report(name, times):
    longest, p99 = gaps(times)
    read = max(((b - a) * 1000 for a, b in zip(times, times[1:])), default=float("inf"))
    print("%-28s %6d frames  longest gap %7.1f ms  p99 %6.1f ms  (as read: %.1f ms)" %
          (name, len(times), longest, p99, read), flush=True)
    if CHECK is not None and longest > CHECK:
        fail("%s: a gap of %.0f ms in the frames" % (name, longest))


def window_run(scratch):
    frames = Frames()
    desk = Desktop(scratch)
    work, env = prepare(scratch, frames.path)
    env["DISPLAY"] = desk.display
    log = open(os.path.join(scratch, "window.log"), "w")
    launched = time.monotonic()
    app = subprocess.Popen([LUMIVEXOR], cwd=work, env=env, stdout=log, stderr=log)
    try:
        use_window(desk, frames, app, launched)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        frames.stop = True
        desk.close()


def use_window(desk, frames, app, launched):
    main = set()

    def shown():
        nonlocal main
        main = set(desk.x("xdotool search --onlyvisible --name '^Lumivexor$'").split())
        return bool(main)

    if not wait(shown, 30):
        fail("the window did not show")
        return
    visible_at = time.monotonic()
    first = frames.times[0] - launched if frames.times else float("inf")
    print("%-28s first frame %.3f s after launch, window shown after %.3f s" %
          ("window start", first, visible_at - launched), flush=True)
    if CHECK is not None and not (frames.times and frames.times[0] < visible_at):
        fail("no frame before the window showed: the start holds the frames up")
    report("window start (splash)", frames.between(launched, visible_at))
    win = sorted(main)[0]
    time.sleep(1)

    def menu(*keys):
        before = desk.visible()
        desk.x("xdotool mousemove --window %s 220 20 click 3" % win)
        wait(lambda: len(desk.visible()) > len(before), 5)
        for k in keys:
            desk.x("xdotool key " + k)
            time.sleep(0.15)

    def open_and_close(opener, name):
        before = desk.visible()
        opener()
        if not wait(lambda: desk.visible() - before - main, 10):
            fail(name + ": nothing opened")
            return
        time.sleep(0.7)
        for w in desk.visible() - before - main:
            title = desk.x("xdotool getwindowname " + w).strip()
            if title:
                subprocess.run([X_CLOSE, title], env=desk.env, capture_output=True)
        if not wait(lambda: not (desk.visible() - before - main), 10):
            fail(name + ": did not close")

    def connection():
        desk.x("xdotool windowactivate --sync %s key p" % win)

    actions = [
        ("About", lambda: open_and_close(lambda: menu(*["Down"] * 10, "Return"), "About")),
        ("connection dialog", lambda: open_and_close(connection, "connection dialog")),
        ("network dialog", lambda: open_and_close(lambda: menu(*["Down"] * 8, "Return"), "network dialog")),
        ("skin", None),
        ("language", None),
    ]
    for round_ in range(2):
        for name, act in actions:
            start = time.monotonic()
            if name == "skin":
                menu("Down", "Down", "Right", *(["Down"] * (1 - round_)), "Return")
            elif name == "language":
                menu("Down", "Down", "Down", "Right", *(["Down"] * (2 - 2 * round_)), "Return")
            else:
                act()
            time.sleep(1.0)
            report("%s (%d)" % (name, round_ + 1), frames.between(start - 0.05, time.monotonic()))

    # The way out: the window's close.
    ended = time.monotonic()
    subprocess.run([X_CLOSE, "Lumivexor"], env=desk.env, capture_output=True)
    hidden = None
    while app.poll() is None and time.monotonic() - ended < 15:
        if hidden is None and not desk.x("xdotool search --onlyvisible --name '^Lumivexor$'").strip():
            hidden = time.monotonic() - ended
        time.sleep(0.005)
    took = time.monotonic() - ended
    print("%-28s %.3f s (window hidden after %s)" % ("exit (window close)", took,
          "%.3f s" % hidden if hidden is not None else "-"), flush=True)
    if app.poll() != 0:
        fail("the window's exit: code %s" % app.poll())
    if frames.bad:
        fail("%d bytes out of frame" % frames.bad)


def headless_run(scratch):
    frames = Frames()
    work, env = prepare(scratch, frames.path)
    log = open(os.path.join(scratch, "engine.log"), "w")
    launched = time.monotonic()
    engine = subprocess.Popen([LUMIVEXOR, "--headless", "--quiet"], cwd=work, env=env, stdout=log, stderr=log)
    if not wait(lambda: frames.times, 15):
        fail("the headless engine sent no frame")
        engine.kill()
        engine.wait()
        return
    print("%-28s first frame %.3f s after launch" % ("headless start", frames.times[0] - launched), flush=True)
    time.sleep(2)
    ended = time.monotonic()
    engine.send_signal(signal.SIGTERM)
    code = engine.wait(15)
    print("%-28s %.3f s" % ("exit (headless SIGTERM)", time.monotonic() - ended), flush=True)
    if code != 0:
        fail("the engine's exit on SIGTERM: code %s" % code)
    frames.stop = True


def main():
    scratch = tempfile.mkdtemp(prefix="lv-gaps-")
    try:
        for part, run in (("w", window_run), ("h", headless_run)):
            os.makedirs(os.path.join(scratch, part))
            run(os.path.join(scratch, part))
    finally:
        if not failures:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            print("scratch kept:", scratch)
    sys.exit(1 if failures else 0)


main()
