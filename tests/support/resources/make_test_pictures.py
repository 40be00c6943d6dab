#!/usr/bin/env python3
"""Writes the pictures of the tests' resource library into a folder: the faces of a composed
bitmap button (a 24-bit image, 8-bit grey mask and shade of the same size, a smaller mask),
a 2x2 picture of four colours for stretched statics and a one-colour picture for a plain
button. Every pixel differs from its neighbours where a test could confuse them.
Usage: make_test_pictures.py <folder>"""
import os
import struct
import sys

FACE_SIZE = (12, 8)


def write_bmp(path, width, height, bit_count, pixel, palette=b""):
    """pixel(x, y) gives (b, g, r) for 24 bits or an index for 8 bits; y counts from the top."""
    bytes_per_pixel = bit_count // 8
    row = (width * bytes_per_pixel + 3) & ~3
    data = bytearray()
    for y in reversed(range(height)):  # rows are stored bottom-up
        line = bytearray()
        for x in range(width):
            value = pixel(x, y)
            line += bytes(value) if bit_count == 24 else bytes((value,))
        line += b"\0" * (row - len(line))
        data += line
    offset = 14 + 40 + len(palette)
    colours = len(palette) // 4
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, len(data), 3780,
                       3780, colours, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


GREYS = b"".join(bytes((v, v, v, 0)) for v in range(256))


def face(x, y):
    return (200 - 15 * x, 40 + 25 * y, 20 + 18 * x)


def mask(x, y):
    return 200 if (x + 2 * y) % 5 == 1 else 0


def shade(x, y):
    return (255, 128, 0)[(x + y) % 3]


if __name__ == "__main__":
    folder = sys.argv[1]
    w, h = FACE_SIZE
    write_bmp(os.path.join(folder, "test_face.bmp"), w, h, 24, face)
    write_bmp(os.path.join(folder, "test_mask.bmp"), w, h, 8, mask, GREYS)
    write_bmp(os.path.join(folder, "test_shade.bmp"), w, h, 8, shade, GREYS)
    write_bmp(os.path.join(folder, "test_small_mask.bmp"), w // 2, h // 2, 8, lambda x, y: 255,
              GREYS)
    quadrant = {(0, 0): (0, 0, 255), (1, 0): (0, 255, 0), (0, 1): (255, 0, 0), (1, 1): (0, 255, 255)}
    write_bmp(os.path.join(folder, "test_quadrants.bmp"), 2, 2, 24, lambda x, y: quadrant[(x, y)])
    write_bmp(os.path.join(folder, "test_plain.bmp"), 6, 4, 24, lambda x, y: (230, 120, 10))
