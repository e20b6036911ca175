// SPDX-License-Identifier: MIT
#pragma once

// Where a round of a split sweep is cut into the threads' shares: at equal
// estimated time, not at equal steps. Internal to the sweeps.

#include <cstdint>
#include <vector>

#include "core/sweep_plan.h"

namespace chaosplane {

// What a moving step of a pass that may leave the plane costs against one of
// a pass that cannot, measured on the full sweep of the triangle split in
// two: the passes above 1.00 take about 17 % longer a step, for the landing
// test and the landings scattered over the whole grid.
inline constexpr double LeavingStepCost = 1.17;

// The estimated cost of each pass's moving steps, summed up: costs[p] is the
// cost of the passes before p, costs.back() the whole plan's. A pass can
// leave the plane when its multiplier lies outside [0, 1] or a vertex outside
// the plane (verticesInPlane false).
struct PlanCosts {
  std::vector<double> before;   // one per pass, and the total last
  std::vector<double> perStep;  // one per pass
};
PlanCosts CostsOf(const SweepPlan& plan, bool verticesInPlane);

// The estimated cost of the plan's moving steps 0 .. step - 1.
double CostBefore(const SweepPlan& plan, const PlanCosts& costs, std::int64_t step);

// The moving steps first .. last - 1 of the plan cut into that many shares of
// about equal cost, none longer than longest steps: shares + 1 boundaries,
// from first to last, never decreasing.
std::vector<std::int64_t> CutByCost(const SweepPlan& plan, const PlanCosts& costs,
                                    std::int64_t first, std::int64_t last, std::int32_t shares,
                                    std::int64_t longest);

// The moving steps first .. last - 1 cut into shares for threads that take
// them one after another as they come free: each costs half of what is left
// divided among the threads, at most a 16th of the whole divided among them
// and at least a 256th, so that the shares shrink towards the end and the
// threads end together, and small enough that the shares' passes become final
// in steps of a few percent. None is longer than longest steps or, but for the
// last, shorter than shortest. Boundaries from first to last, increasing.
std::vector<std::int64_t> CutForTaking(const SweepPlan& plan, const PlanCosts& costs,
                                       std::int64_t first, std::int64_t last, std::int32_t threads,
                                       std::int64_t longest, std::int64_t shortest);

}  // namespace chaosplane
