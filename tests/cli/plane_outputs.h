// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "core/plane_state.h"

namespace chaosplane::cli {

// The renderer's outputs of the plane's own 500 x 500 grid, as the tests
// compare them.

// The hit counts as a NumPy file (format 1.0, little-endian int32, shape
// (500, 500), C order) and as 500 lines of 500 comma-separated integers, both
// in image order: row y, then column x.
std::string EncodeNpy(const HitGrid& hits);
std::string EncodeCsv(const HitGrid& hits);

// The summary line of a run on the plane: its largest count, no frames.
std::string RunSummary(const PlaneState& state, std::int64_t passes);

}  // namespace chaosplane::cli
