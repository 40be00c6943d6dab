#!/usr/bin/env python3
"""Writes the pictures of the language resource library: the page banner (bitmap 106, a
24-bit BMP with a blue gradient) and the main icon (icon 137, 32x32, 32-bit). Usage:
make_pictures.py <banner.bmp> <main.ico>"""
import struct
import sys


def banner(path, width=720, height=64):
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height):  # bottom-up rows
        line = bytearray()
        for x in range(width):
            t = x / (width - 1)
            shade = y / (height - 1)
            r = int(20 + 40 * t)
            g = int(60 + 90 * t + 30 * shade)
            b = int(140 + 100 * t)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def icon(path, size=32):
    xor = bytearray()
    for y in range(size):  # bottom-up rows, BGRA
        for x in range(size):
            inside = 3 <= x < size - 3 and 3 <= y < size - 3
            if not inside:
                xor += bytes((0, 0, 0, 0))
            elif (x - 3) < 6 or (y - 3) < 6:
                xor += bytes((200, 120, 30, 255))
            else:
                xor += bytes((240, 230, 220, 255))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


if __name__ == "__main__":
    banner(sys.argv[1])
    icon(sys.argv[2])
