// SPDX-License-Identifier: MIT
#pragma once

// The passes of a sweep worked out before it runs, for sweeps that split
// their steps. Internal to the sweeps.

#include <cstdint>
#include <vector>

#include "core/plane_state.h"
#include "core/walk_pieces.h"

namespace chaosplane {

struct PlannedPass {
  double multiplier;
  std::int32_t moving;     // the pass's moving steps (the others are idle)
  std::int64_t firstStep;  // moving steps of the sweep before this pass
};

struct SweepPlan {
  std::vector<PlannedPass> passes;
  std::int64_t movingSteps = 0;
  std::int32_t iterations = 0;          // Iterations after the sweep
  double multiplierAfter = 0.0;         // TravelMultiplier after the sweep
  bool complete = false;                // false: too many passes to plan
  std::vector<std::int32_t> runPasses;  // passes of each Run, for Runs in a row
};

// Passes the plan holds at most; a sweep with more runs serially.
inline constexpr std::size_t MostPlannedPasses = std::size_t{1} << 22;

// The passes RunSweep performs from this state: the same multipliers by the
// same repeated addition, the same idle steps and the same end.
SweepPlan PlanSweep(const PlaneState& state);
// The passes of that many Runs in a row, one after another.
SweepPlan PlanRuns(const PlaneState& state, std::int32_t runs);

// The moving steps first .. last - 1 of the plan as pieces of its passes.
std::vector<walk::Piece> PiecesOf(const SweepPlan& plan, std::int64_t first, std::int64_t last);

}  // namespace chaosplane
