#!/usr/bin/python3
"""Stands in for network label printers: listens on one TCP port per queue
name (as a printer listens on port 9100) and writes every job it receives to
CAPTURE_DIR/NAME/NNNNNN.job. A job is everything received on one connection;
the file appears under its final name only once the connection has closed,
so a reader never sees half a job.

Usage: capture_listener.py CAPTURE_DIR NAME [NAME...]
Writes CAPTURE_DIR/ports (lines "NAME PORT") once every port is listening.
"""
import os
import selectors
import socket
import sys


def main():
    capture_dir = sys.argv[1]
    names = sys.argv[2:]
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
        counters[name] = 0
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
            final = os.path.join(folder, "%06d.job" % counters[name])
            with open(final + ".part", "wb") as f:
                f.write(data)
            os.rename(final + ".part", final)


if __name__ == "__main__":
    main()
