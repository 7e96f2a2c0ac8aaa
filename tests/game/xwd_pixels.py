#!/usr/bin/env python3
"""Reads a 24- or 32-bit TrueColor picture that xwd wrote.

    xwd_pixels.py FILE size            prints "WIDTHxHEIGHT"
    xwd_pixels.py FILE X,Y [X,Y ...]   one line a point: "X,Y RRGGBB"

Exit status 2 when the picture cannot be read or a point lies outside it.
"""
import struct
import sys


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError("too short for an xwd header")
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height, byte_order = fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    colours = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("not a 24- or 32-bit ZPixmap xwd picture")
    masks = fields[14:17]
    start = header_size + colours * 12
    if len(data) < start + bytes_per_line * height:
        raise ValueError("the picture's rows are cut short")
    return width, height, data, start, bytes_per_line, bits_per_pixel // 8, byte_order, masks


def colour_at(picture, x, y):
    width, height, data, start, pitch, size, byte_order, masks = picture
    at = start + y * pitch + x * size
    value = int.from_bytes(data[at:at + size], "little" if byte_order == 0 else "big")
    channels = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        channels.append((value & mask) >> shift)
    return "%02X%02X%02X" % tuple(channels)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        picture = read_xwd(argv[1])
    except (OSError, ValueError, struct.error) as error:
        print("%s: %s" % (argv[1], error), file=sys.stderr)
        return 2
    if argv[2] == "size":
        print("%dx%d" % (picture[0], picture[1]))
        return 0
    for point in argv[2:]:
        x, y = (int(v) for v in point.split(","))
        if not (0 <= x < picture[0] and 0 <= y < picture[1]):
            print("%s lies outside the %dx%d picture" % (point, picture[0], picture[1]), file=sys.stderr)
            return 2
        print("%s %s" % (point, colour_at(picture, x, y)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
