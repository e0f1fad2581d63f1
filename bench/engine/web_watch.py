#!/usr/bin/python3
"""A client that watches the control page: opens its WebSocket on
127.0.0.1:PORT and reads every message until it is stopped; prints how
many it got (for bench/engine/web_cost.sh)."""
import signal
import socket
import sys
import time

port = int(sys.argv[1])
host = "127.0.0.1:%d" % port
s = socket.create_connection(("127.0.0.1", port))
s.sendall(("GET /ws HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
           "Sec-WebSocket-Protocol: lumivexor\r\nOrigin: http://%s\r\n\r\n" % (host, host)).encode())
head = b""
while b"\r\n\r\n" not in head:
    head += s.recv(1)
if not head.startswith(b"HTTP/1.1 101"):
    sys.exit("the page refused the WebSocket: " + head.split(b"\r\n")[0].decode())
count = 0
start = time.time()


def report(*_):
    print("%d messages, %.1f per second" % (count, count / max(time.time() - start, 0.001)), flush=True)
    sys.exit(0)


signal.signal(signal.SIGTERM, report)
f = s.makefile("rb")
while True:
    h = f.read(2)
    if len(h) < 2:
        break
    n = h[1] & 127
    if n == 126:
        n = int.from_bytes(f.read(2), "big")
    elif n == 127:
        n = int.from_bytes(f.read(8), "big")
    f.read(n)
    count += 1
report()
