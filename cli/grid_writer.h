// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "core/plane_state.h"
#include "files/file_writer.h"
#include "render/scheme_renderer.h"

namespace chaosplane::cli {

using files::ByteSink;

// Any grid's counts (the view's cells and side; its largest count and colour
// multiplier are not written) as a NumPy file (shape (side, side)) or as side
// lines of side comma-separated integers, row y then column x as below.
bool WriteNpy(const CountView& counts, const ByteSink& sink);
bool WriteCsv(const CountView& counts, const ByteSink& sink);

// The hit counts as a NumPy file (format 1.0, little-endian int32, shape
// (500, 500), C order) in image order: row y, then column x. Returns false
// when the sink refused a piece.
bool WriteNpy(const HitGrid& hits, const ByteSink& sink);

// The hit counts as 500 lines of 500 comma-separated integers, row y per line.
bool WriteCsv(const HitGrid& hits, const ByteSink& sink);

// The same files as whole texts.
std::string EncodeNpy(const HitGrid& hits);
std::string EncodeCsv(const HitGrid& hits);

}  // namespace chaosplane::cli
