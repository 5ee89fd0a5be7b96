#!/usr/bin/python3
"""Decodes the barcodes on a drawn label or page with zxing-cpp.

Usage: decode_barcodes.py FILE [DPI]
FILE is a PDF (rasterised with pdftoppm at DPI, default 300, every page) or a
PGM/PPM image. Prints one line per barcode found: FORMAT<TAB>TEXT.
"""
import os
import subprocess
import sys
import tempfile

import numpy
import zxingcpp


def read_pnm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    channels = 3 if magic == b"P6" else 1
    pixels = numpy.frombuffer(data, dtype=numpy.uint8, count=width * height * channels,
                              offset=pos)
    if channels == 3:
        return pixels.reshape((height, width, 3))
    return pixels.reshape((height, width))


def images(path, dpi):
    if path.lower().endswith(".pdf"):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", path, os.path.join(tmp, "p")],
                           check=True)
            for name in sorted(os.listdir(tmp)):
                yield read_pnm(os.path.join(tmp, name))
    else:
        yield read_pnm(path)


def main():
    path = sys.argv[1]
    dpi = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    for image in images(path, dpi):
        for result in zxingcpp.read_barcodes(image):
            print("%s\t%s" % (result.format.name, result.text))


if __name__ == "__main__":
    main()
