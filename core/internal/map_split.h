// SPDX-License-Identifier: MIT
#pragma once

// The split sweep of affine maps: the moving steps cut into a share a
// thread, each share but the first walked from a guess into a private grid,
// then mended in order from the true end of the one before. Internal to the
// sweeps.

#include <cstdint>
#include <memory>
#include <span>

#include "core/count_grid.h"
#include "core/internal/sweep_plan.h"
#include "core/parallel_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane::split {

// The plan's steps walked on grids.size() + 1 threads into target, the N x N
// cells (N = side) seen through the state's window, with the results of the
// serial sweep to the bit; largest is raised to the largest count a step
// left. Returns false, having changed nothing, when walkers that start apart
// do not meet within limits.ruleTrialSteps at the plan's smallest or largest
// multiplier (maps that do not contract there), or a share would count more
// than limits.shareSteps. Throws as the serial sweep does, before anything changes.
bool SplitMaps(PlaneState& state, std::int32_t side, std::int32_t* target,
               RandomGenerator& generator, const SweepPlan& plan,
               std::span<std::unique_ptr<CountGrid>> grids, const ParallelLimits& limits,
               ParallelStats& stats, std::int32_t& largest);

}  // namespace chaosplane::split
