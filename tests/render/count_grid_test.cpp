// SPDX-License-Identifier: MIT
#include "core/count_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/iteration_sweep.h"
#include "reference_render.h"
#include "render/picture_surface.h"
#include "render/scheme_names.h"
#include "render/scheme_renderer.h"

namespace chaosplane {
namespace {

// Vertices in and outside the plane, and multipliers up to 1.5, so that the
// walker also leaves the plane and lands on every edge.
std::unique_ptr<PlaneState> WanderingState() {
  auto state = std::make_unique<PlaneState>();
  AddVertex(*state, 10, 490);
  AddVertex(*state, 490, 490);
  AddVertex(*state, 250, 10);
  AddVertex(*state, -40, 260);
  AddVertex(*state, 499, 0);
  state->TravelFrom = 0.3;
  state->TravelTo = 1.5;
  state->TravelStep = 0.1;
  return state;
}

TEST(CountGridTest, SidesOutsideTheRangeAreRefused) {
  for (const std::int32_t side : {0, 499, 8193, -500}) {
    EXPECT_THROW(CountGrid{side}, std::invalid_argument) << side;
  }
  const CountGrid grid(500);
  EXPECT_EQ(grid.Side(), 500);
  EXPECT_EQ(grid.CellCount(), 250000U);
  EXPECT_EQ(grid.At(499, 499), 0);
  EXPECT_EQ(CountGrid::BytesFor(8192), std::size_t{256} * 1024 * 1024);
}

class BlockSumTest : public ::testing::TestWithParam<std::int32_t> {};

// For a side of 500 * 2^k the scaled position is exact, so 2^k x 2^k blocks of
// the fine grid hold exactly the landings of one plane cell.
TEST_P(BlockSumTest, BlocksOfTheFineGridSumToThePlaneGrid) {
  const std::int32_t side = GetParam();
  const std::int32_t block = side / PlaneSize;
  auto plane = WanderingState();
  auto fine = WanderingState();
  CountGrid grid(side);
  RandomGenerator planeDraws;
  RandomGenerator fineDraws;
  EXPECT_EQ(RunSweep(*plane, planeDraws), RunSweep(*fine, grid, fineDraws));

  std::int64_t total = 0;
  std::int32_t largest = 0;
  for (std::int32_t x = 0; x < PlaneSize; ++x) {
    for (std::int32_t y = 0; y < PlaneSize; ++y) {
      std::int64_t sum = 0;
      for (std::int32_t dx = 0; dx < block; ++dx) {
        for (std::int32_t dy = 0; dy < block; ++dy) {
          const std::int32_t count = grid.At(x * block + dx, y * block + dy);
          sum += count;
          largest = std::max(largest, count);
        }
      }
      ASSERT_EQ(sum, plane->Hits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)])
          << x << "," << y;
      total += sum;
    }
  }
  EXPECT_GT(total, 500000);                           // most steps landed ...
  EXPECT_LT(total, 12 * std::int64_t{StepsPerPass});  // ... but not all
  EXPECT_EQ(grid.MaxHits, largest);
  // The walk itself is the same; the fine grid leaves the plane's grid alone.
  EXPECT_EQ(fineDraws, planeDraws);
  EXPECT_EQ(fine->WalkerX, plane->WalkerX);
  EXPECT_EQ(fine->WalkerY, plane->WalkerY);
  EXPECT_EQ(fine->Iterations, plane->Iterations);
  EXPECT_EQ(fine->MaxHits, 1.0);
  EXPECT_EQ(fine->Hits[250][250], 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, BlockSumTest, ::testing::Values(1000, 4000),
                         ::testing::PrintToStringParamName());

// The build of the walk for every processor counts in a fine grid exactly as
// the one RunSweep takes here.
TEST(CountGridTest, BaselineBuildCountsAlike) {
  auto baseline = WanderingState();
  auto chosen = WanderingState();
  CountGrid baselineGrid(2000);
  CountGrid chosenGrid(2000);
  RandomGenerator baselineDraws;
  RandomGenerator chosenDraws;
  EXPECT_EQ(RunBaselineSweep(*baseline, baselineGrid, baselineDraws),
            RunSweep(*chosen, chosenGrid, chosenDraws));
  EXPECT_TRUE(std::equal(baselineGrid.Cells(), baselineGrid.Cells() + baselineGrid.CellCount(),
                         chosenGrid.Cells()));
  EXPECT_EQ(baselineGrid.MaxHits, chosenGrid.MaxHits);
  EXPECT_EQ(baselineDraws, chosenDraws);
  EXPECT_EQ(std::memcmp(&baseline->WalkerX, &chosen->WalkerX, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&baseline->WalkerY, &chosen->WalkerY, sizeof(double)), 0);
}

TEST(CountGridTest, LandingsOnTheFarEdgeCountInTheLastCell) {
  // 8192 / 500 is not exact; a position just below 500 still counts inside.
  auto state = std::make_unique<PlaneState>();
  AddVertex(*state, 1, 1);
  state->TravelFrom = state->TravelTo = 0.0;  // the walker stays where it is
  state->Iterations = SkipThreshold;
  state->WalkerX = 499.99999999999994;
  state->WalkerY = 0.0;
  CountGrid grid(8192);
  RandomGenerator generator;
  RunSweep(*state, grid, generator);
  EXPECT_EQ(grid.At(8191, 0), StepsPerPass);
  EXPECT_EQ(grid.MaxHits, StepsPerPass);
}

// The grids of single passes (the counts after a pass minus those before it)
// add up to the final grid, and the sink sees every pass with its multiplier.
TEST(PassSinkTest, PassGridsSumToTheFinalGrid) {
  auto state = WanderingState();
  CountGrid grid(1000);
  std::vector<std::int32_t> before(grid.CellCount(), 0);
  std::vector<std::int64_t> sum(grid.CellCount(), 0);
  std::vector<std::int32_t> passes;
  std::vector<double> multipliers;
  std::vector<std::string> order;
  const PassSink passDone = [&](std::int32_t pass, double multiplier) {
    passes.push_back(pass);
    multipliers.push_back(multiplier);
    order.push_back("pass");
    for (std::size_t i = 0; i < grid.CellCount(); ++i) {
      sum[i] += grid.Cells()[i] - before[i];
      before[i] = grid.Cells()[i];
    }
  };
  const ProgressSink progress = [&](std::int32_t) { order.push_back("progress"); };
  RandomGenerator generator;
  ASSERT_EQ(RunSweep(*state, grid, generator, progress, passDone), 12);  // 0.3 .. 1.4 accumulated

  EXPECT_EQ(passes, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  double expected = 0.3;
  for (const double multiplier : multipliers) {
    EXPECT_EQ(multiplier, expected);
    expected = 0.1 + expected;
  }
  EXPECT_EQ(order.front(), "pass");
  EXPECT_EQ(order[1], "progress");
  for (std::size_t i = 0; i < grid.CellCount(); ++i) {
    ASSERT_EQ(sum[i], grid.Cells()[i]) << i;
  }
}

TEST(PassSinkTest, ThePlaneSweepReportsPassesToo) {
  auto state = std::make_unique<PlaneState>();
  AddVertex(*state, 10, 400);
  state->TravelTo = 0.6;
  state->TravelStep = 0.01;
  std::vector<std::int64_t> totals;
  RandomGenerator generator;
  const PassSink passDone = [&](std::int32_t, double) {
    std::int64_t total = 0;
    for (const std::int32_t count : state->Hits.Cells()) {
      total += count;
    }
    totals.push_back(total);
  };
  EXPECT_EQ(RunSweep(*state, generator, {}, passDone), 10);
  ASSERT_EQ(totals.size(), 10U);
  EXPECT_EQ(totals[0], StepsPerPass - SkipThreshold + 1);  // the idle steps count nothing
  EXPECT_EQ(totals[9], totals[0] + 9 * std::int64_t{StepsPerPass});
}

// A small fine grid rendered in every scheme is the direct formulas' picture
// pixel for pixel, frame included, at its own side.
TEST(RenderCountsTest, EverySchemeAtSide600MatchesTheDirectFormulas) {
  auto state = WanderingState();
  CountGrid grid(600);
  RandomGenerator generator;
  RunSweep(*state, grid, generator);
  grid.At(3, 4) = 2;  // a count beside empty cells for the neighbour schemes
  for (const std::int32_t k : {1, 7}) {
    const CountView counts{grid.Cells(), grid.Side(), grid.MaxHits, k};
    for (const std::string_view scheme : SchemeNames) {
      PictureSurface fast(600, 0x808080);
      PictureSurface direct(600, 0x808080);
      RenderCounts(counts, fast, scheme);
      testing::ReferenceRender(counts, direct, scheme);
      std::int32_t differing = 0;
      for (std::int32_t y = 0; y < 600; ++y) {
        for (std::int32_t x = 0; x < 600; ++x) {
          differing += fast.Pixel(x, y) != direct.Pixel(x, y) ? 1 : 0;
        }
      }
      EXPECT_EQ(differing, 0) << scheme << " k=" << k;
      EXPECT_EQ(fast.Pixel(599, 300), Black) << scheme;
      EXPECT_EQ(fast.Pixel(300, 599), Black) << scheme;
      EXPECT_EQ(fast.Pixel(0, 0), Black) << scheme;
    }
  }
}

}  // namespace
}  // namespace chaosplane
