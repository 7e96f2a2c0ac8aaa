#!/usr/bin/env python3
"""The buildings' round icons, as the sample draws them, keep their emblem
on their disc: nothing of a tab's or a task line's icon lies beyond its
circle, where it would stand over the tab's plate or the line beside it.

    building_icons.py FOLDER

FOLDER holds the icons, each BUILDING_normal.png a square picture with its
disc filling it.  Exit status 1 names each icon that draws outside its disc.
"""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png  # noqa: E402


def pixels_off_disc(path):
    width, height, bpp, rows = read_png(path)
    if bpp != 4:
        return None
    r = width / 2
    count = 0
    for y in range(height):
        for x in range(width):
            # half a pixel beyond the circle for its smoothed rim
            if ((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5 > r + 0.5 and rows[y][x * 4 + 3] != 0:
                count += 1
    return count


def main(argv):
    icons = sorted(glob.glob(os.path.join(argv[1], "*_normal.png")))
    if not icons:
        print(f"no building icons in {argv[1]}")
        return 1
    failed = False
    for icon in icons:
        count = pixels_off_disc(icon)
        if count is None:
            print(f"{os.path.basename(icon)}: no alpha channel")
            failed = True
        elif count:
            print(f"{os.path.basename(icon)}: {count} pixels drawn outside the disc")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
