// SPDX-License-Identifier: MIT
#include "core/parallel_sweep.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "core/internal/sweep_plan.h"

namespace chaosplane {
namespace {

using Vertices = std::vector<std::pair<std::int32_t, std::int32_t>>;

const Vertices kTriangle{{10, 490}, {490, 490}, {250, 10}};

Vertices Hundred() {
  Vertices vertices{};
  for (std::int32_t i = 0; i < MaxVertices; ++i) {
    vertices.emplace_back((i * 37) % 500, (i * 91) % 500);
  }
  return vertices;
}

// A sweep to run once serially and once split among threads.
struct SplitCase {
  std::string name{};
  Vertices vertices{};
  double from = 0.5;
  double to = 0.5;
  double step = 0.001;
  std::int32_t threads = 2;
  std::int32_t runs = 1;
  std::int32_t iterations = SkipThreshold;  // at the start; 0 starts with the idle steps
  std::int32_t side = 0;                    // 0: the plane's own grid, else a CountGrid
  // Sets the state up further before the first Run.
  void (*prepare)(PlaneState&) = nullptr;
  bool oneJob = false;  // the Runs in a row as one job
  ParallelLimits limits{.smallestShare = 1000};
  PlotView view{};  // what the CountGrid counts
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

// Everything a sweep leaves.
struct Outcome {
  std::unique_ptr<PlaneState> state = std::make_unique<PlaneState>();
  std::unique_ptr<CountGrid> grid;
  RandomGenerator generator;
  std::vector<std::int32_t> progress;
  std::vector<std::int32_t> passes;
};

Outcome Prepared(const SplitCase& c) {
  Outcome outcome;
  PlaneState& state = *outcome.state;
  for (const auto& [x, y] : c.vertices) {
    AddVertex(state, x, y);
  }
  state.TravelFrom = c.from;
  state.TravelTo = c.to;
  state.TravelStep = c.step;
  state.Iterations = c.iterations;
  if (c.prepare != nullptr) {
    c.prepare(state);
  }
  if (c.side != 0) {
    outcome.grid = std::make_unique<CountGrid>(c.side);
    outcome.grid->View = c.view;
  }
  return outcome;
}

// The progress values RunSweep reports for the first `passes` passes of a
// sweep from state's TravelFrom to its TravelTo.
void ReportPasses(const PlaneState& state, std::int32_t passes, const ProgressSink& progress) {
  std::int32_t told = 0;
  ForEachPass(state.TravelFrom, state.TravelTo, state.TravelStep, [&](double multiplier) {
    if (told == passes) {
      return false;
    }
    ++told;
    ReportProgress(progress, state.TravelFrom, state.TravelTo, multiplier);
    return true;
  });
}

template <typename Sweep>
Outcome Swept(const SplitCase& c, const Sweep& sweep) {
  Outcome outcome = Prepared(c);
  const ProgressSink progress = [&outcome](std::int32_t percent) {
    outcome.progress.push_back(percent);
  };
  for (std::int32_t run = 0; run < c.runs; ++run) {
    outcome.passes.push_back(sweep(outcome, progress));
  }
  return outcome;
}

Outcome Serial(const SplitCase& c) {
  return Swept(c, [](Outcome& o, const ProgressSink& progress) {
    return o.grid ? RunSweep(*o.state, *o.grid, o.generator, progress)
                  : RunSweep(*o.state, o.generator, progress);
  });
}

Outcome Split(const SplitCase& c, ParallelSweep& sweep) {
  if (c.oneJob) {
    Outcome outcome = Prepared(c);
    outcome.passes =
        sweep.RunSeveral(*outcome.state, outcome.grid.get(), outcome.generator, c.runs);
    for (const std::int32_t passes : outcome.passes) {
      ReportPasses(*outcome.state, passes,
                   [&outcome](std::int32_t percent) { outcome.progress.push_back(percent); });
    }
    return outcome;
  }
  return Swept(c, [&sweep](Outcome& o, const ProgressSink& progress) {
    return o.grid ? sweep.Run(*o.state, *o.grid, o.generator, progress)
                  : sweep.Run(*o.state, o.generator, progress);
  });
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

void ExpectSame(const Outcome& serial, const Outcome& split) {
  const PlaneState& a = *serial.state;
  const PlaneState& b = *split.state;
  EXPECT_TRUE(a.Hits == b.Hits) << "Hits";
  if (serial.grid) {
    EXPECT_TRUE(std::equal(serial.grid->Cells(), serial.grid->Cells() + serial.grid->CellCount(),
                           split.grid->Cells()))
        << "grid cells";
    EXPECT_EQ(Bits(serial.grid->MaxHits), Bits(split.grid->MaxHits)) << "grid MaxHits";
  }
  EXPECT_EQ(Bits(a.WalkerX), Bits(b.WalkerX)) << "WalkerX";
  EXPECT_EQ(Bits(a.WalkerY), Bits(b.WalkerY)) << "WalkerY";
  EXPECT_EQ(a.ChosenVertex, b.ChosenVertex);
  EXPECT_EQ(a.LastChoice, b.LastChoice);
  EXPECT_EQ(a.ChoiceBefore, b.ChoiceBefore);
  EXPECT_EQ(a.CellX, b.CellX);
  EXPECT_EQ(a.CellY, b.CellY);
  EXPECT_EQ(Bits(a.MaxHits), Bits(b.MaxHits)) << "MaxHits";
  EXPECT_EQ(a.Iterations, b.Iterations);
  EXPECT_EQ(Bits(a.TravelMultiplier), Bits(b.TravelMultiplier)) << "TravelMultiplier";
  EXPECT_TRUE(serial.generator == split.generator) << "generator";
  EXPECT_EQ(serial.progress, split.progress);
  EXPECT_EQ(serial.passes, split.passes);
}

class SplitSweepTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSweepTest, GivesTheOneThreadResultFieldForField) {
  const SplitCase& c = GetParam();
  const Outcome serial = Serial(c);
  ParallelSweep sweep(c.threads, c.limits);
  const Outcome split = Split(c, sweep);
  ExpectSame(serial, split);
  // The table means something only if the steps were split.
  EXPECT_GT(sweep.Stats().movingSteps, 0);
}

void NotTheSameTwice(PlaneState& state) {
  state.Rule.Offsets[0] = 0;
  state.Rule.OffsetCount = 1;
}

void Weighted(PlaneState& state) { state.Weights[1] = 4; }

void ExactPentagon(PlaneState& state) {
  for (std::int32_t k = 0; k < 5; ++k) {
    const double angle = -1.5707963267948966 + 1.2566370614359172 * k;
    AddExactVertex(state, 250.0 + 240.5 * std::cos(angle), 250.0 + 240.5 * std::sin(angle));
  }
}

void WeightedWithRule(PlaneState& state) {
  Weighted(state);
  NotTheSameTwice(state);
}

// Neither a vertex nor its neighbours after it (offsets 1 and -1), once
// the last two choices were the same.
void AfterRepeat(PlaneState& state) {
  state.Rule.Offsets[0] = 1;
  state.Rule.Offsets[1] = -1;
  state.Rule.OffsetCount = 2;
  state.Rule.AfterRepeat = true;
}

// A memory left by a walk among more vertices: named mod the vertices.
void RememberingMore(PlaneState& state) {
  NotTheSameTwice(state);
  state.LastChoice = 7;
  state.ChoiceBefore = 5;
}

// Only the same vertex again: a rule that keeps each walker to a vertex of
// its own.
void OnlyTheSameAgain(PlaneState& state) {
  state.Rule.Offsets[0] = 1;
  state.Rule.Offsets[1] = 2;
  state.Rule.OffsetCount = 2;
}

// Where walkers apart do not meet under the rule (it keeps each to a vertex
// of its own, or the multiplier is 2.00), the sweep is not split, which would
// walk every share twice; where they meet, it is.
TEST(SplitSweepRuleTest, ARuleWhoseWalkersDoNotMeetRunsOnOneThread) {
  struct TrialCase {
    SplitCase sweep;
    bool split;
  };
  const TrialCase cases[] = {
      {{.name = "only_the_same_again", .vertices = kTriangle, .prepare = OnlyTheSameAgain}, false},
      {{.name = "after_repeat_neighbours", .vertices = kTriangle, .prepare = AfterRepeat}, false},
      {{.name = "at_2_00",
        .vertices = kTriangle,
        .from = 2.0,
        .to = 2.0,
        .prepare = NotTheSameTwice},
       false},
      {{.name = "not_the_same_twice", .vertices = kTriangle, .prepare = NotTheSameTwice}, true},
  };
  for (const TrialCase& c : cases) {
    SCOPED_TRACE(c.sweep.name);
    ParallelSweep sweep(2, c.sweep.limits);
    ExpectSame(Serial(c.sweep), Split(c.sweep, sweep));
    EXPECT_EQ(sweep.Stats().movingSteps > 0, c.split);
  }
}

// A rule that forbids every vertex is refused, as RunSweep refuses it, and
// nothing changes.
TEST(SplitSweepRuleTest, ARuleThatForbidsEveryVertexIsRefusedAndChangesNothing) {
  const SplitCase c{.vertices = {{10, 400}}, .threads = 3, .prepare = NotTheSameTwice};
  Outcome split = Prepared(c);
  const Outcome before = Prepared(c);
  ParallelSweep sweep(c.threads, c.limits);
  EXPECT_THROW(sweep.Run(*split.state, split.generator), std::invalid_argument);
  ExpectSame(before, split);
  EXPECT_EQ(sweep.Stats().movingSteps, 0);
}

// Weights 1 .. 7 over a hundred vertices.
void WeightedHundred(PlaneState& state) {
  for (std::int32_t i = 0; i < MaxVertices; ++i) {
    state.Weights[static_cast<std::size_t>(i)] = 1 + (i * 5) % 7;
  }
}

void NearLimit(PlaneState& state) {
  state.Hits[10][400] = CounterLimit - 30000;
  state.Hits[11][400] = CounterLimit;  // never reached: stays out of MaxHits
  state.Iterations = CounterLimit - 150000;
}

void ParkedOffPlane(PlaneState& state) {
  state.WalkerX = -3000.5;
  state.WalkerY = 8000.25;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitSweepTest,
    ::testing::Values(
        SplitCase{.name = "at_0_01", .vertices = kTriangle, .from = 0.01, .to = 0.01},
        SplitCase{.name = "exact_vertices", .threads = 3, .prepare = ExactPentagon},
        SplitCase{.name = "at_0_50", .vertices = kTriangle, .threads = 4},
        SplitCase{.name = "at_1_999", .vertices = kTriangle, .from = 1.999, .to = 1.999},
        SplitCase{.name = "at_2_00_walked_through", .vertices = kTriangle, .from = 2.0, .to = 2.0},
        SplitCase{.name = "at_2_00_given_up",
                  .vertices = kTriangle,
                  .from = 2.0,
                  .to = 2.0,
                  .threads = 3,
                  .limits = {.smallestShare = 1000, .lockstepLimit = 500}},
        SplitCase{.name = "at_0_never_moving", .vertices = kTriangle, .from = 0.0, .to = 0.0},
        SplitCase{.name = "no_vertex", .vertices = {}, .from = 0.3, .to = 0.33, .step = 0.01},
        SplitCase{.name = "one_vertex", .vertices = {{10, 400}}, .threads = 3},
        SplitCase{.name = "hundred_vertices",
                  .vertices = Hundred(),
                  .from = 0.2,
                  .to = 1.9,
                  .step = 0.5,
                  .threads = 5},
        SplitCase{.name = "far_outside",
                  .vertices = {{-4000, 250}, {250, 90000}, {600, -7}},
                  .from = 0.4,
                  .to = 1.6,
                  .step = 0.4,
                  .threads = 3,
                  .prepare = ParkedOffPlane},
        SplitCase{.name = "idle_steps_first",
                  .vertices = kTriangle,
                  .from = 0.5,
                  .to = 0.52,
                  .step = 0.01,
                  .iterations = 0},
        SplitCase{.name = "idle_steps_with_many_shares",
                  .vertices = kTriangle,
                  .threads = 7,
                  .iterations = 2500},
        SplitCase{.name = "saturating_cell_and_iterations",
                  .vertices = {{10, 400}},
                  .to = 0.51,
                  .step = 0.01,
                  .prepare = NearLimit},
        SplitCase{
            .name = "three_runs_three_threads", .vertices = kTriangle, .threads = 3, .runs = 3},
        // Four full passes among four threads and two: every share boundary
        // falls between passes; among three, inside them.
        SplitCase{.name = "boundaries_between_passes",
                  .vertices = kTriangle,
                  .from = 0.5,
                  .to = 0.535,
                  .step = 0.01,
                  .threads = 4},
        SplitCase{.name = "boundaries_between_passes_two",
                  .vertices = kTriangle,
                  .from = 1.0,
                  .to = 1.35,
                  .step = 0.1},
        SplitCase{.name = "boundaries_inside_passes",
                  .vertices = kTriangle,
                  .from = 0.5,
                  .to = 0.535,
                  .step = 0.01,
                  .threads = 3},
        SplitCase{.name = "full_sweep", .vertices = kTriangle, .from = 0.01, .to = 2.0},
        SplitCase{.name = "several_rounds",
                  .vertices = kTriangle,
                  .from = 0.3,
                  .to = 0.9,
                  .step = 0.2,
                  .threads = 3,
                  .limits = {.shareSteps = 30011, .smallestShare = 1000}},
        SplitCase{.name = "grid_2000",
                  .vertices = kTriangle,
                  .from = 0.5,
                  .to = 1.5,
                  .step = 0.25,
                  .threads = 3,
                  .side = 2000},
        SplitCase{.name = "grid_4000_far_from_the_cache",
                  .vertices = kTriangle,
                  .from = 0.5,
                  .to = 1.5,
                  .step = 0.5,
                  .side = 4000},
        SplitCase{.name = "grid_3000_given_up",
                  .vertices = kTriangle,
                  .from = 2.0,
                  .to = 2.0,
                  .threads = 3,
                  .side = 3000,
                  .limits = {.smallestShare = 1000, .lockstepLimit = 500}},
        SplitCase{.name = "grid_1000_far_outside",
                  .vertices = {{-4000, 250}, {250, 90000}, {499, 0}},
                  .from = 0.7,
                  .to = 1.9,
                  .step = 0.6,
                  .side = 1000},
        // A view counts only its square, at its own scale; at 2.00 its
        // shares give up and are taken back.
        SplitCase{.name = "view",
                  .vertices = kTriangle,
                  .from = 0.4,
                  .to = 1.6,
                  .step = 0.3,
                  .threads = 3,
                  .side = 600,
                  .view = {100.0, 50.5, 300.0}},
        SplitCase{.name = "view_given_up",
                  .vertices = kTriangle,
                  .from = 2.0,
                  .to = 2.0,
                  .side = 900,
                  .limits = {.smallestShare = 1000, .lockstepLimit = 500},
                  .view = {0.0, 0.0, 12.25}},
        SplitCase{.name = "view_far_from_the_cache",
                  .vertices = {{-4000, 250}, {250, 90000}, {499, 0}},
                  .from = 0.7,
                  .to = 1.3,
                  .step = 0.3,
                  .threads = 3,
                  .side = 3000,
                  .prepare = ParkedOffPlane,
                  .view = {240.0, 10.0, 255.0}},
        // Weights alone choose each vertex by its draw, as the plain walk
        // does, through their table; so the split is the same.
        SplitCase{.name = "weights", .vertices = kTriangle, .threads = 3, .prepare = Weighted},
        SplitCase{.name = "weights_full_sweep",
                  .vertices = kTriangle,
                  .from = 0.01,
                  .to = 2.0,
                  .step = 0.01,
                  .prepare = Weighted},
        SplitCase{.name = "weights_hundred_vertices",
                  .vertices = Hundred(),
                  .from = 0.2,
                  .to = 1.9,
                  .step = 0.5,
                  .threads = 4,
                  .prepare = WeightedHundred},
        SplitCase{.name = "weights_given_up",
                  .vertices = kTriangle,
                  .from = 2.0,
                  .to = 2.0,
                  .threads = 3,
                  .prepare = Weighted,
                  .limits = {.smallestShare = 1000, .lockstepLimit = 500}},
        SplitCase{.name = "weights_runs_in_one_job_on_a_view",
                  .vertices = kTriangle,
                  .threads = 3,
                  .runs = 4,
                  .iterations = 0,
                  .side = 700,
                  .prepare = Weighted,
                  .oneJob = true,
                  .view = {200.0, 300.0, 150.0}},
        SplitCase{.name = "weights_on_a_far_grid",
                  .vertices = kTriangle,
                  .from = 0.5,
                  .to = 1.5,
                  .step = 0.5,
                  .side = 2500,
                  .prepare = Weighted},
        // A rule: each walker chooses by its own memory of the last
        // choices, and the walkers meet where position and memory agree.
        SplitCase{.name = "rule", .vertices = kTriangle, .threads = 3, .prepare = NotTheSameTwice},
        SplitCase{.name = "rule_full_sweep",
                  .vertices = kTriangle,
                  .from = 0.01,
                  .to = 2.0,
                  .step = 0.01,
                  .prepare = NotTheSameTwice},
        SplitCase{.name = "rule_after_repeat_on_a_pentagon",
                  .from = 0.3,
                  .to = 0.9,
                  .step = 0.2,
                  .threads = 4,
                  .prepare =
                      [](PlaneState& state) {
                        ExactPentagon(state);
                        AfterRepeat(state);
                      }},
        SplitCase{.name = "rule_with_weights_in_runs",
                  .vertices = kTriangle,
                  .threads = 3,
                  .runs = 3,
                  .iterations = 0,
                  .prepare = WeightedWithRule,
                  .oneJob = true},
        SplitCase{.name = "rule_remembering_more_vertices",
                  .vertices = kTriangle,
                  .prepare = RememberingMore},
        // Split untried: at 2.00 no walkers meet.
        SplitCase{.name = "rule_given_up",
                  .vertices = kTriangle,
                  .from = 2.0,
                  .to = 2.0,
                  .threads = 3,
                  .prepare = NotTheSameTwice,
                  .limits = {.smallestShare = 1000, .lockstepLimit = 500, .ruleTrialSteps = 0}},
        SplitCase{.name = "rule_hundred_vertices_on_a_view",
                  .vertices = Hundred(),
                  .from = 0.4,
                  .to = 1.4,
                  .step = 0.5,
                  .threads = 3,
                  .side = 800,
                  .prepare = AfterRepeat,
                  .view = {100.0, 100.0, 300.0}},
        SplitCase{.name = "grid_over_the_memory_cap",
                  .vertices = kTriangle,
                  .threads = 8,
                  .side = 2000,
                  .limits = {.privateBytes = 40 << 20, .smallestShare = 1000}},
        SplitCase{.name = "default_limits",
                  .vertices = kTriangle,
                  .from = 0.3,
                  .to = 0.7,
                  .step = 0.01,
                  .threads = 4,
                  .limits = {}},
        SplitCase{.name = "runs_in_one_job",
                  .vertices = kTriangle,
                  .threads = 3,
                  .runs = 3,
                  .iterations = 0,
                  .oneJob = true},
        SplitCase{.name = "runs_in_one_job_with_passes",
                  .vertices = kTriangle,
                  .from = 0.3,
                  .to = 0.33,
                  .step = 0.01,
                  .runs = 5,
                  .oneJob = true},
        SplitCase{.name = "runs_in_one_job_on_a_grid",
                  .vertices = kTriangle,
                  .threads = 3,
                  .runs = 7,
                  .side = 1500,
                  .oneJob = true}),
    chaosplane::testing::CaseName());

// 100 Runs in one job, long enough that the threads surely take shares from
// a guess (the calling thread walks a share truly when it finds all before
// it final, which a sweep shorter than a thread's start may be).
TEST(SplitSweepStatsTest, CountsTheStepsWalkedAgain) {
  const SplitCase half{.vertices = kTriangle, .threads = 4, .runs = 100, .oneJob = true};
  ParallelSweep sweep(half.threads, half.limits);
  Split(half, sweep);
  // Each guessed share mended within a few hundred steps at 0.50.
  const ParallelStats& mended = sweep.Stats();
  ASSERT_GT(mended.guessedShares, 0);
  EXPECT_GT(mended.rewalkedSteps, 0);
  EXPECT_LT(mended.rewalkedSteps, 1000 * mended.guessedShares);
  EXPECT_EQ(mended.redoneShares, 0);

  // At 2.00 the walkers never meet: every guessed share gives up after 500
  // steps, and the rest of its guessed walk is taken back and the true one
  // walked, twice the steps it has left.
  const SplitCase reflecting{.vertices = kTriangle,
                             .from = 2.0,
                             .to = 2.0,
                             .runs = 100,
                             .oneJob = true,
                             .limits = {.smallestShare = 1000, .lockstepLimit = 500}};
  ParallelSweep given(2, reflecting.limits);
  Split(reflecting, given);
  const ParallelStats& redone = given.Stats();
  ASSERT_GT(redone.guessedShares, 0);
  EXPECT_EQ(redone.redoneShares, redone.guessedShares);
  EXPECT_GT(redone.rewalkedSteps, 500 * redone.guessedShares);
  EXPECT_LT(redone.rewalkedSteps, 2 * redone.movingSteps);
}

TEST(SplitSweepFramesTest, PassSinkSeesEachPassOfTheSerialSweep) {
  // Each pass's report must find that pass's counts in the grid.
  const SplitCase c{.vertices = kTriangle, .from = 0.5, .to = 0.535, .step = 0.01};
  std::vector<std::pair<std::int32_t, std::int64_t>> serialSeen;
  std::vector<std::pair<std::int32_t, std::int64_t>> splitSeen;
  const auto record = [](const PlaneState& state, auto& seen) {
    return [&state, &seen](std::int32_t pass, double) {
      std::int64_t total = 0;
      for (const std::int32_t count : state.Hits.Cells()) {
        total += count;
      }
      seen.emplace_back(pass, total);
    };
  };
  Outcome serial = Prepared(c);
  RunSweep(*serial.state, serial.generator, {}, record(*serial.state, serialSeen));
  Outcome split = Prepared(c);
  ParallelSweep sweep(2, c.limits);
  sweep.Run(*split.state, split.generator, {}, record(*split.state, splitSeen));
  ExpectSame(serial, split);
  EXPECT_EQ(serialSeen, splitSeen);
  ASSERT_EQ(splitSeen.size(), 4U);
}

// The progress values come during the job, as the passes become final, all
// before the state is written, which is when the sweep is whole. Each value
// is held to the serial sweep's.
TEST(SplitSweepProgressTest, ValuesArriveAsThePassesBecomeFinal) {
  const SplitCase cases[] = {
      {.name = "two_shares", .vertices = kTriangle, .from = 0.3, .to = 1.5, .step = 0.1},
      {.name = "five_shares_on_a_grid",
       .vertices = kTriangle,
       .from = 0.5,
       .to = 1.9,
       .step = 0.2,
       .threads = 5,
       .side = 1000},
      {.name = "several_rounds",
       .vertices = kTriangle,
       .from = 0.3,
       .to = 0.9,
       .step = 0.2,
       .threads = 3,
       .limits = {.shareSteps = 30011, .smallestShare = 1000}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome serial = Serial(c);
    Outcome split = Prepared(c);
    const std::int32_t before = split.state->Iterations;
    std::int32_t early = 0;
    const ProgressSink progress = [&split, before, &early](std::int32_t percent) {
      split.progress.push_back(percent);
      early += split.state->Iterations == before ? 1 : 0;
    };
    ParallelSweep sweep(c.threads, c.limits);
    split.passes.push_back(split.grid
                               ? sweep.Run(*split.state, *split.grid, split.generator, progress)
                               : sweep.Run(*split.state, split.generator, progress));
    ExpectSame(serial, split);
    ASSERT_GT(sweep.Stats().movingSteps, 0);
    EXPECT_EQ(early, static_cast<std::int32_t>(split.progress.size()));
  }
}

// Runs in a row as one job: each Run's values, then the Run, in the order of
// one thread; a false from the Run's sink ends the telling, not the job.
TEST(SplitSweepProgressTest, RunsInOneJobAreToldInOrderAndMayStopTheTelling) {
  const SplitCase c{
      .vertices = kTriangle, .from = 0.3, .to = 0.34, .step = 0.01, .threads = 3, .runs = 4};
  std::vector<std::int32_t> serialSeen;
  Outcome serial = Prepared(c);
  for (std::int32_t run = 0; run < c.runs; ++run) {
    serial.passes.push_back(RunSweep(*serial.state, serial.generator,
                                     [&](std::int32_t percent) { serialSeen.push_back(percent); }));
    serialSeen.push_back(-serial.passes.back());
  }
  for (const std::int32_t stopAfter : {4, 2}) {
    SCOPED_TRACE(stopAfter);
    Outcome split = Prepared(c);
    std::vector<std::int32_t> seen;
    std::int32_t told = 0;
    ParallelSweep sweep(c.threads, c.limits);
    split.passes = sweep.RunSeveral(
        *split.state, nullptr, split.generator, c.runs,
        [&seen](std::int32_t percent) { seen.push_back(percent); },
        [&seen, &told, stopAfter](std::int32_t passes) {
          seen.push_back(-passes);
          return ++told < stopAfter;
        });
    ASSERT_GT(sweep.Stats().movingSteps, 0);
    ExpectSame(serial, split);
    const auto kept = static_cast<std::size_t>(stopAfter) * serialSeen.size() / 4;
    EXPECT_EQ(seen,
              std::vector<std::int32_t>(serialSeen.begin(),
                                        serialSeen.begin() + static_cast<std::ptrdiff_t>(kept)));
  }
}

// A sink that throws is told nothing more; the sweep still ends whole, as one
// thread's would have ended, before the exception is passed on.
TEST(SplitSweepProgressTest, AThrowingSinkLeavesTheWholeSweep) {
  const SplitCase c{.vertices = kTriangle, .from = 0.3, .to = 1.5, .step = 0.1, .threads = 3};
  const Outcome serial = Serial(c);
  Outcome split = Prepared(c);
  ParallelSweep sweep(c.threads, c.limits);
  const ProgressSink progress = [&split](std::int32_t percent) {
    split.progress.push_back(percent);
    if (split.progress.size() == 3) {
      throw std::runtime_error("stop");
    }
  };
  EXPECT_THROW(sweep.Run(*split.state, split.generator, progress), std::runtime_error);
  ASSERT_GT(sweep.Stats().movingSteps, 0);
  split.passes = serial.passes;
  const std::vector<std::int32_t> told = split.progress;
  split.progress = serial.progress;
  ExpectSame(serial, split);
  EXPECT_EQ(told, std::vector<std::int32_t>(serial.progress.begin(), serial.progress.begin() + 3));
}

// A sink that throws on its 10th pass, or a runDone on its second Run: on one
// thread as on two, nothing more is told, the sweep ends in full, as a
// sweep whose sinks do not throw, and then the exception is passed on.
enum class Thrower { Progress, PassTold, RunDone };

struct ThrowingCase {
  std::string name;
  std::int32_t threads;
  Thrower thrower;
};

void PrintTo(const ThrowingCase& t, std::ostream* out) { *out << t.name; }

class ThrowingSinkTest : public ::testing::TestWithParam<ThrowingCase> {};

TEST_P(ThrowingSinkTest, EndsTheSweepInFullBeforeTheExceptionOnAnyThreadCount) {
  const ThrowingCase& t = GetParam();
  const bool oneJob = t.thrower == Thrower::RunDone;
  const SplitCase c{.vertices = kTriangle,
                    .from = 0.3,
                    .to = 1.5,
                    .step = 0.05,
                    .threads = t.threads,
                    .runs = oneJob ? 3 : 1};
  Outcome serial = Prepared(c);
  for (std::int32_t run = 0; run < c.runs; ++run) {
    serial.passes.push_back(RunSweep(*serial.state, serial.generator,
                                     [&serial](std::int32_t p) { serial.progress.push_back(p); }));
  }
  Outcome swept = Prepared(c);
  ParallelSweep sweep(c.threads, c.limits);
  std::vector<std::int32_t> told;
  std::int32_t passesTold = 0;
  std::int32_t runsTold = 0;
  const ProgressSink progress = [&](std::int32_t percent) {
    told.push_back(percent);
    if (t.thrower == Thrower::Progress && told.size() == 10) {
      throw std::runtime_error("progress");
    }
  };
  const PassSink passTold = [&](std::int32_t, double) {
    if (++passesTold == 10 && t.thrower == Thrower::PassTold) {
      throw std::runtime_error("pass");
    }
  };
  const RunSink runDone = [&](std::int32_t) {
    if (++runsTold == 2) {
      throw std::runtime_error("run");
    }
    return true;
  };
  if (oneJob) {
    EXPECT_THROW(sweep.RunSeveral(*swept.state, nullptr, swept.generator, c.runs, progress, runDone,
                                  passTold),
                 std::runtime_error);
  } else {
    EXPECT_THROW(sweep.Run(*swept.state, swept.generator, progress, {}, passTold),
                 std::runtime_error);
  }
  EXPECT_EQ(sweep.Stats().movingSteps > 0, c.threads > 1) << "split on more than one thread";
  // Told up to the throw and not after: each pass is told to passTold, then
  // its progress value.
  const std::int32_t toldPasses = oneJob ? 2 * serial.passes.front() : 10;
  const std::int32_t toldValues = t.thrower == Thrower::PassTold ? 9 : toldPasses;
  EXPECT_EQ(told, std::vector<std::int32_t>(serial.progress.begin(),
                                            serial.progress.begin() + toldValues));
  EXPECT_EQ(passesTold, toldPasses);
  EXPECT_EQ(runsTold, oneJob ? 2 : 0);
  swept.progress = serial.progress;
  swept.passes = serial.passes;
  ExpectSame(serial, swept);
}

INSTANTIATE_TEST_SUITE_P(
    OneAndTwoThreads, ThrowingSinkTest,
    ::testing::Values(ThrowingCase{"ProgressOnOneThread", 1, Thrower::Progress},
                      ThrowingCase{"ProgressOnTwoThreads", 2, Thrower::Progress},
                      ThrowingCase{"PassToldOnOneThread", 1, Thrower::PassTold},
                      ThrowingCase{"PassToldOnTwoThreads", 2, Thrower::PassTold},
                      ThrowingCase{"RunDoneOnOneThread", 1, Thrower::RunDone},
                      ThrowingCase{"RunDoneOnTwoThreads", 2, Thrower::RunDone}),
    [](const ::testing::TestParamInfo<ThrowingCase>& tested) { return tested.param.name; });

// A sink told of each pass, which does not read the counts, sees the passes
// of one thread's PassSink in order, and the sweep stays split; so do Runs
// in one job at one multiplier, which give no progress values.
TEST(SplitSweepProgressTest, PassesAreToldAsOneThreadsPassSinkSeesThem) {
  using Passes = std::vector<std::pair<std::int32_t, std::uint64_t>>;
  const auto recording = [](Passes& seen) {
    return [&seen](std::int32_t pass, double multiplier) {
      seen.emplace_back(pass, Bits(multiplier));
    };
  };
  const SplitCase sweep{.vertices = kTriangle, .from = 0.3, .to = 1.5, .step = 0.1, .threads = 3};
  Passes serialSeen;
  Outcome serial = Prepared(sweep);
  serial.passes.push_back(RunSweep(*serial.state, serial.generator, {}, recording(serialSeen)));
  Passes splitSeen;
  Outcome split = Prepared(sweep);
  ParallelSweep parallel(sweep.threads, sweep.limits);
  split.passes.push_back(parallel.Run(*split.state, split.generator, {}, {}, recording(splitSeen)));
  ExpectSame(serial, split);
  EXPECT_GT(parallel.Stats().movingSteps, 0);
  EXPECT_EQ(splitSeen, serialSeen);
  ASSERT_EQ(splitSeen.size(), 12U);

  const SplitCase runs{.vertices = kTriangle, .threads = 3, .runs = 5};
  Passes runsSerial;
  Outcome serialRuns = Prepared(runs);
  for (std::int32_t run = 0; run < runs.runs; ++run) {
    serialRuns.passes.push_back(
        RunSweep(*serialRuns.state, serialRuns.generator, {}, recording(runsSerial)));
  }
  Passes runsSplit;
  Outcome splitRuns = Prepared(runs);
  ParallelSweep several(runs.threads, runs.limits);
  splitRuns.passes = several.RunSeveral(*splitRuns.state, nullptr, splitRuns.generator, runs.runs,
                                        {}, {}, recording(runsSplit));
  ExpectSame(serialRuns, splitRuns);
  EXPECT_GT(several.Stats().movingSteps, 0);
  EXPECT_EQ(runsSplit, runsSerial);
  ASSERT_EQ(runsSplit.size(), 5U);
}

TEST(SweepPlanTest, PiecesCoverTheRangeAcrossPasses) {
  PlaneState state;
  state.TravelFrom = 0.5;
  state.TravelTo = 0.52;
  state.TravelStep = 0.01;
  const split::SweepPlan plan = split::PlanSweep(state);
  ASSERT_TRUE(plan.complete);
  ASSERT_EQ(plan.passes.size(), 3U);
  EXPECT_EQ(plan.movingSteps, 3 * StepsPerPass - (SkipThreshold - 1));
  const std::vector<walk::Piece> pieces = split::PiecesOf(plan, 90000, 200001);
  ASSERT_EQ(pieces.size(), 3U);
  EXPECT_EQ(pieces[0].steps, 1);
  EXPECT_EQ(pieces[1].steps, StepsPerPass);
  EXPECT_EQ(pieces[2].steps, 10000);
  EXPECT_EQ(pieces[2].multiplier, plan.passes[2].multiplier);
}

}  // namespace
}  // namespace chaosplane
