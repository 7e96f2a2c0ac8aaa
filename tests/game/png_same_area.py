#!/usr/bin/env python3
"""Tells whether an area of two PNG pictures of one size is the same.

    png_same_area.py FIRST SECOND X,Y,W,H [WHAT]

Silent with exit status 0 when every pixel of the area has the same colour
in both; otherwise prints how many differ and the box that holds them, and
exits with 1.  Exit status 2 when a picture cannot be read or the area lies
outside it.
"""
import struct
import sys
import zlib

from png_pixels import read_png


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        first = read_png(argv[1])
        second = read_png(argv[2])
    except (OSError, ValueError, zlib.error, TypeError, struct.error) as e:
        print(f"{e}", file=sys.stderr)
        return 2
    x0, y0, w, h = (int(v) for v in argv[3].split(","))
    what = " ".join(argv[4:]) or "the area"
    for width, height, _, _ in (first, second):
        if x0 < 0 or y0 < 0 or w <= 0 or h <= 0 or x0 + w > width or y0 + h > height:
            print(f"{argv[3]} lies outside a {width} x {height} picture", file=sys.stderr)
            return 2
    (_, _, bpp1, rows1), (_, _, bpp2, rows2) = first, second
    differ, box = 0, [x0 + w, y0 + h, -1, -1]
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if rows1[y][x * bpp1:x * bpp1 + 3] != rows2[y][x * bpp2:x * bpp2 + 3]:
                differ += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    if differ:
        print(f"{what}: {differ} pixels of {argv[3]} differ between {argv[1]} and {argv[2]}, "
              f"within {box[0]},{box[1]} to {box[2]},{box[3]}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
