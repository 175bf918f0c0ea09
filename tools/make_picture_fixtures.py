#!/usr/bin/env python3
"""Writes the hostile pictures of the picture fuzzer's seed corpus (tests/fuzz/corpus/picture/):
BMPs whose palettes are shorter than their pixels' indices reach, OS/2 and top-down BMPs, a BMP
header claiming a billion pixels a row, a TGA one byte short of its pixels, a GIF whose canvas
the decoder would hold three times over, JPGs (from tests/data/jpeg/) without a scan or with a
quantisation table that nothing defines, and a PNG that copies from a distance of 0. Standard
library only; run it again to re-make them."""

import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORPUS = ROOT / "tests" / "fuzz" / "corpus" / "picture"
BASELINE = (ROOT / "tests" / "data" / "jpeg" / "baseline_420.jpg").read_bytes()


def bmp(width, height, bits, palette, rows, os2=False):
    """A BMP of `rows` (bytes, each padded to four), with `palette` as (r, g, b) entries."""
    if os2:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        colours = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835,
                           len(palette), 0)
        colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(info) + len(colours)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + info + colours + rows


def tga(width, height, pixels):
    """An uncompressed 32-bit TGA, its rows bottom first; `pixels` may be short."""
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8) + pixels


def gif(width, height, data_bytes):
    """A GIF whose canvas is `width` x `height`, with one 1 x 1 frame: its codes (clear, index 0,
    end) padded to `data_bytes` bytes of sub-blocks."""
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes(6)
    frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02"
    data = b"\x44\x01" + bytes(data_bytes - 2)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return head + frame + blocks + b"\x00\x3b"


def jpeg_without_scans(jpeg):
    """The JPG cut before its first scan, with an end marker."""
    return jpeg[:jpeg.index(b"\xff\xda")] + b"\xff\xd9"


def jpeg_table_undefined(jpeg):
    """The JPG with its frame's last component taking quantisation table 3."""
    frame = jpeg.index(b"\xff\xc0")
    at = frame + 12 + 3 * (jpeg[frame + 9] - 1)
    return jpeg[:at] + b"\x03" + jpeg[at + 1:]


def png_copying_from_nowhere():
    """An 8 x 1 RGB PNG: the row's filter byte, then its 24 bytes copied from a distance of 0
    (distance code 30, which deflate does not have), in one block of fixed codes."""
    bits = []
    def put(value, n):  # least significant bit first
        bits.extend((value >> i) & 1 for i in range(n))
    def code(value, n):  # a Huffman code, most significant bit first
        bits.extend((value >> i) & 1 for i in reversed(range(n)))
    put(1, 1), put(1, 2)          # the last block, fixed codes
    code(0x30, 8)                 # literal 0
    code(270 - 256, 7), put(1, 2)  # length 24
    code(30, 5)                   # distance code 30
    code(0, 7)                    # end of block
    bits += [0] * (-len(bits) % 8)
    deflate = bytes(sum(bit << i for i, bit in enumerate(bits[at:at + 8]))
                    for at in range(0, len(bits), 8))
    def chunk(kind, content):
        return (struct.pack(">I", len(content)) + kind + content +
                struct.pack(">I", zlib.crc32(kind + content)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", b"\x78\x01" + deflate + bytes(4)) + chunk(b"IEND", b""))


FIXTURES = {
    # Two entries for indices up to 255: the decoder would read the rest of its palette unset.
    "bmp-palette-short.bmp": bmp(4, 2, 8, [(255, 0, 0), (0, 255, 0)],
                                 bytes((0, 1, 2, 255, 1, 0, 200, 3))),
    "bmp-1bit-one-entry.bmp": bmp(8, 1, 1, [(0, 0, 255)], bytes((0x55, 0, 0, 0))),
    "bmp-os2-1bit.bmp": bmp(8, 2, 1, [(0, 0, 0), (255, 255, 255)],
                            bytes((0x55, 0, 0, 0, 0xF0, 0, 0, 0)), os2=True),
    "bmp-top-down.bmp": bmp(2, -2, 24, [], bytes((0, 0, 255, 0, 255, 0, 0, 0,
                                                  255, 0, 0, 255, 255, 255, 0, 0))),
    "bmp-width-absurd.bmp": bmp(1 << 30, 1, 24, [], bytes(4)),
    "tga-short-by-a-byte.tga": tga(2, 2, bytes(range(1, 16))),
    # 5500 x 5500 carried by 11.1 kB: within the pixels a GIF's codes can give, but nine bytes a
    # canvas pixel in the decoder (picture, background, history) would be 272 MB.
    "gif-canvas-over-budget.gif": gif(5500, 5500, 11100),
    # The decoder would show the memory of samples that no scan set, or of a table never read.
    "jpg-no-scan.jpg": jpeg_without_scans(BASELINE),
    "jpg-table-undefined.jpg": jpeg_table_undefined(BASELINE),
    "png-distance-zero.png": png_copying_from_nowhere(),
}

for name, content in FIXTURES.items():
    (CORPUS / name).write_bytes(content)
    print(f"{name}: {len(content)} bytes")
