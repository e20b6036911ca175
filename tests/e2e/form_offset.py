#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Finds how far below the window's top the form starts (the menu bar's height):
the first row under which the plot's black frame shows, 16 pixels into the form.

Usage: form_offset.py SHOT.ppm WINDOW_X WINDOW_Y
Prints the offset and exits 0, or exits 1 when no frame is found."""
import sys

from plot_check import BLACK, PLOT, read_ppm


def main():
    path, left, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    width, height, pixels = read_ppm(path)

    def pixel(x, y):
        offset = 3 * (y * width + x)
        return tuple(pixels[offset:offset + 3])

    plot_left = left + 16
    for offset in range(0, 120):
        plot_top = top + 16 + offset
        if plot_top + PLOT > height or plot_left + PLOT > width:
            break
        top_row = all(pixel(plot_left + x, plot_top) == BLACK for x in range(PLOT))
        left_column = all(pixel(plot_left, plot_top + y) == BLACK for y in range(PLOT))
        if top_row and left_column:
            print(offset)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
