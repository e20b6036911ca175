#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares two 500 x 500 pictures pixel by pixel, each taken from a PPM file at
a given place (a screenshot of the window, or a picture file converted to PPM).

Usage: picture_compare.py FIRST.ppm LEFT TOP SECOND.ppm LEFT TOP
Exits 0 when every pixel is equal, 1 otherwise, printing how many differ."""
import sys

from plot_check import PLOT, read_ppm


def region(path, left, top):
    width, height, pixels = read_ppm(path)
    if left < 0 or top < 0 or left + PLOT > width or top + PLOT > height:
        raise SystemExit(f"picture_compare: {path} has no 500 x 500 region at {left},{top}")
    rows = []
    for y in range(top, top + PLOT):
        start = 3 * (y * width + left)
        rows.append(pixels[start:start + 3 * PLOT])
    return rows


def main():
    first = region(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
    second = region(sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    differing = []
    for y in range(PLOT):
        if first[y] == second[y]:
            continue
        for x in range(PLOT):
            if first[y][3 * x:3 * x + 3] != second[y][3 * x:3 * x + 3]:
                differing.append((x, y))
    if differing:
        print(f"picture_compare: {len(differing)} pixels differ, e.g. {differing[:3]}")
        return 1
    print("picture_compare: all 250,000 pixels equal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
