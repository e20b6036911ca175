// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "core/color_walk.h"
#include "core/iteration_sweep.h"

namespace chaosplane::testing {

// The sweep written step by step in the most direct way: branches on the
// landing test, % per draw and the largest count tracked inside the loop.
// The optimised RunSweep must give identical results.
std::int32_t ReferenceSweep(PlaneState& state, RandomGenerator& generator,
                            const ProgressSink& progress = {});

// A fine grid's counts and colour sums, held as plain vectors, x-major.
struct ReferenceColorGrid {
  std::int32_t side = 0;
  PlotView view{};
  std::vector<std::int32_t> counts{};
  std::vector<std::uint64_t> sums{};  // three a cell
  std::int32_t largest = 0;
};
ReferenceColorGrid EmptyReferenceGrid(std::int32_t side, PlotView view = {});

// The sweep with the colour coordinate, written from its definition: every
// step draws r, chooses by the rule (forbidden offsets from the last choice,
// then the first allowed vertex whose running weight exceeds r mod W),
// moves x, y, then c, and counts a landing in its view's cell with its
// palette entry, unless the cell is held at CounterLimit.
std::int32_t ReferenceColorSweep(PlaneState& state, ReferenceColorGrid& grid,
                                 const ColorWalk& color, RandomGenerator& generator);

}  // namespace chaosplane::testing
