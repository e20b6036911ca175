// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/plane_state.h"
#include "files/file_writer.h"
#include "render/scheme_renderer.h"

namespace chaosplane::cli {

using files::ByteSink;

// Any grid's counts (the view's cells and side; its largest count and colour
// multiplier are not written) in image order, row y then column x: as a NumPy
// file (format 1.0, little-endian int32, shape (side, side), C order) or as
// side lines of side comma-separated integers. Returns false when the sink
// refused a piece.
bool WriteNpy(const CountView& counts, const ByteSink& sink);
bool WriteCsv(const CountView& counts, const ByteSink& sink);

}  // namespace chaosplane::cli
