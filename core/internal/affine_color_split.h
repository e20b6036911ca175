// SPDX-License-Identifier: MIT
#pragma once

// The colour walk of affine maps split among threads: one share of the
// job's moving steps a thread, the first walked truly into the grid and its
// sums, the others from a guess into private counts and sums, then mended in
// order from the true end of the share before and added in. Internal to the
// sweeps.

#include <cstdint>

#include "core/color_walk.h"
#include "core/internal/sweep_plan.h"
#include "core/parallel_sweep.h"

namespace chaosplane::split {

// Walks the plan's colour job of the state's maps on up to threads threads
// with the serial result to the bit and returns true, or returns false having
// changed nothing when it is not worth splitting (or could not be): too few
// steps, inputs the serial sweep refuses, a cell that could reach
// CounterLimit, no room for a private grid, or walkers that start apart (in
// position and colour) and do not meet within limits.ruleTrialSteps at the
// plan's smallest or largest multiplier. Reports nothing: the caller tells
// the plan's passes once it returns.
bool SplitColorMaps(PlaneState& state, CountGrid& grid, ColorSums& sums, const ColorWalk& color,
                    RandomGenerator& generator, const SweepPlan& plan, std::int32_t threads,
                    const ParallelLimits& limits, ParallelStats& stats);

}  // namespace chaosplane::split
