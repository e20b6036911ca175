// SPDX-License-Identifier: MIT
#include "core/color_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "core/parallel_sweep.h"
#include "reference_sweep.h"

namespace chaosplane {
namespace {

using Vertices = std::vector<std::pair<double, double>>;

const Vertices kTriangle{{10, 490}, {490, 490}, {250, 10}};
// Five vertices, one with a fractional coordinate on the edge and one inside, so exact positions
// matter.
const Vertices kSquare{{0, 0}, {499, 0}, {499, 499}, {0, 499.5}, {250.25, 250.75}};

// A palette whose entries tell every index apart in each channel.
PaletteEntries TellingPalette() {
  // Entry i is (i, 255 - i, 7i mod 256). Since 7 is odd, each channel alone tells all 256 indices
  // apart.
  PaletteEntries palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                  static_cast<std::uint8_t>((i * 7) % 256)};
  }
  return palette;
}

// Comparing bit patterns tells -0.0 from 0.0 and lets identical NaNs compare equal, neither of
// which == does.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// A small colour walk, Runs in a row with c kept across them.
struct ColorCase {
  std::string name{};
  Vertices vertices{};
  double from = 0.5;
  double to = 0.5;
  double step = 0.001;
  std::int32_t runs = 1;
  std::int32_t side = 500;
  PlotView view{};
  double speed = 0.5;
  // Default walks start at SkipThreshold, so they move from the first step.
  std::int32_t iterations = SkipThreshold;  // at the start; 0 starts with the idle steps
  // Sets the state up further, and the colour positions, before the first Run.
  void (*prepare)(PlaneState&, ColorWalk&) = nullptr;
  // When set, every Run after the first begins from a reset plane with its vertices kept.
  bool resetBetweenRuns = false;
};

// Gives GoogleTest a readable name to print for each case.
void PrintTo(const ColorCase& c, std::ostream* out) { *out << c.name; }

// Each run owns a default-constructed generator, so every copy of a case draws the same sequence.
struct ColorRun {
  std::unique_ptr<PlaneState> state = std::make_unique<PlaneState>();
  ColorWalk color{};
  RandomGenerator generator;
};

// Positions are spread evenly before prepare runs, so prepare may overwrite some of them.
ColorRun Prepared(const ColorCase& c) {
  ColorRun setup;
  for (const auto& [x, y] : c.vertices) {
    AddExactVertex(*setup.state, x, y);
  }
  setup.state->TravelFrom = c.from;
  setup.state->TravelTo = c.to;
  setup.state->TravelStep = c.step;
  setup.state->Iterations = c.iterations;
  setup.color.Palette = TellingPalette();
  setup.color.Positions = EvenVertexPositions(setup.state->VertexCount);
  setup.color.Speed = c.speed;
  if (c.prepare != nullptr) {
    c.prepare(*setup.state, setup.color);
  }
  return setup;
}

// Between Runs of a case with resets: the plane reset, its vertices kept.
void ResetKeepingVertices(PlaneState& state) {
  // VertexCount is saved around ResetPlane and written back, so the same vertices walk again after
  // the reset.
  const std::int32_t vertices = state.VertexCount;
  ResetPlane(state);
  state.VertexCount = vertices;
}

void ExpectSameWalk(const PlaneState& a, const PlaneState& b) {
  EXPECT_EQ(Bits(a.WalkerX), Bits(b.WalkerX)) << "WalkerX";
  EXPECT_EQ(Bits(a.WalkerY), Bits(b.WalkerY)) << "WalkerY";
  EXPECT_EQ(a.ChosenVertex, b.ChosenVertex);
  EXPECT_EQ(a.LastChoice, b.LastChoice);
  EXPECT_EQ(a.ChoiceBefore, b.ChoiceBefore);
  EXPECT_EQ(a.CellX, b.CellX);
  EXPECT_EQ(a.CellY, b.CellY);
  EXPECT_EQ(a.Iterations, b.Iterations);
  EXPECT_EQ(Bits(a.TravelMultiplier), Bits(b.TravelMultiplier)) << "TravelMultiplier";
}

// Compares lengths as well, so a grid of another size cannot pass.
bool SameCounts(const CountGrid& grid, const std::vector<std::int32_t>& counts) {
  return std::equal(grid.Cells(), grid.Cells() + grid.CellCount(), counts.begin(), counts.end());
}

// The sums hold three channels per cell, laid out cell by cell.
bool SameSums(const ColorSums& sums, const std::vector<std::uint64_t>& reference) {
  return std::equal(sums.Sums(), sums.Sums() + sums.CellCount() * ColorSums::Channels,
                    reference.begin(), reference.end());
}

// On the five-vertex square this forbids a repeat and the vertex two back (-2 wraps to 3). It
// weights vertices 0, 2 and 3 and leaves the rest as they were.
void RuleWithWeights(PlaneState& state, ColorWalk&) {
  state.Rule.Offsets[0] = 0;
  state.Rule.Offsets[1] = -2;
  state.Rule.OffsetCount = 2;
  state.Weights[0] = 5;
  state.Weights[2] = 1000;
  state.Weights[3] = 17;
}

void RuleAfterRepeat(PlaneState& state, ColorWalk&) {
  state.Rule.Offsets[0] = 0;
  state.Rule.OffsetCount = 1;
  state.Rule.AfterRepeat = true;
}

void WeightsOnly(PlaneState& state, ColorWalk&) {
  state.Weights[1] = 3;
  state.Weights[2] = 9;
}

// Places colour positions at both ends of [0, 1] and just below 1.
void GivenPositions(PlaneState&, ColorWalk& color) {
  color.Positions[0] = 1.0;
  color.Positions[1] = 0.0;
  color.Positions[2] = 0.999;
}

// A memory and a coordinate left by an earlier walk among more vertices.
void EarlierMemory(PlaneState& state, ColorWalk&) {
  // The remembered choice 7 lies beyond the triangle's three vertices, so the first choice under
  // the offset-1 rule starts from memory no vertex here can produce.
  state.LastChoice = 7;
  state.ChoiceBefore = 7;
  state.ColorCoordinate = 0.125;
  state.Rule.Offsets[0] = 1;
  state.Rule.OffsetCount = 1;
}

class ColorWalkTest : public ::testing::TestWithParam<ColorCase> {};

// The colour walk against the loop written from the definition, and against
// the walk without colour, whose walker, counts and draws it must not change.
TEST_P(ColorWalkTest, MatchesTheReferenceAndLeavesTheWalkAlone) {
  // Four copies of the case: the colour walk, the reference loop, the walk without colour, and the
  // baseline build. All four must stay in step Run by Run.
  const ColorCase& c = GetParam();
  ColorRun walked = Prepared(c);
  ColorRun model = Prepared(c);
  ColorRun plain = Prepared(c);
  ColorRun baseline = Prepared(c);
  CountGrid grid(CountGrid::FineSide{c.side});
  grid.View = c.view;
  CountGrid plainGrid(CountGrid::FineSide{c.side});
  plainGrid.View = c.view;
  ColorSums sums(c.side);
  CountGrid baselineGrid(CountGrid::FineSide{c.side});
  baselineGrid.View = c.view;
  ColorSums baselineSums(c.side);
  testing::ReferenceColorGrid reference = testing::EmptyReferenceGrid(c.side, c.view);
  for (std::int32_t run = 0; run < c.runs; ++run) {
    if (run > 0 && c.resetBetweenRuns) {
      ResetKeepingVertices(*walked.state);
      ResetKeepingVertices(*model.state);
      ResetKeepingVertices(*plain.state);
      ResetKeepingVertices(*baseline.state);
      // A reset puts the colour coordinate back to 0.5.
      EXPECT_EQ(walked.state->ColorCoordinate, 0.5);
    }
    // The pass counts of all four walks must agree on every Run.
    const std::int32_t passes = RunSweep(*walked.state, grid, sums, walked.color, walked.generator);
    EXPECT_EQ(passes,
              testing::ReferenceColorSweep(*model.state, reference, model.color, model.generator));
    EXPECT_EQ(passes, RunSweep(*plain.state, plainGrid, plain.generator));
    EXPECT_EQ(passes, RunBaselineSweep(*baseline.state, baselineGrid, baselineSums, baseline.color,
                                       baseline.generator));
  }
  // The baseline build of the walk, which processors without AVX2 take.
  ExpectSameWalk(*baseline.state, *model.state);
  EXPECT_EQ(Bits(baseline.state->ColorCoordinate), Bits(model.state->ColorCoordinate));
  EXPECT_TRUE(baseline.generator == model.generator);
  EXPECT_TRUE(SameCounts(baselineGrid, reference.counts));
  EXPECT_TRUE(SameSums(baselineSums, reference.sums));
  EXPECT_EQ(baselineGrid.MaxHits, grid.MaxHits);
  ExpectSameWalk(*walked.state, *model.state);
  ExpectSameWalk(*walked.state, *plain.state);
  EXPECT_EQ(Bits(walked.state->ColorCoordinate), Bits(model.state->ColorCoordinate));
  EXPECT_TRUE(walked.generator == model.generator);
  EXPECT_TRUE(walked.generator == plain.generator);
  EXPECT_TRUE(SameCounts(grid, reference.counts));
  EXPECT_TRUE(std::equal(grid.Cells(), grid.Cells() + grid.CellCount(), plainGrid.Cells()));
  EXPECT_TRUE(SameSums(sums, reference.sums));
  // The reference's largest count is raised to 1, matching a grid that starts its maximum there.
  EXPECT_EQ(grid.MaxHits, std::max(1.0, static_cast<double>(reference.largest)));
  EXPECT_EQ(grid.MaxHits, plainGrid.MaxHits);
  // Each counted landing added one palette entry: the red sums hold indices
  // 0..255 and the green 255 - index, so each cell's two add to 255 a count.
  bool consistent = true;
  for (std::size_t cell = 0; cell < grid.CellCount(); ++cell) {
    const auto count = static_cast<std::uint64_t>(grid.Cells()[cell]);
    // Each landing adds i to red and 255 - i to green, 255 in all, so the cell's two sums equal
    // 255 times its count.
    consistent = consistent && sums.Sums()[cell * 3] + sums.Sums()[cell * 3 + 1] == 255 * count;
  }
  EXPECT_TRUE(consistent);
}

// triangle runs passes at 0.5 and 0.501, since 0.502 exceeds 0.5015. Multipliers above 1 overshoot
// the vertex and carry the walker off the plane. speed_zero and speed_one reach the ends of the
// allowed speed range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorWalkTest,
    ::testing::Values(
        ColorCase{.name = "triangle", .vertices = kTriangle, .to = 0.5 + 1.5 * 0.001},
        ColorCase{.name = "fine_grid_leaving_the_plane",
                  .vertices = kTriangle,
                  .from = 0.3,
                  .to = 1.6,
                  .step = 0.65,
                  .side = 1234},
        ColorCase{.name = "far_grid_leaving_the_plane",
                  .vertices = kTriangle,
                  .from = 0.5,
                  .to = 1.3,
                  .step = 0.8,
                  .side = 2100},
        ColorCase{.name = "rule_with_weights",
                  .vertices = kSquare,
                  .side = 1000,
                  .prepare = RuleWithWeights},
        ColorCase{.name = "rule_after_repeat", .vertices = kSquare, .prepare = RuleAfterRepeat},
        ColorCase{
            .name = "weights_only", .vertices = kTriangle, .side = 777, .prepare = WeightsOnly},
        ColorCase{.name = "view",
                  .vertices = kTriangle,
                  .from = 0.45,
                  .to = 0.55,
                  .step = 0.05,
                  .side = 900,
                  .view = {120.5, 200.25, 130.0}},
        ColorCase{.name = "view_under_a_rule",
                  .vertices = kSquare,
                  .side = 600,
                  .view = {0.0, 0.0, 250.0},
                  .prepare = RuleWithWeights},
        ColorCase{.name = "runs_keep_c",
                  .vertices = kTriangle,
                  .runs = 3,
                  .speed = 0.03,
                  .prepare = GivenPositions},
        ColorCase{.name = "runs_with_reset",
                  .vertices = kTriangle,
                  .runs = 3,
                  .speed = 0.2,
                  .prepare = GivenPositions,
                  .resetBetweenRuns = true},
        ColorCase{.name = "idle_steps_first", .vertices = kTriangle, .iterations = 0},
        ColorCase{
            .name = "speed_zero", .vertices = kTriangle, .speed = 0.0, .prepare = GivenPositions},
        ColorCase{
            .name = "speed_one", .vertices = kTriangle, .speed = 1.0, .prepare = GivenPositions},
        ColorCase{
            .name = "memory_from_more_vertices", .vertices = kTriangle, .prepare = EarlierMemory},
        ColorCase{.name = "no_vertices"}),
    testing::CaseName());

// A colour walk's whole outcome after Runs in a row.
struct ColorOutcome {
  ColorRun run;
  std::unique_ptr<CountGrid> grid;
  std::unique_ptr<ColorSums> sums;
  std::vector<std::int32_t> passes{};
  std::vector<std::int32_t> progress{};
  ParallelStats stats{};
};

// threads == 0 gives the serial reference, each Run through RunSweep. Otherwise a ParallelSweep
// walks the Runs either one at a time or all in one RunSeveral call.
ColorOutcome ColorOutcomeOf(const ColorCase& c, std::int32_t threads, bool oneJob) {
  ColorOutcome outcome{Prepared(c), std::make_unique<CountGrid>(CountGrid::FineSide{c.side}),
                       std::make_unique<ColorSums>(c.side)};
  outcome.grid->View = c.view;
  // Every reported percentage is recorded, so the split walks must report the same sequence as the
  // serial one.
  const ProgressSink progress = [&outcome](std::int32_t percent) {
    outcome.progress.push_back(percent);
  };
  PlaneState& state = *outcome.run.state;
  if (threads == 0) {
    for (std::int32_t run = 0; run < c.runs; ++run) {
      outcome.passes.push_back(RunSweep(state, *outcome.grid, *outcome.sums, outcome.run.color,
                                        outcome.run.generator, progress));
    }
    return outcome;
  }
  // Shares of at least 1000 steps let even short passes split among the threads.
  ParallelSweep sweep(threads, ParallelLimits{.smallestShare = 1000});
  if (oneJob) {
    outcome.passes = sweep.RunSeveral(state, *outcome.grid, *outcome.sums, outcome.run.color,
                                      outcome.run.generator, c.runs, progress);
  } else {
    for (std::int32_t run = 0; run < c.runs; ++run) {
      outcome.passes.push_back(sweep.Run(state, *outcome.grid, *outcome.sums, outcome.run.color,
                                         outcome.run.generator, progress));
    }
  }
  outcome.stats = sweep.Stats();
  return outcome;
}

class ColorThreadsTest : public ::testing::TestWithParam<ColorCase> {};

// Every count of threads, Run by Run or as one job, gives the serial colour
// walk's grid, sums, walker, coordinate, generator and reports.
TEST_P(ColorThreadsTest, GiveTheSerialResult) {
  const ColorCase& c = GetParam();
  const ColorOutcome serial = ColorOutcomeOf(c, 0, false);
  for (const std::int32_t threads : {1, 2, 3, 8}) {
    for (const bool oneJob : {false, true}) {
      const ColorOutcome split = ColorOutcomeOf(c, threads, oneJob);
      SCOPED_TRACE(std::to_string(threads) + (oneJob ? " threads, one job" : " threads"));
      ExpectSameWalk(*serial.run.state, *split.run.state);
      EXPECT_EQ(Bits(serial.run.state->ColorCoordinate), Bits(split.run.state->ColorCoordinate));
      EXPECT_TRUE(serial.run.generator == split.run.generator);
      EXPECT_TRUE(std::equal(serial.grid->Cells(), serial.grid->Cells() + serial.grid->CellCount(),
                             split.grid->Cells()));
      EXPECT_TRUE(std::equal(serial.sums->Sums(),
                             serial.sums->Sums() + serial.sums->CellCount() * ColorSums::Channels,
                             split.sums->Sums()));
      EXPECT_EQ(Bits(serial.grid->MaxHits), Bits(split.grid->MaxHits));
      EXPECT_EQ(serial.passes, split.passes);
      EXPECT_EQ(serial.progress, split.progress);
      // Split indeed: shares were walked from a guess and mended.
      EXPECT_EQ(split.stats.guessedShares > 0, threads > 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorThreadsTest,
    ::testing::Values(
        ColorCase{
            .name = "triangle_sweep", .vertices = kTriangle, .from = 0.4, .to = 0.6, .step = 0.05},
        ColorCase{.name = "sweep_leaving_the_plane",
                  .vertices = kTriangle,
                  .from = 0.9,
                  .to = 1.3,
                  .step = 0.1,
                  .side = 1100},
        ColorCase{.name = "rule_with_weights",
                  .vertices = kSquare,
                  .to = 0.52,
                  .step = 0.01,
                  .side = 700,
                  .prepare = RuleWithWeights},
        ColorCase{
            .name = "weights_only_runs", .vertices = kTriangle, .runs = 4, .prepare = WeightsOnly},
        ColorCase{.name = "view_runs",
                  .vertices = kTriangle,
                  .runs = 3,
                  .side = 800,
                  .view = {200.0, 300.0, 150.0},
                  .speed = 0.1}),
    testing::CaseName());

// A cell held at CounterLimit keeps its count and its sums: the landings that
// were not counted add no colour, so sum / (255 * count) stays a mean.
TEST(ColorWalkTest, ACellHeldAtTheLimitAddsNoColour) {
  // Without vertices the walker heads for slot 0 at the corner, and from
  // the second step on lands in cell (0, 0).
  auto state = std::make_unique<PlaneState>();
  auto model = std::make_unique<PlaneState>();
  ColorWalk color{};
  color.Palette = TellingPalette();
  color.Positions[0] = 1.0;
  // The walk uses speed 1 and a palette with one position at 1.0.
  color.Speed = 1.0;  // every counted landing adds entry 255
  CountGrid grid(500);
  ColorSums sums(500);
  testing::ReferenceColorGrid reference = testing::EmptyReferenceGrid(500);
  // Ten counts short of the limit: the first ten counted landings each add entry 255, giving red
  // 2550, green 0 and blue 10 times (255 * 7) mod 256 = 249. Later landings are held and add
  // nothing.
  grid.At(0, 0) = CounterLimit - 10;
  reference.counts[0] = CounterLimit - 10;
  RandomGenerator generator;
  RandomGenerator modelGenerator;
  RunSweep(*state, grid, sums, color, generator);
  testing::ReferenceColorSweep(*model, reference, color, modelGenerator);
  EXPECT_EQ(grid.At(0, 0), CounterLimit);
  EXPECT_EQ(grid.MaxHits, static_cast<double>(CounterLimit));
  EXPECT_EQ(sums.At(0, 0, 0), 10U * 255U);
  EXPECT_EQ(sums.At(0, 0, 1), 0U);
  EXPECT_EQ(sums.At(0, 0, 2), 10U * ((255U * 7U) % 256U));
  EXPECT_TRUE(SameCounts(grid, reference.counts));
  EXPECT_TRUE(SameSums(sums, reference.sums));
}

// Inputs that would take c outside [0, 1], and sums that do not fit the
// grid, are refused before anything changes.
TEST(ColorWalkTest, RefusesBadInputsUnchanged) {
  // Each case spoils one input of an otherwise valid triangle walk.
  struct Refusal {
    const char* name;
    void (*spoil)(PlaneState&, ColorWalk&);
  };
  const Refusal refusals[] = {
      {"speed_above_one", [](PlaneState&, ColorWalk& color) { color.Speed = 1.5; }},
      {"speed_nan", [](PlaneState&, ColorWalk& color) { color.Speed = std::nan(""); }},
      {"negative_position", [](PlaneState&, ColorWalk& color) { color.Positions[99] = -0.1; }},
      {"coordinate_outside", [](PlaneState& state, ColorWalk&) { state.ColorCoordinate = 1.0625; }},
      {"rule_forbids_all",
       [](PlaneState& state, ColorWalk&) {
         // Offsets 0, 1 and 2 cover every distance on three vertices, forbidding all of them.
         state.Rule.Offsets = {0, 1, 2};
         state.Rule.OffsetCount = 3;
       }},
  };
  for (const Refusal& refusal : refusals) {
    ColorRun setup = Prepared(ColorCase{.vertices = kTriangle});
    refusal.spoil(*setup.state, setup.color);
    CountGrid grid(500);
    ColorSums sums(500);
    const RandomGenerator before = setup.generator;
    EXPECT_THROW(RunSweep(*setup.state, grid, sums, setup.color, setup.generator),
                 std::invalid_argument)
        << refusal.name;
    // Prepared set Iterations to SkipThreshold, so any step taken before the throw would show
    // here.
    EXPECT_EQ(setup.state->Iterations, SkipThreshold) << refusal.name;
    EXPECT_TRUE(setup.generator == before) << refusal.name;
  }
  ColorRun setup = Prepared(ColorCase{.vertices = kTriangle});
  CountGrid grid(500);
  // Sums one side larger than the 500-cell grid must be refused.
  ColorSums sums(501);
  EXPECT_THROW(RunSweep(*setup.state, grid, sums, setup.color, setup.generator),
               std::invalid_argument);
  // ColorSums itself refuses a side of 499 and a side above MaxFineSide, as CountGrid does for the
  // latter.
  EXPECT_THROW(ColorSums{499}, std::invalid_argument);
  EXPECT_THROW(ColorSums{CountGrid::MaxFineSide + 1}, std::invalid_argument);
  EXPECT_THROW(CountGrid{CountGrid::FineSide{CountGrid::MaxFineSide + 1}}, std::invalid_argument);
}

TEST(ColorWalkTest, PositionsAndEntries) {
  // Vertex k of n gets k / n, and slots from n on stay 0.
  const std::array<double, MaxVertices> three = EvenVertexPositions(3);
  EXPECT_EQ(three[0], 0.0);
  EXPECT_EQ(three[1], 1.0 / 3.0);
  EXPECT_EQ(three[2], 2.0 / 3.0);
  EXPECT_EQ(three[3], 0.0);
  EXPECT_EQ(EvenVertexPositions(100)[99], 0.99);
  // The index is c times 256 rounded down and held at 255: 0.5 gives 128, and 1.0 stays at 255. A
  // value just below 1/256 gives 0.
  const std::pair<double, std::size_t> entries[] = {{0.0, 0},
                                                    {1.0 / 256.0, 1},
                                                    {std::nextafter(1.0 / 256.0, 0.0), 0},
                                                    {0.5, 128},
                                                    {std::nextafter(1.0, 0.0), 255},
                                                    {1.0, 255}};
  for (const auto& [c, entry] : entries) {
    EXPECT_EQ(PaletteIndexOf(c), entry) << c;
  }
  // The bytes a cell costs, which the session reads to refuse runs that
  // would not fit.
  EXPECT_EQ(CountBytesPerCell + ColorBytesPerCell, 28U);
  // A million cells at three 8-byte sums each: 24 bytes a cell, so the 28 above leaves 4 for the
  // count.
  EXPECT_EQ(ColorSums::BytesFor(1000), std::size_t{24'000'000});
}

}  // namespace
}  // namespace chaosplane
