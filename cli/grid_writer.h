#pragma once

#include <string>

#include "core/plane_state.h"

namespace chaosplane::cli {

// The hit counts as a NumPy file (format 1.0, little-endian int32, shape
// (500, 500), C order) in image order: row y, then column x.
std::string EncodeNpy(const HitGrid& hits);

// The hit counts as 500 lines of 500 comma-separated integers, row y per line.
std::string EncodeCsv(const HitGrid& hits);

}  // namespace chaosplane::cli
