// SPDX-License-Identifier: MIT
#include "core/iteration_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/parallel_sweep.h"
#include "reference_sweep.h"

namespace chaosplane {
namespace {

using Progress = std::vector<std::int32_t>;

// The returned sink holds the vector by reference, so the vector must outlive every sweep that is
// given the sink.
ProgressSink Record(Progress& progress) {
  return [&progress](std::int32_t percent) { progress.push_back(percent); };
}

// This is a default generator after draws calls to Next. Comparing it with the sweep's generator
// counts the values the sweep drew.
RandomGenerator AdvancedBy(std::int64_t draws) {
  RandomGenerator generator;
  for (std::int64_t i = 0; i < draws; ++i) {
    generator.Next();
  }
  return generator;
}

class SweepTest : public ::testing::Test {
 protected:
  std::unique_ptr<PlaneState> state = std::make_unique<PlaneState>();
  RandomGenerator generator;
};

// With no vertex, 100000 steps less 9999 idle ones leave 90001 counted steps. Seven land on the
// diagonal cells 125, 62, 31, 15, 7, 3 and 1, each about half the one before as the walker closes
// on the origin, and 89994 land at [0][0]. A single pass reports no progress value and leaves the
// multiplier at 0.501.
TEST_F(SweepTest, FirstRunWithoutVerticesConvergesOnTheOrigin) {
  Progress progress;
  EXPECT_EQ(RunSweep(*state, generator, Record(progress)), 1);

  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(state->Iterations, 100000);
  EXPECT_EQ(state->MaxHits, 89994.0);
  EXPECT_EQ(state->Hits[0][0], 89994);
  for (const std::size_t cell : {125U, 62U, 31U, 15U, 7U, 3U, 1U}) {
    EXPECT_EQ(state->Hits[cell][cell], 1) << cell;
  }
  // Without vertices no value is drawn.
  EXPECT_EQ(generator, RandomGenerator());
  EXPECT_NEAR(state->TravelMultiplier, 0.501, 1e-12);
}

// One vertex draws once per moving step. The first run draws 100000 - 9999 = 90001 values, and the
// second has no idle steps and draws 100000 more, for 190001. ResetPlane brings the 9999 idle
// steps back, adding 90001 to give 280002.
TEST_F(SweepTest, OnlyTheFirst9999StepsAfterAResetAreIdle) {
  AddVertex(*state, 10, 400);
  RunSweep(*state, generator);
  EXPECT_EQ(state->Iterations, 100000);
  EXPECT_EQ(generator, AdvancedBy(90001));

  RunSweep(*state, generator);
  EXPECT_EQ(state->Iterations, 200000);
  EXPECT_EQ(generator, AdvancedBy(190001));

  ResetPlane(*state);
  AddVertex(*state, 10, 400);
  RunSweep(*state, generator);
  EXPECT_EQ(generator, AdvancedBy(280002));
}

// On the second run the walker already sits at the origin and no step is idle, so all 100000 steps
// add to [0][0], giving 89994 + 100000.
TEST_F(SweepTest, SecondRunAccumulates) {
  RunSweep(*state, generator);
  RunSweep(*state, generator);
  EXPECT_EQ(state->Iterations, 200000);
  EXPECT_EQ(state->Hits[0][0], 89994 + 100000);
  EXPECT_EQ(state->MaxHits, 189994.0);
}

// Hits is indexed [x][y], so the vertex (10, 400) fills Hits[10][400] and leaves the transposed
// cell empty. CellX and CellY end on that same cell.
TEST_F(SweepTest, SingleVertexCountsLandInItsXYCell) {
  AddVertex(*state, 10, 400);
  RunSweep(*state, generator);
  EXPECT_GT(state->Hits[10][400], 89000);
  EXPECT_EQ(state->Hits[400][10], 0);
  EXPECT_EQ(state->MaxHits, state->Hits[10][400]);
  EXPECT_EQ(state->CellX, 10);
  EXPECT_EQ(state->CellY, 400);
}

// No AddVertex follows the reset, yet the counts still gather at the cell (10, 400) of the vertex
// added first.
TEST_F(SweepTest, AfterAResetTheWalkerHeadsForTheOldFirstSlot) {
  AddVertex(*state, 10, 400);
  AddVertex(*state, 300, 20);
  ResetPlane(*state);
  RunSweep(*state, generator);
  EXPECT_GT(state->Hits[10][400], 89000);
}

// Passes at 0.50, 0.51, ..., 0.59 report 0, 10, ..., 90, which is (multiplier - from) / (to -
// from) as a whole percent. The multiplier left afterwards lies just above 0.6, within 1e-12.
TEST_F(SweepTest, TenPassesFromHalfToSixTenths) {
  state->TravelTo = 0.6;
  state->TravelStep = 0.01;
  Progress progress;
  EXPECT_EQ(RunSweep(*state, generator, Record(progress)), 10);
  EXPECT_EQ(progress, (Progress{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_EQ(state->Iterations, 1000000);
  EXPECT_GT(state->TravelMultiplier, 0.6);
  EXPECT_LT(state->TravelMultiplier, 0.6 + 1e-12);
}

// Going from 0.01 to 2.0 in steps of 0.001 is 1990 steps plus the first pass. The last pass still
// reports 99, never 100.
TEST_F(SweepTest, FullSweepRuns1991PassesEndingAt99Percent) {
  state->TravelFrom = 0.01;
  state->TravelTo = 2.0;
  Progress progress;
  EXPECT_EQ(RunSweep(*state, generator, Record(progress)), 1991);
  ASSERT_EQ(progress.size(), 1991U);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 99);
}

// A start above the end runs no pass. The multiplier is still set to TravelFrom, and MaxHits keeps
// its starting value of 1.0.
TEST_F(SweepTest, FromAboveToRunsNoPass) {
  state->TravelFrom = 0.6;
  state->TravelTo = 0.5;
  Progress progress;
  EXPECT_EQ(RunSweep(*state, generator, Record(progress)), 0);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(state->Iterations, 0);
  EXPECT_EQ(state->TravelMultiplier, 0.6);
  EXPECT_EQ(state->MaxHits, 1.0);
}

// 0.5 + 1e-300 rounds back to 0.5, so, like a zero or negative step, it cannot advance the
// multiplier. The sweep must stop after one pass rather than loop.
TEST_F(SweepTest, StepThatDoesNotAdvanceEndsAfterOnePass) {
  for (const double step : {0.0, -0.01, 1e-300}) {
    state->TravelStep = step;
    EXPECT_EQ(RunSweep(*state, generator), 1) << step;
  }
}

// The walker is parked with a multiplier of 0, so every moving step lands on
// the same position; one vertex keeps it on one axis.
struct LandingCase {
  // This is the walker's parked position. counted says whether its steps fall inside the plane,
  // and cellX, cellY name the cell that then takes every count.
  double x;
  double y;
  bool counted;
  std::size_t cellX;
  std::size_t cellY;
};

class LandingTest : public ::testing::TestWithParam<LandingCase> {};

TEST_P(LandingTest, CountsOnlyPositionsInsideThePlane) {
  const LandingCase& c = GetParam();
  auto state = std::make_unique<PlaneState>();
  RandomGenerator generator;
  AddVertex(*state, 1, 1);
  state->TravelFrom = state->TravelTo = 0.0;
  // Starting at SkipThreshold leaves no idle steps, so a counted position takes all StepsPerPass
  // steps of the one pass.
  state->Iterations = SkipThreshold;
  state->WalkerX = c.x;
  state->WalkerY = c.y;
  RunSweep(*state, generator);
  std::int64_t total = 0;
  for (const std::int32_t count : state->Hits.Cells()) {
    total += count;
  }
  EXPECT_EQ(total, c.counted ? StepsPerPass : 0);
  if (c.counted) {
    EXPECT_EQ(state->Hits[c.cellX][c.cellY], StepsPerPass);
  }
}

// Exactly 500 and any negative value fall outside, and 499.999 lands in cell 499. -0.0 counts as
// cell 0 just like 0.0, 3.5 truncates to cell 3, and NaN and 1e300 are never counted.
INSTANTIATE_TEST_SUITE_P(
    Edges, LandingTest,
    ::testing::Values(LandingCase{500.0, 10.0, false, 0, 0}, LandingCase{10.0, 500.0, false, 0, 0},
                      LandingCase{499.999, 10.0, true, 499, 10},
                      LandingCase{10.0, 499.999, true, 10, 499},
                      LandingCase{-0.0001, 10.0, false, 0, 0},
                      LandingCase{10.0, -0.0001, false, 0, 0}, LandingCase{0.0, 0.0, true, 0, 0},
                      LandingCase{-0.0, 3.5, true, 0, 3}, LandingCase{NAN, 3.0, false, 0, 0},
                      LandingCase{1e300, 3.0, false, 0, 0}));

// Iterations starts 5 below CounterLimit and the cell 20 below it, and a full pass stops both at
// the limit. Because Iterations stays past the idle range, every step of both runs draws a value.
TEST_F(SweepTest, CountersSaturateInsteadOfWrapping) {
  AddVertex(*state, 10, 400);
  state->Iterations = CounterLimit - 5;
  state->Hits[10][400] = CounterLimit - 20;
  RunSweep(*state, generator);
  EXPECT_EQ(state->Iterations, CounterLimit);
  EXPECT_EQ(state->Hits[10][400], CounterLimit);
  EXPECT_EQ(state->MaxHits, static_cast<double>(CounterLimit));
  // Saturated Iterations keeps every step moving.
  EXPECT_EQ(generator, AdvancedBy(StepsPerPass));
  RunSweep(*state, generator);
  EXPECT_EQ(state->Iterations, CounterLimit);
  EXPECT_EQ(generator, AdvancedBy(2 * StepsPerPass));
}

// At 0.5 the three vertices give the Sierpinski figure. More than 10000 occupied cells shows that
// the counts spread over it rather than piling on a few points.
TEST_F(SweepTest, TriangleAtHalfLeavesTheMiddleHoleEmpty) {
  AddVertex(*state, 10, 490);
  AddVertex(*state, 490, 490);
  AddVertex(*state, 250, 10);
  RunSweep(*state, generator);
  EXPECT_EQ(state->Hits[250][400], 0);  // inside the central removed triangle
  std::int32_t occupied = 0;
  for (const std::int32_t count : state->Hits.Cells()) {
    occupied += count > 0 ? 1 : 0;
  }
  EXPECT_GT(occupied, 10000);
}

// Each quadrant should hold about a quarter of the 90001 counted steps of one pass, within 1500
// either way.
TEST_F(SweepTest, FourVerticesFillTheSquareEvenly) {
  AddVertex(*state, 0, 0);
  AddVertex(*state, 499, 0);
  AddVertex(*state, 0, 499);
  AddVertex(*state, 499, 499);
  RunSweep(*state, generator);
  std::array<std::int64_t, 4> quadrants{};
  std::int32_t occupied = 0;
  for (std::size_t x = 0; x < 500; ++x) {
    for (std::size_t y = 0; y < 500; ++y) {
      quadrants[(x / 250) * 2 + y / 250] += state->Hits[x][y];
      occupied += state->Hits[x][y] > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(occupied, 50000);
  for (const std::int64_t quadrant : quadrants) {
    EXPECT_NEAR(static_cast<double>(quadrant), 90001 / 4.0, 1500.0);
  }
}

// Walkers that leave the plane, reflect at 2.00 or diverge must stay defined;
// the sanitizer build checks that no step has undefined behaviour.
TEST_F(SweepTest, ExtremeVerticesAndMultipliersStayDefined) {
  // Coordinates at the int32 limits put two vertices far off the plane. A pass at 2.0 must still
  // add all StepsPerPass steps to Iterations.
  AddVertex(*state, -2147483647 - 1, 2147483647);
  AddVertex(*state, 2147483647, -2147483647 - 1);
  AddVertex(*state, 250, 250);
  state->TravelFrom = state->TravelTo = 2.0;
  RunSweep(*state, generator);
  EXPECT_EQ(state->Iterations, StepsPerPass);

  state->TravelFrom = state->TravelTo = 3.0;  // diverges to infinity and NaN
  RunSweep(*state, generator);
  RunSweep(*state, generator);
  EXPECT_TRUE(std::isnan(state->WalkerX) || std::isinf(state->WalkerX));
  EXPECT_EQ(state->CellX, 0);
}

// Every shortcut of RunSweep must match the direct loop exactly.
struct EquivalenceCase {
  const char* name;
  std::vector<std::pair<std::int32_t, std::int32_t>> vertices;
  double from;
  double to;
  double step;
  // This is the Iterations to start from. Since 9999 steps are idle from 0, -90000 gives 99999
  // idle steps and leaves one moving step in the first pass of 100000, while -89995 leaves six.
  std::int32_t iterations;
  // This is how many times each sweep runs on the same state and generator.
  int runs;
  double walkerX = 250.0;
  double walkerY = 250.0;
};

class EquivalenceTest : public ::testing::TestWithParam<EquivalenceCase> {};

using PlaneSweepFunction = std::int32_t (*)(PlaneState&, RandomGenerator&, const ProgressSink&,
                                            const PassSink&);

// Runs the case through sweep and through the direct loop, and expects the
// same state, counts and generator from both.
void ExpectMatchesTheDirectLoop(const EquivalenceCase& c, PlaneSweepFunction sweep) {
  auto fast = std::make_unique<PlaneState>();
  for (const auto& [x, y] : c.vertices) {
    AddVertex(*fast, x, y);
  }
  fast->TravelFrom = c.from;
  fast->TravelTo = c.to;
  fast->TravelStep = c.step;
  fast->Iterations = c.iterations;
  fast->WalkerX = c.walkerX;
  fast->WalkerY = c.walkerY;
  // The copy is made after every field is set, so both sweeps start from one state.
  auto direct = std::make_unique<PlaneState>(*fast);
  RandomGenerator fastGenerator;
  RandomGenerator directGenerator;
  for (int run = 0; run < c.runs; ++run) {
    Progress fastProgress;
    Progress directProgress;
    // The sweep under test gets an empty PassSink. The pass counts returned must match run by run.
    EXPECT_EQ(sweep(*fast, fastGenerator, Record(fastProgress), {}),
              testing::ReferenceSweep(*direct, directGenerator, Record(directProgress)));
    EXPECT_EQ(fastProgress, directProgress);
  }
  // memcmp compares bits, so a NaN walker position can still match, where NaN never equals itself
  // under ==, and -0.0 is told apart from 0.0.
  EXPECT_EQ(std::memcmp(&fast->Hits, &direct->Hits, sizeof(HitGrid)), 0);
  EXPECT_EQ(std::memcmp(&fast->WalkerX, &direct->WalkerX, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&fast->WalkerY, &direct->WalkerY, sizeof(double)), 0);
  EXPECT_EQ(fast->MaxHits, direct->MaxHits);
  EXPECT_EQ(fast->Iterations, direct->Iterations);
  EXPECT_EQ(fast->ChosenVertex, direct->ChosenVertex);
  EXPECT_EQ(fast->CellX, direct->CellX);
  EXPECT_EQ(fast->CellY, direct->CellY);
  EXPECT_EQ(fast->TravelMultiplier, direct->TravelMultiplier);
  EXPECT_EQ(fastGenerator, directGenerator);
}

TEST_P(EquivalenceTest, MatchesTheDirectLoop) {
  // The cast picks, out of RunSweep's overload set, the overload that takes a ProgressSink and a
  // PassSink.
  ExpectMatchesTheDirectLoop(GetParam(), static_cast<PlaneSweepFunction>(RunSweep));
}

// The build of the walk for every processor, where RunSweep may take another.
TEST_P(EquivalenceTest, BaselineBuildMatchesTheDirectLoop) {
  ExpectMatchesTheDirectLoop(GetParam(), static_cast<PlaneSweepFunction>(RunBaselineSweep));
}

// The sweep split among three threads, shares of a thousand steps and more.
TEST_P(EquivalenceTest, SplitSweepMatchesTheDirectLoop) {
  // A capture-free lambda converts to the function pointer. It ignores the PassSink and makes a
  // new ParallelSweep for each run.
  ExpectMatchesTheDirectLoop(GetParam(), [](PlaneState& state, RandomGenerator& generator,
                                            const ProgressSink& progress, const PassSink&) {
    ParallelSweep sweep(3, {.smallestShare = 1000});
    return sweep.Run(state, generator, progress);
  });
}

// A fixed seed gives the same hundred vertices each time, spread from -100 to 599, so some lie off
// the plane.
std::vector<std::pair<std::int32_t, std::int32_t>> HundredVertices() {
  std::vector<std::pair<std::int32_t, std::int32_t>> vertices;
  RandomGenerator placement(12345);
  for (int i = 0; i < 100; ++i) {
    vertices.emplace_back(placement.Next() % 700 - 100, placement.Next() % 700 - 100);
  }
  return vertices;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EquivalenceTest,
    ::testing::Values(
        EquivalenceCase{"none", {}, 0.5, 0.5, 0.001, 0, 2},
        EquivalenceCase{"triangle", {{10, 490}, {490, 490}, {250, 10}}, 0.5, 0.52, 0.01, 0, 2},
        EquivalenceCase{"square", {{0, 0}, {499, 0}, {0, 499}, {499, 499}}, 0.3, 0.7, 0.1, 0, 1},
        EquivalenceCase{"hundred", HundredVertices(), 0.01, 2.0, 0.25, 0, 1},
        EquivalenceCase{"reflect", {{100, 100}, {400, 300}}, 2.0, 2.0, 0.001, 0, 2},
        EquivalenceCase{"outside", {{-300, 800}, {900, -50}}, 0.9, 1.6, 0.35, 0, 1},
        EquivalenceCase{"saturating", {{5, 5}}, 0.5, 0.5, 0.001, CounterLimit - 50000, 2},
        EquivalenceCase{"idle-spanning", {{1, 2}, {3, 4}}, 0.5, 0.5, 0.001, -95000, 2},
        // Passes of fewer moving steps than the counts trail behind.
        EquivalenceCase{
            "one-moving-step", {{10, 490}, {490, 490}, {250, 10}}, 0.5, 0.5, 0.001, -90000, 2},
        EquivalenceCase{
            "six-moving-steps-outside", {{100, 100}, {400, 300}}, 1.5, 1.5, 0.001, -89995, 2},
        // Passes that skip the landing test, at the edges of where they may.
        EquivalenceCase{
            "corners-up-to-one", {{0, 0}, {499, 0}, {0, 499}, {499, 499}}, 0.0, 1.0, 0.5, 0, 1},
        EquivalenceCase{"vertex-on-the-far-edge", {{500, 500}, {0, 0}}, 0.5, 1.0, 0.5, 0, 1},
        EquivalenceCase{"vertex-below-zero", {{-1, 250}, {499, 0}}, 1.0, 1.0, 0.001, 0, 1},
        EquivalenceCase{
            "walker-starts-outside", {{10, 10}, {490, 490}}, 0.3, 0.3, 0.001, 0, 1, -40.0, 700.0},
        EquivalenceCase{
            "walker-starts-on-the-edge", {{10, 10}}, 0.0, 0.0, 0.001, 0, 1, 0.0, 499.9999999999999},
        EquivalenceCase{
            "walker-starts-beyond-the-edge", {{10, 10}}, 0.0, 0.0, 0.001, 0, 1, 500.0, 3.0}),
    [](const ::testing::TestParamInfo<EquivalenceCase>& param) {
      // gtest parameter names may hold only letters, digits and underscores, so each hyphen in a
      // case name becomes an underscore.
      std::string name = param.param.name;
      for (char& ch : name) {
        ch = ch == '-' ? '_' : ch;
      }
      return name;
    });

}  // namespace
}  // namespace chaosplane
