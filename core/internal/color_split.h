// SPDX-License-Identifier: MIT
#pragma once

// The colour walk split among threads: one share of the job's steps a
// thread, the first walked truly, the others from a guess into private
// grids, then mended in order and added in. Internal to the sweeps.

#include <cstdint>

#include "core/color_walk.h"
#include "core/internal/sweep_plan.h"
#include "core/parallel_sweep.h"

namespace chaosplane::split {

// Walks the plan's colour job on up to threads threads with the serial
// result to the bit and returns true, or returns false having changed
// nothing when it is not worth splitting (or could not be): too few steps,
// no vertices, a rule that forbids every vertex, a cell that could reach
// CounterLimit, or no room for a private grid. Reports nothing: the caller
// tells the plan's passes once it returns.
bool SplitColorJob(PlaneState& state, CountGrid& grid, ColorSums& sums, const ColorWalk& color,
                   RandomGenerator& generator, const SweepPlan& plan, std::int32_t threads,
                   const ParallelLimits& limits, ParallelStats& stats);

}  // namespace chaosplane::split
