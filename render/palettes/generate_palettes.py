#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the built-in palettes' tables from Debian's python3-matplotlib.

Entry i of each table is matplotlib's cmap(i / 255, bytes=True) without its
alpha. The tables are committed; run this again only to check or renew them:

    /usr/bin/python3 render/palettes/generate_palettes.py

It writes render/palettes/<name>_palette.cpp for each palette and
render/palettes/builtin_tables.h, and refuses a matplotlib other than 3.6.
"""

import pathlib
import sys
import textwrap

import matplotlib

# Name, then the table's origin and licence as the generated file states them
# (debian/copyright holds the same, file by file).
PALETTES = [
    ("viridis", "Nathaniel J. Smith, Stefan van der Walt and Eric Firing; CC0-1.0"),
    ("magma", "Nathaniel J. Smith and Stefan van der Walt; CC0-1.0"),
    ("inferno", "Nathaniel J. Smith and Stefan van der Walt; CC0-1.0"),
    ("plasma", "Nathaniel J. Smith and Stefan van der Walt; CC0-1.0"),
    ("cividis", "Jamie R. Nunez, Christopher R. Anderton and Ryan S. Renslow, "
                "as contributed to matplotlib; matplotlib's licence"),
    ("turbo", "Anton Mikhailov, Copyright 2019 Google LLC; Apache-2.0"),
    ("twilight", "Bastian Bechtold, as contributed to matplotlib; matplotlib's licence"),
    ("hsv", "the matplotlib development team; matplotlib's licence"),
    ("gray", "the matplotlib development team; matplotlib's licence"),
]

HERE = pathlib.Path(__file__).resolve().parent


def table_name(name):
    return name.capitalize() + "Table"


def entries(name):
    cmap = matplotlib.colormaps[name]
    rows = []
    for i in range(256):
        red, green, blue, _ = cmap(i / 255, bytes=True)
        rows.append((int(red), int(green), int(blue)))
    return rows


def table_source(name, origin):
    lines = [
        "// SPDX-License-Identifier: MIT",
        f"// The built-in palette {name}: matplotlib {matplotlib.__version__}'s",
        f"// {name}(i / 255, bytes=True) for i = 0..255, without alpha. Written by",
        "// render/palettes/generate_palettes.py; do not edit by hand.",
    ]
    lines += textwrap.wrap(f"The table's colours: {origin} (see debian/copyright).", 97,
                           initial_indent="// ", subsequent_indent="// ")
    lines += [
        '#include "render/palettes/builtin_tables.h"',
        "",
        "namespace chaosplane::palettes {",
        "",
        "// Four entries a line, as written.",
        "// clang-format off",
        f"const Palette {table_name(name)} = {{{{",
    ]
    rows = entries(name)
    for start in range(0, 256, 4):
        chunk = ", ".join(f"{{{r}, {g}, {b}}}" for r, g, b in rows[start:start + 4])
        lines.append(f"    {chunk},")
    lines += ["}};", "// clang-format on", "", "}  // namespace chaosplane::palettes", ""]
    return "\n".join(lines)


def header_source():
    lines = [
        "// SPDX-License-Identifier: MIT",
        "#pragma once",
        "",
        "// The built-in palettes' tables, one file each, written by",
        "// render/palettes/generate_palettes.py.",
        '#include "render/palette.h"',
        "",
        "namespace chaosplane::palettes {",
        "",
    ]
    lines += [f"extern const Palette {table_name(name)};" for name, _ in PALETTES]
    lines += ["", "}  // namespace chaosplane::palettes", ""]
    return "\n".join(lines)


def main():
    if not matplotlib.__version__.startswith("3.6."):
        sys.exit(f"generate_palettes.py: needs matplotlib 3.6, found {matplotlib.__version__}")
    (HERE / "builtin_tables.h").write_text(header_source())
    for name, origin in PALETTES:
        (HERE / f"{name}_palette.cpp").write_text(table_source(name, origin))


if __name__ == "__main__":
    main()
