#!/usr/bin/env python3
"""Draws the settings dialog's 24 x 24 pictures and writes them as 32-bit icons with a
transparent background into resources/: the three red render-mode pictures (points, wire frame,
solid) and the wire cube with its back side faded (back faces hidden) and drawn all in black
(back faces shown). Standard library only; run it again to re-make them."""

import struct
import sys
from pathlib import Path

SIZE = 24
RED = (220, 0, 0)
BLACK = (0, 0, 0)
FADED = (192, 192, 192)

# The triangle of the render-mode pictures, and the cube: front square, back square.
TRIANGLE = [(12, 3), (2, 20), (21, 20)]
FRONT = [(3, 9), (14, 9), (14, 20), (3, 20)]
BACK = [(9, 3), (20, 3), (20, 14), (9, 14)]


class Canvas:
    def __init__(self):
        self.pixels = [[None] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def line(self, a, b, colour):
        """Bresenham's line from a to b, both ends included."""
        (x0, y0), (x1, y1) = a, b
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, colour)
            if (x0, y0) == (x1, y1):
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, corners, colour):
        for i, corner in enumerate(corners):
            self.line(corner, corners[(i + 1) % len(corners)], colour)

    def fill_polygon(self, corners, colour):
        """Fills the pixels whose centres lie inside the polygon, then draws its outline."""
        for y in range(SIZE):
            cy = y + 0.5
            crossings = []
            for i, (x0, y0) in enumerate(corners):
                x1, y1 = corners[(i + 1) % len(corners)]
                if (y0 <= cy) != (y1 <= cy):
                    crossings.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            crossings.sort()
            for left, right in zip(crossings[::2], crossings[1::2]):
                for x in range(SIZE):
                    if left <= x + 0.5 <= right:
                        self.dot(x, y, colour)
        self.polygon(corners, colour)

    def plus(self, centre, colour):
        x, y = centre
        for d in range(-2, 3):
            self.dot(x + d, y, colour)
            self.dot(x, y + d, colour)

    def mark(self, corner, colour):
        """A small square mark, 3 x 3, centred on a corner."""
        x, y = corner
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                self.dot(x + dx, y + dy, colour)


def points():
    canvas = Canvas()
    for corner in [(12, 5), (4, 19), (20, 19)]:
        canvas.plus(corner, RED)
    return canvas


def wire():
    canvas = Canvas()
    canvas.polygon(TRIANGLE, RED)
    return canvas


def solid():
    canvas = Canvas()
    canvas.fill_polygon(TRIANGLE, RED)
    return canvas


def cube(back_colour):
    canvas = Canvas()
    canvas.polygon(BACK, back_colour)
    for front, back in zip(FRONT, BACK):
        canvas.line(front, back, back_colour)
    for corner in BACK:
        canvas.mark(corner, back_colour)
    # The front square is drawn last, over whatever of the back side crosses it.
    canvas.polygon(FRONT, BLACK)
    for corner in FRONT:
        canvas.mark(corner, BLACK)
    return canvas


def icon_bytes(canvas):
    """One 24 x 24 image, 32 bits a pixel with alpha, plus the 1-bit mask for old readers."""
    colour_rows, mask_rows = [], []
    for row in reversed(canvas.pixels):  # bottom-up
        colour_rows.append(b"".join(
            struct.pack("<BBBB", c[2], c[1], c[0], 255) if c else b"\0\0\0\0" for c in row))
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 1 << (31 - x)
        mask_rows.append(struct.pack(">I", bits))  # 24 bits padded to 32
    image = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image += b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


PICTURES = {
    "Form2Points.ico": points,
    "Form2Wire.ico": wire,
    "Form2Solid.ico": solid,
    "Form2BackHidden.ico": lambda: cube(FADED),
    "Form2BackShown.ico": lambda: cube(BLACK),
}


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent.parent / "resources"
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        (out / name).write_bytes(icon_bytes(draw()))
        print(out / name)


if __name__ == "__main__":
    main()
