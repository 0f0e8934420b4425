#!/usr/bin/env python3
"""Writes the small PNG pictures the widget library's tests load from a skin
folder and from the resource registry (tests/vwl/data/pictures). Run it again
only when the fixtures change."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "vwl", "data", "pictures")


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)"""
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


FRAME_COLOURS = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)]

# Three frames of 12 x 10 stacked vertically: red, green, blue.
png(os.path.join(OUT, "frames.png"), 12, 30, lambda x, y: FRAME_COLOURS[y // 10])
# 40 x 8, and its high-resolution variant 80 x 16.
png(os.path.join(OUT, "wide.png"), 40, 8, lambda x, y: (200, 100, 50, 255))
png(os.path.join(OUT, "wide@2x.png"), 80, 16, lambda x, y: (50, 100, 200, 255))
# Only at scale 1: 10 x 6.
png(os.path.join(OUT, "plain.png"), 10, 6, lambda x, y: (10, 20, 30, 255))
# In a sub-folder, for names with "/".
png(os.path.join(OUT, "sub", "inner.png"), 7, 5, lambda x, y: (1, 2, 3, 255))

# The updater's pictures at the sizes its stylesheet is written for, one flat
# colour each (frames stacked vertically), for laying its window out in tests.
UPDATER = {
    "Bg_Header_FU.png": (609, 38),
    "Logo_VQ.png": (29, 21),
    "Bg_Inner_FU.png": (100, 100),
    "Bg_Content.png": (100, 100),
    "Text_Display.png": (100, 72),
    "device.png": (92, 72),
    "Bg_Status.png": (100, 153),
    "Icon_Big_Status.png": (23, 46),
    "Busywheel.png": (22, 264),
    "button_forward_FU.png": (105, 231),
    "button_forward_focus_FU.png": (105, 231),
    "Bg_Overlay_FU.png": (452, 277),
}
for index, (name, (width, height)) in enumerate(sorted(UPDATER.items())):
    colour = (40 + 15 * index, 200 - 10 * index, 90, 255)
    png(os.path.join(OUT, "updater", name), width, height, lambda x, y, c=colour: c)
