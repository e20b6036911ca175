// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "case_name.h"
#include "core/internal/sweep_plan.h"

namespace chaosplane::split {
namespace {

SweepPlan Planned(double from, double to, double step) {
  PlaneState state;
  state.TravelFrom = from;
  state.TravelTo = to;
  state.TravelStep = step;
  return PlanSweep(state);
}

struct CutCase {
  const char* name;
  double from;
  double to;
  double step;
  bool verticesInPlane;
  std::int32_t shares;
};

class ShareCutsTest : public ::testing::TestWithParam<CutCase> {};

// The cuts cover the steps in order, and every share costs the same to
// within one step of the dearest kind.
TEST_P(ShareCutsTest, CutsIntoSharesOfEqualCost) {
  const CutCase& c = GetParam();
  const SweepPlan plan = Planned(c.from, c.to, c.step);
  const PlanCosts costs = CostsOf(plan, c.verticesInPlane);
  const std::vector<std::int64_t> cuts =
      CutByCost(plan, costs, 0, plan.movingSteps, c.shares, plan.movingSteps);
  ASSERT_EQ(cuts.size(), static_cast<std::size_t>(c.shares) + 1);
  EXPECT_EQ(cuts.front(), 0);
  EXPECT_EQ(cuts.back(), plan.movingSteps);
  const double share = costs.before.back() / c.shares;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    EXPECT_LE(cuts[i], cuts[i + 1]);
    const double cost = CostBefore(plan, costs, cuts[i + 1]) - CostBefore(plan, costs, cuts[i]);
    EXPECT_NEAR(cost, share, LeavingStepCost) << "share " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShareCutsTest,
                         ::testing::Values(CutCase{"full_sweep_two", 0.01, 2.0, 0.001, true, 2},
                                           CutCase{"full_sweep_seven", 0.01, 2.0, 0.001, true, 7},
                                           CutCase{"inside_only", 0.3, 0.7, 0.01, true, 3},
                                           CutCase{"vertices_outside", 0.3, 0.7, 0.01, false, 4},
                                           CutCase{"one_pass_many_shares", 0.5, 0.5, 0.001, true,
                                                   64}),
                         chaosplane::testing::CaseName());

TEST(ShareCutsTest, TheFullSweepsCheapHalfTakesMoreSteps) {
  const SweepPlan plan = Planned(0.01, 2.0, 0.001);
  const std::vector<std::int64_t> cuts =
      CutByCost(plan, CostsOf(plan, true), 0, plan.movingSteps, 2, plan.movingSteps);
  // Passes 0.01 .. 1.00 (991 of them) cost 1 a step, the 1000 above 1.1:
  // the first share runs on past 1.00 into the dearer passes.
  EXPECT_GT(cuts[1], 991 * std::int64_t{StepsPerPass});
  EXPECT_LT(cuts[1], plan.movingSteps / 2 + plan.movingSteps / 20);
  EXPECT_GT(cuts[1], plan.movingSteps / 2 - plan.movingSteps / 20);
}

TEST(ShareCutsTest, NoSharePassesTheLongest) {
  const SweepPlan plan = Planned(0.3, 0.7, 0.01);
  const std::vector<std::int64_t> cuts =
      CutByCost(plan, CostsOf(plan, true), 1000, 301000, 3, 100000);
  ASSERT_EQ(cuts.size(), 4U);
  EXPECT_EQ(cuts.front(), 1000);
  EXPECT_EQ(cuts.back(), 301000);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    EXPECT_LE(cuts[i + 1] - cuts[i], 100000);
  }
}

// Shares for threads that take them as they come free: they cover the steps
// in order, each within the longest and (but for the last) the shortest, and
// none but the last costs more than a 16th of a thread's part or the
// shortest.
TEST(ShareCutsTest, SharesToTakeShrinkTowardsTheEnd) {
  struct TakeCase {
    const char* name;
    double from;
    double to;
    std::int32_t threads;
    std::int64_t longest;
    std::int64_t shortest;
  };
  const TakeCase cases[] = {
      {"full_sweep_two", 0.01, 2.0, 2, 1 << 30, 1 << 18},
      {"full_sweep_eight", 0.01, 2.0, 8, 1 << 30, 1 << 18},
      {"longest_binds", 0.3, 0.7, 2, 700000, 1000},
      {"shortest_binds", 0.3, 0.7, 3, 1 << 30, 2000000},
  };
  for (const TakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SweepPlan plan = Planned(c.from, c.to, 0.001);
    const PlanCosts costs = CostsOf(plan, true);
    const std::vector<std::int64_t> cuts =
        CutForTaking(plan, costs, 0, plan.movingSteps, c.threads, c.longest, c.shortest);
    ASSERT_GE(cuts.size(), 2U);
    EXPECT_EQ(cuts.front(), 0);
    EXPECT_EQ(cuts.back(), plan.movingSteps);
    const double whole = costs.before.back();
    double largest = 0.0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      const std::int64_t steps = cuts[i + 1] - cuts[i];
      EXPECT_GT(steps, 0) << "share " << i;
      EXPECT_LE(steps, c.longest) << "share " << i;
      // The last share may also hold a rest shorter than the shortest.
      if (i + 2 < cuts.size()) {
        EXPECT_GE(steps, c.shortest) << "share " << i;
        const double cost = CostBefore(plan, costs, cuts[i + 1]) - CostBefore(plan, costs, cuts[i]);
        largest = std::max(largest, cost);
      }
    }
    const double bound =
        std::max(whole / (16.0 * c.threads), static_cast<double>(c.shortest) * LeavingStepCost);
    EXPECT_LE(largest, bound + 2 * LeavingStepCost);
  }
  // Without the bounds binding, the last share is at most a 256th of a
  // thread's part and the first is a 16th of it.
  const SweepPlan plan = Planned(0.01, 2.0, 0.001);
  const PlanCosts costs = CostsOf(plan, true);
  const std::vector<std::int64_t> cuts =
      CutForTaking(plan, costs, 0, plan.movingSteps, 2, 1 << 30, 1 << 16);
  const double part = costs.before.back() / 2.0;
  EXPECT_NEAR(CostBefore(plan, costs, cuts[1]), part / 16.0, 2 * LeavingStepCost);
  const double last = costs.before.back() - CostBefore(plan, costs, cuts[cuts.size() - 2]);
  EXPECT_LE(last, part / 256.0 * 2.0);
  EXPECT_GT(cuts.size(), 20U);
}

}  // namespace
}  // namespace chaosplane::split
