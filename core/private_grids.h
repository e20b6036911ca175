// SPDX-License-Identifier: MIT
#pragma once

// Adding a split sweep's private grids into its target. Internal to the
// sweeps.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/count_grid.h"

namespace chaosplane {

// The private grids' counts of cells begin .. end added into target with
// saturation, and the grids emptied there. Private counts are never negative
// (a guessed landing is taken back only where it was counted), so adding the
// grids one after another with saturation gives min(limit, the sum), in any
// order. Returns the largest count left in a cell that they counted in, 0 if
// none.
std::int32_t MergeCells(std::int32_t* target, std::span<std::unique_ptr<CountGrid>> grids,
                        std::size_t begin, std::size_t end);

}  // namespace chaosplane
