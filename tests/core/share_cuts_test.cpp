// SPDX-License-Identifier: MIT
#include "core/share_cuts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace chaosplane {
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

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareCutsTest,
    ::testing::Values(CutCase{"full_sweep_two", 0.01, 2.0, 0.001, true, 2},
                      CutCase{"full_sweep_seven", 0.01, 2.0, 0.001, true, 7},
                      CutCase{"inside_only", 0.3, 0.7, 0.01, true, 3},
                      CutCase{"vertices_outside", 0.3, 0.7, 0.01, false, 4},
                      CutCase{"one_pass_many_shares", 0.5, 0.5, 0.001, true, 64}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return param.param.name; });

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

}  // namespace
}  // namespace chaosplane
