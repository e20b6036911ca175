// SPDX-License-Identifier: MIT
#pragma once

// The built-in palettes' tables, one file each, written by
// render/palettes/generate_palettes.py.
#include "render/palette.h"

namespace chaosplane::palettes {

extern const Palette ViridisTable;
extern const Palette MagmaTable;
extern const Palette InfernoTable;
extern const Palette PlasmaTable;
extern const Palette CividisTable;
extern const Palette TurboTable;
extern const Palette TwilightTable;
extern const Palette HsvTable;
extern const Palette GrayTable;

}  // namespace chaosplane::palettes
