#!/usr/bin/env python3
"""Writes the pictures of the language resource library: the page banner (bitmap 106, a
24-bit BMP with a blue gradient) and the main icon (icon 137, 32x32, 32-bit); and the
standard test-print image, a colour chart as an uncompressed 24-bit RGB TIFF; and, with
--start-buttons, the start page's four image buttons (normal and pressed) into a folder as
start<id>.bmp; and, with --arrows, the faces of the media list's Up and Down buttons (bitmaps
800 to 823: a 24-bit image, an 8-bit mask and an 8-bit shade per button state). Usage:
make_pictures.py <banner.bmp> <main.ico> [<chart.tif>]
make_pictures.py --start-buttons <folder>
make_pictures.py --arrows <folder>"""
import os
import struct
import sys


GREYS = b"".join(bytes((v, v, v, 0)) for v in range(256))


def write_bmp(path, width, height, bit_count, pixel, palette=b""):
    """pixel(x, y) gives (b, g, r) for 24 bits or a grey level for 8 bits; y from the top."""
    row = (width * bit_count // 8 + 3) & ~3
    data = bytearray()
    for y in reversed(range(height)):
        line = bytearray()
        for x in range(width):
            value = pixel(x, y)
            line += bytes(value) if bit_count == 24 else bytes((value,))
        line += b"\0" * (row - len(line))
        data += line
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, len(data), 2835, 2835,
                       len(palette) // 4, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def bitmap24(path, width, height, colour_at):
    """A bottom-up 24-bit BMP; colour_at(x, y) gives (r, g, b) with y counted from the top."""
    write_bmp(path, width, height, 24, lambda x, y: tuple(reversed(colour_at(x, y))))


def banner(path, width=720, height=64):
    def colour_at(x, y):
        t = x / (width - 1)
        shade = (height - 1 - y) / (height - 1)
        return (int(20 + 40 * t), int(60 + 90 * t + 30 * shade), int(140 + 100 * t))

    bitmap24(path, width, height, colour_at)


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


def chart(path, width=354, height=177, dpi=150):
    """6 x 3 cm at 150 dpi: eight colour patches (cyan, magenta, yellow, black, red, green,
    blue, white) over eight grey steps, parted by white lines."""
    patches = [(0, 174, 239), (236, 0, 140), (255, 242, 0), (35, 31, 32),
               (237, 28, 36), (0, 166, 81), (46, 49, 146), (255, 255, 255)]
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            column = x * 8 // width
            if x % (width // 8) < 2 or y in (0, height // 2, height - 1):
                pixels += bytes((255, 255, 255))
            elif y < height // 2:
                pixels += bytes(patches[column])
            else:
                grey = 255 - column * 255 // 7
                pixels += bytes((grey, grey, grey))
    entries = []  # (tag, type, count, value or offset)
    header = 8
    data_at = header
    bits_at = data_at + len(pixels)
    xres_at = bits_at + 6
    yres_at = xres_at + 8
    ifd_at = yres_at + 8
    entries = [
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, bits_at), (259, 3, 1, 1),
        (262, 3, 1, 2), (273, 4, 1, data_at), (277, 3, 1, 3), (278, 3, 1, height),
        (279, 4, 1, len(pixels)), (282, 5, 1, xres_at), (283, 5, 1, yres_at), (284, 3, 1, 1),
        (296, 3, 1, 2),
    ]
    out = bytearray(struct.pack("<2sHI", b"II", 42, ifd_at))
    out += pixels
    out += struct.pack("<HHH", 8, 8, 8)
    out += struct.pack("<II", dpi, 1) + struct.pack("<II", dpi, 1)
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    with open(path, "wb") as f:
        f.write(out)


# The start page's buttons: (normal id, pressed id, face colour, motif).
START_BUTTONS = [
    (831, 832, (40, 110, 190), "list"),    # edit the printer's media list
    (322, 321, (60, 150, 80), "sheet"),    # user media
    (108, 107, (200, 120, 30), "globe"),   # the web page
    (109, 110, (150, 60, 150), "printer"), # the model's web page
]


def start_button(path, face, motif, pressed, width=56, height=40):
    """A rounded face with a light motif; the pressed picture is darker and moved by one
    pixel, so that the press shows."""
    shift = 1 if pressed else 0
    dark = 0.7 if pressed else 1.0

    def shade(c):
        return tuple(int(v * dark) for v in c)

    def colour_at(x, y):
        x -= shift
        y -= shift
        inside = 2 <= x < width - 3 and 2 <= y < height - 3
        corner = (x < 5 or x >= width - 6) and (y < 5 or y >= height - 6)
        if not inside or corner:
            return (236, 233, 216)
        light = (250, 250, 245)
        cx, cy = width // 2, height // 2
        if motif == "list" and 12 <= x < width - 12 and (y - 9) % 7 < 3 and 9 <= y < height - 9:
            return light
        if motif == "sheet" and 18 <= x < width - 18 and 7 <= y < height - 7:
            return light if not (x - 18 > (width - 36) - 8 and y < 15) else shade(face)
        if motif == "globe":
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d < 14 ** 2 and (d > 11 ** 2 or abs(x - cx) < 2 or abs(y - cy) < 2):
                return light
        if motif == "printer" and (12 <= x < width - 12 and 14 <= y < 28 or
                                   18 <= x < width - 18 and 7 <= y < 33):
            return light if 14 <= y < 28 or 28 <= y < 33 else (210, 210, 200)
        return shade(face)

    bitmap24(path, width, height, colour_at)


ARROW_SIZE = (28, 22)
# The first id of each button state's image, mask and shade (three ids in that order).
ARROW_STATES = {"down": {"disabled": 800, "focused": 803, "pressed": 806, "normal": 809},
                "up": {"disabled": 812, "focused": 815, "pressed": 818, "normal": 821}}


def arrow_faces(direction, state):
    """A raised (or, pressed, sunken) frame with a triangle pointing up or down. The mask marks
    the face around the triangle, which takes the button-face colour; the shade marks the
    triangle of a disabled button, which is drawn darkened by the face colour."""
    width, height = ARROW_SIZE
    shift = 1 if state == "pressed" else 0

    def in_arrow(x, y):
        x, y = x - shift, y - shift
        top, bottom = 6, 15
        if not top <= y <= bottom:
            return False
        step = (y - top) if direction == "up" else (bottom - y)
        half = step * 7 // (bottom - top)
        return abs(x - width // 2) <= half

    def edge(x, y):
        if x == 0 or y == 0:
            return "dark" if state == "pressed" else "light"
        if x == width - 1 or y == height - 1:
            return "light" if state == "pressed" else "dark"
        if state == "focused" and (x == 1 or y == 1 or x == width - 2 or y == height - 2):
            return "focus"
        return None

    def image(x, y):
        e = edge(x, y)
        if e == "light":
            return (250, 250, 250)
        if e == "dark":
            return (90, 90, 90)
        if e == "focus":
            return (160, 80, 20)
        if in_arrow(x, y):
            return (150, 150, 150) if state == "disabled" else (140, 70, 20)
        return (200, 200, 200)

    def mask(x, y):
        return 255 if edge(x, y) is None and not in_arrow(x, y) else 0

    def shade(x, y):
        return 255 if state == "disabled" and in_arrow(x, y) else 0

    return image, mask, shade


def arrows(folder):
    width, height = ARROW_SIZE
    for direction, states in ARROW_STATES.items():
        for state, first in states.items():
            image, mask, shade = arrow_faces(direction, state)
            write_bmp(os.path.join(folder, "arrow%d.bmp" % first), width, height, 24, image)
            write_bmp(os.path.join(folder, "arrow%d.bmp" % (first + 1)), width, height, 8, mask,
                      GREYS)
            write_bmp(os.path.join(folder, "arrow%d.bmp" % (first + 2)), width, height, 8, shade,
                      GREYS)


if __name__ == "__main__":
    if sys.argv[1] == "--start-buttons":
        folder = sys.argv[2]
        for normal, pressed, face, motif in START_BUTTONS:
            start_button(f"{folder}/start{normal}.bmp", face, motif, False)
            start_button(f"{folder}/start{pressed}.bmp", face, motif, True)
        sys.exit(0)
    if sys.argv[1] == "--arrows":
        arrows(sys.argv[2])
        sys.exit(0)
    banner(sys.argv[1])
    icon(sys.argv[2])
    if len(sys.argv) > 3:
        chart(sys.argv[3])
