// SPDX-License-Identifier: MIT
#include "core/sweep_plan.h"

#include <algorithm>

namespace chaosplane {
namespace {

// Steps of a pass that only count: step i (from 1) idles while
// iterations + i < SkipThreshold.
std::int32_t IdleSteps(std::int32_t iterations) {
  // If iterations = SkipThreshold − 5, steps i = 1 … 4 have iterations + i below SkipThreshold,
  // and this gives 4.
  const std::int64_t idle = std::int64_t{SkipThreshold} - 1 - iterations;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(idle, 0, StepsPerPass));
}

}  // namespace

SweepPlan PlanSweep(const PlaneState& state) { return PlanRuns(state, 1); }

SweepPlan PlanRuns(const PlaneState& state, std::int32_t runs) {
  SweepPlan plan;
  // iterations carries over from run to run, while the multiplier starts again at TravelFrom for
  // each run.
  std::int32_t iterations = state.Iterations;
  double multiplier = state.TravelFrom;
  for (std::int32_t run = 0; run < runs; ++run) {
    const std::size_t before = plan.passes.size();
    multiplier = state.TravelFrom;
    while (multiplier <= state.TravelTo) {
      if (plan.passes.size() == MostPlannedPasses) {
        // Returned early with complete still false, so the caller runs the sweep serially.
        return plan;
      }
      const std::int32_t moving = StepsPerPass - IdleSteps(iterations);
      iterations = static_cast<std::int32_t>(
          std::min<std::int64_t>(std::int64_t{iterations} + StepsPerPass, CounterLimit));
      plan.passes.push_back({multiplier, moving, plan.movingSteps});
      plan.movingSteps += moving;
      const double next = state.TravelStep + multiplier;
      // A step that does not raise the double (zero, negative or too small to change it) ends the
      // run after this pass instead of looping forever; multiplier still takes next.
      const bool advanced = next > multiplier;
      multiplier = next;
      if (!advanced) {
        break;
      }
    }
    // The passes this run added.
    plan.runPasses.push_back(static_cast<std::int32_t>(plan.passes.size() - before));
  }
  plan.iterations = iterations;
  plan.multiplierAfter = multiplier;
  plan.complete = true;
  return plan;
}

std::vector<walk::Piece> PiecesOf(const SweepPlan& plan, std::int64_t first, std::int64_t last) {
  std::vector<walk::Piece> pieces;
  // The last pass that starts at or before first.
  auto pass = std::upper_bound(
      plan.passes.begin(), plan.passes.end(), first,
      [](std::int64_t step, const PlannedPass& planned) { return step < planned.firstStep; });
  // Steps back to the pass that holds first, or stays at the first pass when first lies before all
  // of them.
  if (pass != plan.passes.begin()) {
    --pass;
  }
  for (; pass != plan.passes.end() && pass->firstStep < last; ++pass) {
    const std::int64_t begin = std::max(first, pass->firstStep);
    const std::int64_t end = std::min(last, pass->firstStep + pass->moving);
    // Each pass overlapping first .. last - 1 gives its clipped part, and an empty overlap gives
    // no piece.
    if (end > begin) {
      pieces.push_back({pass->multiplier, static_cast<std::int32_t>(end - begin)});
    }
  }
  return pieces;
}

}  // namespace chaosplane
