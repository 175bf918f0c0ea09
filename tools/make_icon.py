#!/usr/bin/env python3
"""Draws the application icon, a framed landscape picture, as a 32 x 32 icon with a 256-colour
palette, and writes resources/Kordava.ico. Standard library only; run it again to re-make it."""

import math
import struct
import sys
from pathlib import Path

SIZE = 32


def landscape(x, y):
    """The colour of pixel (x, y), y counted from the top; None for transparent."""
    # Picture frame: a dark outline, a gilded band with a lighter inner bevel.
    if x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return (72, 40, 16)
    if x in (1, 2, SIZE - 3, SIZE - 2) or y in (1, 2, SIZE - 3, SIZE - 2):
        shade = 40 if (x + y) % 7 == 0 else 0
        return (200 - shade, 150 - shade, 48)
    if x == 3 or y == 3:
        return (110, 70, 24)
    if x == SIZE - 4 or y == SIZE - 4:
        return (240, 210, 120)
    # Inside: sky, sun, mountains, a green hill with a lake.
    sun = math.hypot(x - 22.5, y - 9.5)
    mountain = 8 + abs(x - 11) * 1.1
    hill = 22 + 2.5 * math.sin(x / 4.0)
    if y >= hill:
        if 17 <= x <= 25 and y >= 25 and y <= 26:
            return (60, 110, 200)  # lake
        return (40 + (y - 20) * 4, 140 + (x % 3) * 6, 40)
    if y >= mountain:
        if y < mountain + 2.5:
            return (245, 245, 250)  # snow
        return (110, 100, 120)
    if sun < 3.2:
        return (255, 225, 60)
    if sun < 4.2:
        return (255, 200, 120)
    t = (y - 4) / 18.0
    return (int(80 + 90 * t), int(140 + 70 * t), int(230 + 20 * t))


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent /
               "resources" / "Kordava.ico")
    pixels = [[landscape(x, y) for x in range(SIZE)] for y in range(SIZE)]
    palette = sorted({c for row in pixels for c in row})
    if len(palette) > 256:
        raise SystemExit(f"{len(palette)} colours do not fit a 256-colour palette")
    palette += [(0, 0, 0)] * (256 - len(palette))
    index = {c: i for i, c in enumerate(palette)}

    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    xor = b"".join(bytes(index[c] for c in pixels[y]) for y in reversed(range(SIZE)))
    mask = bytes(SIZE // 8 * SIZE)  # every pixel opaque; rows are exactly 32 bits
    image = header + colours + xor + mask

    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    out.write_bytes(directory + entry + image)


if __name__ == "__main__":
    main()
