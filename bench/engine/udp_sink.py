#!/usr/bin/env python3
"""Takes UDP packets on 127.0.0.1 the way a controller on the network would
cost this machine nothing: it looks every 100 ms and empties its sockets,
so the sender's kernel never has to wake it for a packet.

    udp_sink.py PORT [PORT ...]
"""
import socket
import sys
import time

socks = []
for port in sys.argv[1:]:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
    s.bind(("127.0.0.1", int(port)))
    s.setblocking(False)
    socks.append(s)

while True:
    time.sleep(0.1)
    for s in socks:
        try:
            while True:
                s.recv(65536)
        except BlockingIOError:
            pass
