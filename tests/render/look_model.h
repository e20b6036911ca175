// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "render/palette_look.h"

namespace chaosplane::testing {

// A fine grid as the palette look reads it: counts x-major, three colour sums
// a cell.
struct LookGrid {
  std::int32_t fine = 0;
  std::vector<std::int32_t> counts;
  std::vector<std::uint64_t> sums;
};

// The look painted straight from its definition, cell by cell: no tables, no
// tiles, each cell's eq-hist rank counted over the whole grid, and every power
// taken with std::pow.
std::vector<std::uint16_t> ModelLook(const LookGrid& grid, const Palette& palette,
                                     const LookSettings& settings);

}  // namespace chaosplane::testing
