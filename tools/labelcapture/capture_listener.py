#!/usr/bin/python3
"""Stands in for network label printers: listens on one TCP port per queue
name (as a printer listens on port 9100) and writes every job it receives to
CAPTURE_DIR/NAME/NNNNNN.job. A job is everything received on one connection;
the file appears under its final name only once the connection has closed,
so a reader never sees half a job. Numbers go on from the highest one
already in the folder, so a folder kept from an earlier run loses nothing.

Usage: capture_listener.py [--typed] CAPTURE_DIR NAME [NAME...]
With --typed a job that is a PDF document is written as NNNNNN.pdf and any
other job as NNNNNN.txt (raw label commands), so that they open with the
desktop's viewers.
Writes CAPTURE_DIR/ports (lines "NAME PORT") once every port is listening.
"""
import os
import re
import selectors
import socket
import sys


def highest_number(folder):
    numbers = [int(m.group(1)) for m in map(re.compile(r"^(\d{6})\.[a-z]+$").match,
                                            os.listdir(folder)) if m]
    return max(numbers, default=0)


def job_suffix(data, typed):
    if not typed:
        return ".job"
    return ".pdf" if data.startswith(b"%PDF") else ".txt"


def main():
    args = sys.argv[1:]
    typed = bool(args) and args[0] == "--typed"
    if typed:
        args = args[1:]
    capture_dir = args[0]
    names = args[1:]
    sel = selectors.DefaultSelector()
    counters = {}
    lines = []
    for name in names:
        os.makedirs(os.path.join(capture_dir, name), exist_ok=True)
        srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind(("127.0.0.1", 0))
        srv.listen(16)
        srv.setblocking(False)
        sel.register(srv, selectors.EVENT_READ, ("listen", name))
        counters[name] = highest_number(os.path.join(capture_dir, name))
        lines.append("%s %d\n" % (name, srv.getsockname()[1]))
    tmp = os.path.join(capture_dir, "ports.tmp")
    with open(tmp, "w") as f:
        f.writelines(lines)
    os.rename(tmp, os.path.join(capture_dir, "ports"))

    buffers = {}
    while True:
        for key, _ in sel.select():
            kind, name = key.data
            if kind == "listen":
                conn, _ = key.fileobj.accept()
                conn.setblocking(False)
                sel.register(conn, selectors.EVENT_READ, ("job", name))
                buffers[conn] = bytearray()
                continue
            conn = key.fileobj
            try:
                chunk = conn.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                chunk = b""
            if chunk:
                buffers[conn] += chunk
                continue
            sel.unregister(conn)
            data = buffers.pop(conn)
            conn.close()
            counters[name] += 1
            folder = os.path.join(capture_dir, name)
            final = os.path.join(folder, "%06d%s" % (counters[name], job_suffix(data, typed)))
            with open(final + ".part", "wb") as f:
                f.write(data)
            os.rename(final + ".part", final)


if __name__ == "__main__":
    main()
