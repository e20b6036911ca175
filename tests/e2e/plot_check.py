#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks a screenshot of the window: a black one-pixel frame around the 500 x 500
plot at the given place, a gray window around it, and a picture inside it.

Usage: plot_check.py SHOT.ppm LEFT TOP [--expect-picture] [--dot X,Y ...]
--dot names a plot pixel that must be black (a vertex dot on the empty plot).
Exits 0 when the checks pass, 1 otherwise, printing what failed."""
import sys

PLOT = 500
GRAY = (0x80, 0x80, 0x80)
BLACK = (0, 0, 0)


def read_ppm(path):
    with open(path, "rb") as handle:
        data = handle.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position) + 1
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    position += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[position:]


def main():
    path, left, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    expect_picture = "--expect-picture" in sys.argv
    dots = [tuple(int(v) for v in sys.argv[i + 1].split(","))
            for i, arg in enumerate(sys.argv) if arg == "--dot"]
    width, height, pixels = read_ppm(path)

    def pixel(x, y):
        offset = 3 * (y * width + x)
        return tuple(pixels[offset:offset + 3])

    if left + PLOT > width or top + PLOT > height or left < 1 or top < 1:
        print(f"plot at {left},{top} does not fit in {width}x{height}")
        return 1
    failures = []
    ring = [(i, 0) for i in range(PLOT)] + [(i, PLOT - 1) for i in range(PLOT)]
    ring += [(0, i) for i in range(PLOT)] + [(PLOT - 1, i) for i in range(PLOT)]
    not_black = [(x, y) for x, y in ring if pixel(left + x, top + y) != BLACK]
    if not_black:
        failures.append(f"{len(not_black)} frame pixels are not black, e.g. {not_black[:3]}")
    outside = [(left - 1, top + 250), (left + PLOT, top + 250), (left + 250, top - 1),
               (left + 250, top + PLOT)]
    if any(pixel(x, y) != GRAY for x, y in outside):
        failures.append("the window around the plot is not gray")
    inside = {}
    for y in range(1, PLOT - 1):
        for x in range(1, PLOT - 1):
            colour = pixel(left + x, top + y)
            inside[colour] = inside.get(colour, 0) + 1
    coloured = sum(count for colour, count in inside.items() if colour not in (GRAY, BLACK))
    if expect_picture:
        if coloured < 1000 or len(inside) < 10:
            failures.append(f"no picture inside: {coloured} coloured pixels, {len(inside)} colours")
    elif inside.get(GRAY, 0) < (PLOT - 2) ** 2 - 10:
        failures.append("the empty plot is not gray")
    missing = [(x, y) for x, y in dots if pixel(left + x, top + y) != BLACK]
    if missing:
        failures.append(f"vertex dots not black at {missing}")
    for failure in failures:
        print("plot_check:", failure)
    if not failures:
        print(f"plot_check: frame black, {coloured} coloured pixels in {len(inside)} colours")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
