#!/usr/bin/env python3
"""Draws the editor's icon, a music note before a ringed planet, in the 16 standard colours.

Writes icons/grvx3-soundtrack-editor-SIZE.png for each size asked (default 32 and 48), as
4-bit palette PNGs with colour 0 transparent; icons/grvx3-soundtrack-editor-SIZE.xpm, the same
images as C source, which the Linux window compiles in as its icon; and
icons/grvx3-soundtrack-editor.ico, the Windows program's icon, with 16, 32 and 48 pixel images in
the same 16 colours. Usage: make-icon.py [SIZE...]
"""
import math
import os
import struct
import sys
import zlib

# The 16 colours of the standard palette; index 0 stands for transparent.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
CLEAR, NAVY, TEAL, BLUE, YELLOW, WHITE = 0, 4, 6, 12, 11, 15


def pixel(u, v):
    """The colour index at (u, v), both in 0..1 from the top left."""
    x, y = u - 0.5, v - 0.5
    # The note: a head low left of centre, a stem up its right side and a flag.
    head = ((x + 0.06) / 0.13) ** 2 + ((y - 0.2) / 0.09) ** 2
    if head <= 1.0 or (0.05 <= x <= 0.1 and -0.32 <= y <= 0.2) or (
            0.1 <= x <= 0.26 and -0.32 <= y <= -0.32 + 0.18 * (1 - (x - 0.1) / 0.16)):
        return WHITE if head > 0.55 or x > 0.04 else YELLOW
    # The ring, tilted, in front of the planet below its middle and behind it above.
    ring = ((x * 0.94 + y * 0.34) / 0.47) ** 2 + ((y * 0.94 - x * 0.34) / 0.14) ** 2
    on_ring = 0.78 <= ring <= 1.0
    planet = x * x + y * y <= 0.3 ** 2
    if on_ring and (not planet or y * 0.94 - x * 0.34 > 0):
        return YELLOW
    if planet:
        shade = x * 0.6 - y * 0.8
        return BLUE if shade < -0.02 else NAVY
    if x * x + y * y <= 0.49 ** 2 and (int(u * 97) * 31 + int(v * 89) * 17) % 53 == 0:
        return TEAL
    return CLEAR


def image(size):
    """The colour indexes of a size x size image, row by row from the top."""
    rows = []
    for row in range(size):
        indexes = []
        for column in range(size):
            # Four samples a pixel keep the edges even; the most frequent colour wins.
            votes = {}
            for du in (0.25, 0.75):
                for dv in (0.25, 0.75):
                    c = pixel((column + du) / size, (row + dv) / size)
                    votes[c] = votes.get(c, 0) + 1
            indexes.append(max(sorted(votes), key=lambda c: votes[c]))
        rows.append(indexes)
    return rows


def nibbles(indexes):
    """Two colour indexes to a byte, the left pixel in the high half."""
    return bytes((indexes[i] << 4) | indexes[i + 1] for i in range(0, len(indexes), 2))


def png(size):
    rows = [b"\0" + nibbles(indexes) for indexes in image(size)]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)
    palette = b"".join(bytes(c) for c in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"tRNS", b"\0") + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def xpm(size):
    """The image as an X pixmap: a C array of strings, one character a pixel (its colour index in
    hex, 0 clear). The toolkit reads it straight from the array, with no image decoder to load."""
    lines = ['"%d %d %d 1"' % (size, size, len(PALETTE))]
    for index, (r, g, b) in enumerate(PALETTE):
        colour = "None" if index == CLEAR else "#%02X%02X%02X" % (r, g, b)
        lines.append('"%x c %s"' % (index, colour))
    lines += ['"%s"' % "".join("%x" % c for c in indexes) for indexes in image(size)]
    return ("/* XPM */\nstatic const char* const grvx3_icon_%d[] = {\n" % size +
            "".join("    %s,\n" % line for line in lines) + "};\n")


def padded(row):
    """A bitmap row padded to whole 32-bit words."""
    return row + b"\0" * (-len(row) % 4)


def ico(sizes):
    """An icon file with one 4-bit image a size: colour bits and a mask in which colour 0 is clear.

    Each image is a device-independent bitmap, stored bottom row first, whose header counts the
    height of the colour bits and the mask together.
    """
    images = []
    for size in sizes:
        rows = image(size)
        colours = b"".join(padded(nibbles(indexes)) for indexes in reversed(rows))
        mask = b""
        for indexes in reversed(rows):
            bits = [1 if c == CLEAR else 0 for c in indexes]
            mask += padded(bytes(
                sum(bit << (7 - j) for j, bit in enumerate(bits[i:i + 8]))
                for i in range(0, size, 8)))
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0,
                             len(colours) + len(mask), 0, 0, 16, 0)
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
        images.append((size, header + palette + colours + mask))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def main():
    sizes = [int(s) for s in sys.argv[1:]] or [32, 48]
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
    os.makedirs(folder, exist_ok=True)
    for size in sizes:
        with open(os.path.join(folder, "grvx3-soundtrack-editor-%d.png" % size), "wb") as out:
            out.write(png(size))
        with open(os.path.join(folder, "grvx3-soundtrack-editor-%d.xpm" % size), "w") as out:
            out.write(xpm(size))
    with open(os.path.join(folder, "grvx3-soundtrack-editor.ico"), "wb") as out:
        out.write(ico([16, 32, 48]))


if __name__ == "__main__":
    main()
