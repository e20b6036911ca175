// SPDX-License-Identifier: MIT
#include "core/share_cuts.h"

#include <algorithm>
#include <cmath>

namespace chaosplane {
namespace {

// The pass that holds moving step `step`, or the last pass.
std::size_t PassOf(const SweepPlan& plan, std::int64_t step) {
  // upper_bound finds the first pass starting after step, and the one before it holds step; with
  // first steps 0, 100 and 250, step 120 gives index 1, while a step before the first pass gives
  // 0.
  const auto after = std::upper_bound(
      plan.passes.begin(), plan.passes.end(), step,
      [](std::int64_t value, const PlannedPass& pass) { return value < pass.firstStep; });
  return after == plan.passes.begin() ? 0
                                      : static_cast<std::size_t>(after - plan.passes.begin()) - 1;
}

// The first step at or after which the cost before it reaches cost.
std::int64_t StepAtCost(const SweepPlan& plan, const PlanCosts& costs, double cost) {
  // The search leaves out the total, so the pass found is the last whose cost before is at most
  // cost; a cost past the total falls in the last pass.
  const auto after = std::upper_bound(costs.before.begin(), costs.before.end() - 1, cost);
  const std::size_t pass = after == costs.before.begin()
                               ? 0
                               : static_cast<std::size_t>(after - costs.before.begin()) - 1;
  const PlannedPass& planned = plan.passes[pass];
  // ceil gives the first step at which the cost reaches cost: before 100, 1.17 a step and cost 105
  // give ceil(4.27) = 5, so firstStep + 5; the clamp keeps the step within the pass.
  const double within = std::ceil((cost - costs.before[pass]) / costs.perStep[pass]);
  const auto steps =
      static_cast<std::int64_t>(std::clamp(within, 0.0, static_cast<double>(planned.moving)));
  return planned.firstStep + steps;
}

}  // namespace

PlanCosts CostsOf(const SweepPlan& plan, bool verticesInPlane) {
  PlanCosts costs;
  costs.before.reserve(plan.passes.size() + 1);
  costs.perStep.reserve(plan.passes.size());
  double sum = 0.0;
  for (const PlannedPass& pass : plan.passes) {
    // A multiplier in [0, 1] with every vertex in the plane moves the walker between points of the
    // plane, so only such passes get the cost of 1.
    const bool staysInside = verticesInPlane && pass.multiplier >= 0.0 && pass.multiplier <= 1.0;
    const double perStep = staysInside ? 1.0 : LeavingStepCost;
    costs.before.push_back(sum);
    costs.perStep.push_back(perStep);
    sum += perStep * static_cast<double>(pass.moving);
  }
  costs.before.push_back(sum);
  return costs;
}

double CostBefore(const SweepPlan& plan, const PlanCosts& costs, std::int64_t step) {
  // With no passes, or at or past the end, the whole plan's cost is returned.
  if (plan.passes.empty() || step >= plan.movingSteps) {
    return costs.before.back();
  }
  const std::size_t pass = PassOf(plan, step);
  const auto within = static_cast<double>(step - plan.passes[pass].firstStep);
  return costs.before[pass] + within * costs.perStep[pass];
}

std::vector<std::int64_t> CutByCost(const SweepPlan& plan, const PlanCosts& costs,
                                    std::int64_t first, std::int64_t last, std::int32_t shares,
                                    std::int64_t longest) {
  std::vector<std::int64_t> cuts{first};
  const double start = CostBefore(plan, costs, first);
  const double span = CostBefore(plan, costs, last) - start;
  for (std::int32_t share = 1; share < shares; ++share) {
    // Each inner cut aims at an equal slice of the cost: a span of 300 in 3 shares aims at start +
    // 100 and start + 200.
    const double target = start + span * share / shares;
    const std::int64_t previous = cuts.back();
    const std::int64_t cut = plan.passes.empty() ? previous : StepAtCost(plan, costs, target);
    // The clamp keeps the boundaries non-decreasing and each share at most longest steps; with no
    // passes every inner cut stays where the previous one is.
    cuts.push_back(std::clamp(cut, previous, std::min(last, previous + longest)));
  }
  cuts.push_back(last);
  return cuts;
}

std::vector<std::int64_t> CutForTaking(const SweepPlan& plan, const PlanCosts& costs,
                                       std::int64_t first, std::int64_t last, std::int32_t threads,
                                       std::int64_t longest, std::int64_t shortest) {
  std::vector<std::int64_t> cuts{first};
  const double end = CostBefore(plan, costs, last);
  const double span = end - CostBefore(plan, costs, first);
  const double most = span / (16.0 * threads);
  const double least = span / (256.0 * threads);
  const std::int64_t step = std::max<std::int64_t>(shortest, 1);
  while (cuts.back() < last) {
    const std::int64_t previous = cuts.back();
    const double before = CostBefore(plan, costs, previous);
    // Half the remaining cost per thread, held between the bounds: with 4 threads and a span of
    // 1000, most is 15.625 and least about 0.98, so 1000 left gives 125, clamped to 15.625.
    const double share = std::clamp((end - before) / (2.0 * threads), least, most);
    std::int64_t cut = plan.passes.empty() ? last : StepAtCost(plan, costs, before + share);
    // The cut moves at least shortest (and at least 1) past previous, but never past last or
    // previous + longest, and the second bound wins.
    cut = std::min(std::max(cut, previous + step), std::min(last, previous + longest));
    // When what would be left is shorter than shortest and the whole rest fits in one share, the
    // rest joins this share.
    if (last - cut < step && last - previous <= longest) {
      cut = last;
    }
    cuts.push_back(cut);
  }
  return cuts;
}

}  // namespace chaosplane
