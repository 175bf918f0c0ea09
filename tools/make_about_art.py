#!/usr/bin/env python3
"""Draws the about box's two 176 x 28 banners (the maker's and the engine's, on black) as
256-colour BMP files, and the texture viewer's 16 x 16 information picture (a miniature of the
maker's logo on a transparent ground) as an icon. Standard library only; run it again to re-make
them: resources/MakerBanner.bmp, resources/EngineBanner.bmp, resources/Information.ico."""

import math
import struct
import sys
from pathlib import Path

BANNER_W, BANNER_H = 176, 28

# A 5 x 7 pixel font with the letters the banners use; "#" is ink.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def text_pixels(text, scale, spacing):
    """The ink pixels (x, y) of `text` drawn with the font at `scale`, letters `spacing` apart."""
    ink = []
    x0 = 0
    for ch in text:
        for row, line in enumerate(FONT[ch]):
            for col, cell in enumerate(line):
                if cell == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            ink.append((ch, x0 + col * scale + dx, row * scale + dy))
        x0 += 5 * scale + spacing
    return ink, x0 - spacing


def logo(x, y, size):
    """The maker's logo at (x, y) of a size x size square: a red-to-gold disc with a white V, or
    None outside the disc."""
    c = (size - 1) / 2.0
    r = size / 2.0
    d = math.hypot(x - c, y - c)
    if d > r - 0.3:
        return None
    u, v = (x - c) / r, (y - c) / r
    # The V: two strokes from the top corners meeting low in the middle.
    if -0.55 <= v <= 0.55:
        t = (v + 0.55) / 1.1
        centre_left = -0.5 + 0.5 * t
        centre_right = 0.5 - 0.5 * t
        width = 0.2
        if abs(u - centre_left) < width or abs(u - centre_right) < width:
            return (255, 255, 255)
    if d > r - 1.2:
        return (120, 20, 10)  # dark rim
    t = (y / (size - 1))
    return (int(230 + 20 * (1 - t)), int(60 + 140 * t), int(20 + 20 * t))


def maker_banner():
    img = [[(0, 0, 0)] * BANNER_W for _ in range(BANNER_H)]
    # "VARNEL" in large coloured letters, one colour per letter, "SOFTWARE" small and white.
    colours = [(255, 64, 48), (255, 150, 40), (250, 220, 60), (90, 210, 80), (60, 160, 255),
               (190, 110, 255)]
    x0 = 10
    for i, ch in enumerate("VARNEL"):
        glyph, _ = text_pixels(ch, 2, 0)
        for _, x, y in glyph:
            # A light top edge on every letter for a little depth.
            shade = 1.0 if y >= 2 else 1.3
            r, g, b = colours[i]
            img[3 + y][x0 + x] = (min(255, int(r * shade)), min(255, int(g * shade)),
                                  min(255, int(b * shade)))
        x0 += 10 + 4
    small, small_width = text_pixels("SOFTWARE", 1, 3)
    left = 10 + (6 * 14 - 4 - small_width) // 2
    for _, x, y in small:
        img[19 + y][left + x] = (255, 255, 255)
    # The logo at the right, 24 x 24, centred vertically.
    for y in range(24):
        for x in range(24):
            c = logo(x, y, 24)
            if c:
                img[2 + y][BANNER_W - 30 + x] = c
    return img


def engine_banner():
    img = [[(0, 0, 0)] * BANNER_W for _ in range(BANNER_H)]
    # A beige chequered block behind the right end of the name.
    for y in range(4, 24):
        for x in range(122, 170):
            light = ((x - 122) // 4 + (y - 4) // 4) % 2 == 0
            img[y][x] = (222, 200, 160) if light else (190, 164, 120)
    # The name in pale square lettering with a dark shadow, so it reads over the block too.
    ink, width = text_pixels("TRUEVISION3D", 2, 2)
    left = 8
    top = 7
    for _, x, y in ink:
        sx, sy = left + x + 1, top + y + 1
        if sy < BANNER_H and sx < BANNER_W:
            img[sy][sx] = (40, 40, 48)
    for _, x, y in ink:
        img[top + y][left + x] = (226, 232, 240)
    return img


def write_bmp(path, img):
    """A bottom-up 8-bit palettised BMP."""
    h, w = len(img), len(img[0])
    palette = sorted({c for row in img for c in row})
    if len(palette) > 256:
        raise SystemExit(f"{path.name}: {len(palette)} colours do not fit 256")
    palette += [(0, 0, 0)] * (256 - len(palette))
    index = {c: i for i, c in enumerate(palette)}
    stride = (w + 3) & ~3
    rows = b"".join(bytes(index[c] for c in img[y]) + bytes(stride - w) for y in reversed(range(h)))
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    path.write_bytes(header + info + colours + rows)


def write_icon(path, pixels):
    """A one-image icon, 32-bit with alpha and the matching AND mask; None pixels transparent."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(
        b"".join(struct.pack("BBBB", c[2], c[1], c[0], 255) if c else bytes(4) for c in pixels[y])
        for y in reversed(range(size)))
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        row = bytearray(mask_stride)
        for x in range(size):
            if pixels[y][x] is None:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    path.write_bytes(directory + entry + image)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent.parent / "resources"
    write_bmp(out / "MakerBanner.bmp", maker_banner())
    write_bmp(out / "EngineBanner.bmp", engine_banner())
    write_icon(out / "Information.ico", [[logo(x, y, 16) for x in range(16)] for y in range(16)])


if __name__ == "__main__":
    main()
