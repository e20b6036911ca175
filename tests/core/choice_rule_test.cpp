// SPDX-License-Identifier: MIT
// The choice rules, weights, exact vertices and views, held to a direct model
// of their arithmetic written here step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "core/count_grid.h"
#include "core/iteration_sweep.h"
#include "core/parallel_sweep.h"
#include "core/plane_state.h"

namespace chaosplane {
namespace {

// The walk of one sweep as stated: every moving step draws r; the allowed
// vertices are those not forbidden after the last choice; the choice is
// the first allowed vertex whose running sum of weights exceeds r mod W.
// Landings count in a grid of side N over the view, or in the plane's grid.
struct Model {
  // The model's own plane; each test copies it after Prepare, so the plane under test starts from
  // the very same vertices, rule and counts.
  PlaneState state;
  std::vector<std::int32_t> cells;  // x-major, side * side; empty: the plane's grid
  // Side of the model's own grid in cells, read only when cells is non-empty.
  std::int32_t side = 500;
  PlotView view{};
  // Starts at 1, so a sweep that counts nothing still expects a largest count of 1.
  double largest = 1.0;

  // Returns true when vertex j's distance from the last choice, taken into 0..n-1, equals some
  // offset taken the same way. Example: n = 4, last choice 0, offsets {1, -1}: -1 becomes 3, so
  // vertices 1 and 3 are forbidden and 0 and 2 stay allowed. Nothing is forbidden before the first
  // choice, or under AfterRepeat while the last two choices differ.
  bool Forbidden(std::int32_t j) const {
    const std::int32_t n = state.VertexCount;
    const std::int32_t lastChoice = state.LastChoice;
    if (lastChoice == NoChoice || (state.Rule.AfterRepeat && lastChoice != state.ChoiceBefore)) {
      return false;
    }
    for (std::int32_t i = 0; i < state.Rule.OffsetCount; ++i) {
      const std::int32_t offset = state.Rule.Offsets[static_cast<std::size_t>(i)];
      // The double modulo keeps both sides in 0..n-1, because C++ % takes the sign of the
      // dividend: offset -100 with n = 3 gives -100 % 3 = -1, then (-1 + 3) % 3 = 2, the previous
      // vertex.
      if ((((j - lastChoice) % n + n) % n) == ((offset % n + n) % n)) {
        return true;
      }
    }
    return false;
  }

  // Collects the allowed vertices in index order with their weight total W, then walks their
  // running sum. Example: weights {1, 5, 1000} with none forbidden give W = 1006; r = 3 gives t =
  // 3, and the sums run 1, then 6 > 3, so vertex 1. Because the test is strict, a t equal to a
  // running sum falls to the next vertex.
  std::int32_t Choose(std::uint32_t r) const {
    std::vector<std::int32_t> allowed;
    std::int64_t total = 0;
    for (std::int32_t j = 0; j < state.VertexCount; ++j) {
      if (!Forbidden(j)) {
        allowed.push_back(j);
        total += state.Weights[static_cast<std::size_t>(j)];
      }
    }
    // Only r mod W decides the choice, so the draw is used once per moving step whatever the
    // weights.
    const std::int64_t t = r % total;
    std::int64_t sum = 0;
    for (const std::int32_t j : allowed) {
      sum += state.Weights[static_cast<std::size_t>(j)];
      if (sum > t) {
        return j;
      }
    }
    // Not reached while total is positive: the last running sum equals total, and t is below it.
    throw std::logic_error("no choice");
  }

  // Counts a landing either in the plane's own 500 by 500 grid, when cells is empty, or in a side
  // by side grid laid over the view; landings outside the chosen area are dropped.
  void Count(double x, double y) {
    std::int32_t* cell = nullptr;
    if (cells.empty()) {
      // The bounds checks come before the casts, so truncation toward zero acts only on
      // non-negative values below 500.
      if (x >= 0 && x < 500 && y >= 0 && y < 500) {
        cell = &state.Hits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
      }
    } else if (x >= view.X && x < view.X + view.Side && y >= view.Y && y < view.Y + view.Side) {
      // Cells per plot unit. With side 700 and view side 203.125 this is about 3.446, so x =
      // 131.25 falls in cell 0.
      const double s = static_cast<double>(side) / view.Side;
      // The clamp to side - 1 catches a product that rounds up to side for x just inside the right
      // edge.
      const auto cx = static_cast<std::int32_t>(std::min(std::floor((x - view.X) * s), side - 1.0));
      const auto cy = static_cast<std::int32_t>(std::min(std::floor((y - view.Y) * s), side - 1.0));
      cell = &cells[static_cast<std::size_t>(cx) * static_cast<std::size_t>(side) +
                    static_cast<std::size_t>(cy)];
    }
    // Counts saturate at CounterLimit, but largest is still updated from a held cell, so it can
    // equal the limit.
    if (cell != nullptr) {
      *cell += *cell < CounterLimit ? 1 : 0;
      largest = std::max(largest, static_cast<double>(*cell));
    }
  }

  // One sweep runs passes of StepsPerPass steps at multipliers TravelFrom, TravelFrom +
  // TravelStep, and so on while the multiplier stays at or below TravelTo. The multiplier is built
  // by repeated floating addition in the same order the plane uses, so both take the same number
  // of passes.
  void Sweep(RandomGenerator& generator) {
    state.TravelMultiplier = state.TravelFrom;
    while (state.TravelMultiplier <= state.TravelTo) {
      for (std::int32_t step = 0; step < StepsPerPass; ++step) {
        // Iterations saturate at CounterLimit. Steps below SkipThreshold neither draw nor move, so
        // the generator advances only on moving steps.
        state.Iterations += state.Iterations < CounterLimit ? 1 : 0;
        if (state.Iterations < SkipThreshold || state.VertexCount == 0) {
          continue;  // (no test here walks without vertices)
        }
        const std::int32_t j = Choose(static_cast<std::uint32_t>(generator.Next()));
        // ChoiceBefore shifts before LastChoice is overwritten, so the next Forbidden under
        // AfterRepeat compares the two most recent choices.
        state.ChoiceBefore = state.LastChoice;
        state.LastChoice = j;
        state.ChosenVertex = j;
        const auto slot = static_cast<std::size_t>(j);
        // Moves the walker the fraction TravelMultiplier of the way to the chosen vertex. The
        // expression is written as (vertex - walker) * m + walker so the double result matches the
        // plane's bit for bit.
        state.WalkerX =
            (state.ExactX[slot] - state.WalkerX) * state.TravelMultiplier + state.WalkerX;
        state.WalkerY =
            (state.ExactY[slot] - state.WalkerY) * state.TravelMultiplier + state.WalkerY;
        Count(state.WalkerX, state.WalkerY);
      }
      state.TravelMultiplier = state.TravelStep + state.TravelMultiplier;
    }
  }
};

struct Layout {
  std::vector<std::pair<double, double>> points;
};

// n points evenly spaced on a circle about (250, 250). The default start of -90 degrees puts
// vertex 0 at the top, at (250, 10) for radius 240.
Layout Polygon(std::int32_t n, double radius = 240.0, double degrees = -90.0) {
  Layout layout;
  for (std::int32_t k = 0; k < n; ++k) {
    const double angle = degrees * std::numbers::pi / 180.0 + 2.0 * std::numbers::pi * k / n;
    layout.points.emplace_back(250.0 + radius * std::cos(angle), 250.0 + radius * std::sin(angle));
  }
  return layout;
}

Layout Whole(std::vector<std::pair<double, double>> points) { return {std::move(points)}; }

// Empty offsets leave the plane without a rule; empty weights copy nothing, so the plane keeps the
// weights it was built with.
struct RuleCase {
  std::string name;
  Layout layout;
  std::vector<std::int32_t> offsets{};
  bool afterRepeat = false;
  std::vector<std::int32_t> weights{};
  double from = 0.5;
  double to = 0.5;
  double step = 0.001;
};

// Vertices go in through AddExactVertex so their fractions are kept. Offsets are appended from the
// current OffsetCount, and weights fill the first slots in order.
void Prepare(PlaneState& state, const RuleCase& rule) {
  for (const auto& [x, y] : rule.layout.points) {
    AddExactVertex(state, x, y);
  }
  for (const std::int32_t offset : rule.offsets) {
    state.Rule.Offsets[static_cast<std::size_t>(state.Rule.OffsetCount++)] = offset;
  }
  state.Rule.AfterRepeat = rule.afterRepeat;
  std::copy(rule.weights.begin(), rule.weights.end(), state.Weights.begin());
  state.TravelFrom = rule.from;
  state.TravelTo = rule.to;
  state.TravelStep = rule.step;
}

// Exact equality throughout: the plane must reproduce the model's arithmetic, not merely come
// close.
void ExpectSameWalk(const PlaneState& expected, const PlaneState& actual) {
  EXPECT_EQ(actual.WalkerX, expected.WalkerX);
  EXPECT_EQ(actual.WalkerY, expected.WalkerY);
  EXPECT_EQ(actual.ChosenVertex, expected.ChosenVertex);
  EXPECT_EQ(actual.LastChoice, expected.LastChoice);
  EXPECT_EQ(actual.ChoiceBefore, expected.ChoiceBefore);
  EXPECT_EQ(actual.Iterations, expected.Iterations);
}

// Corners 10 units in from the plot's edges, so the walk stays inside the 500 by 500 grid.
const Layout kSquare = Whole({{10, 10}, {490, 10}, {490, 490}, {10, 490}});
const Layout kTriangle = Whole({{10, 490}, {490, 490}, {250, 10}});

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

// Two sweeps in a row carry walker, memory and counts across. Comparing the generators shows both
// consumed the same number of draws.
TEST_P(RuleTest, PlaneMatchesTheModel) {
  auto model = std::make_unique<Model>();
  Prepare(model->state, GetParam());
  auto state = std::make_unique<PlaneState>(model->state);
  RandomGenerator expected;
  RandomGenerator actual;
  for (int run = 0; run < 2; ++run) {
    model->Sweep(expected);
    RunSweep(*state, actual);
  }
  ExpectSameWalk(model->state, *state);
  EXPECT_EQ(actual, expected);
  // The whole hit arrays are compared, including cells the walk never reached.
  EXPECT_TRUE(state->Hits == model->state.Hits);
  EXPECT_EQ(state->MaxHits, model->largest);
}

// The same sweeps split among three threads, shares of a thousand steps and
// more: each walker chooses by its own memory.
TEST_P(RuleTest, SplitSweepMatchesTheModel) {
  auto model = std::make_unique<Model>();
  Prepare(model->state, GetParam());
  auto state = std::make_unique<PlaneState>(model->state);
  RandomGenerator expected;
  RandomGenerator actual;
  // Three threads and a smallest share of 1000 steps split each pass into several shares, whose
  // choices must still follow each walker's own last two choices.
  ParallelSweep sweep(3, {.smallestShare = 1000});
  for (int run = 0; run < 2; ++run) {
    model->Sweep(expected);
    sweep.Run(*state, actual);
  }
  ExpectSameWalk(model->state, *state);
  EXPECT_EQ(actual, expected);
  EXPECT_TRUE(state->Hits == model->state.Hits);
  EXPECT_EQ(state->MaxHits, model->largest);
}

// The view covers x in [131.25, 334.375) and y in [77.5, 280.625), so landings outside it must be
// dropped in both the model and the CountGrid.
TEST_P(RuleTest, ViewedGridMatchesTheModel) {
  auto model = std::make_unique<Model>();
  Prepare(model->state, GetParam());
  model->side = 700;
  model->view = {131.25, 77.5, 203.125};
  model->cells.assign(700 * 700, 0);
  auto state = std::make_unique<PlaneState>(model->state);
  CountGrid grid(700);
  grid.View = model->view;
  RandomGenerator expected;
  RandomGenerator actual;
  model->Sweep(expected);
  RunSweep(*state, grid, actual);
  ExpectSameWalk(model->state, *state);
  EXPECT_EQ(actual, expected);
  // The model's cells are x-major, so this also checks that the grid's cells are laid out the same
  // way.
  EXPECT_TRUE(std::equal(model->cells.begin(), model->cells.end(), grid.Cells()));
  EXPECT_EQ(grid.MaxHits, model->largest);
}

// OffsetsBeyondTheCount wraps on the triangle: 7 mod 3 = 1 and -100 mod 3 = 2, forbidding the next
// and the previous vertex. WeightsWithARule forbids a repeat and the opposite vertex of the
// hexagon. FarOutsideAndASweep runs passes at 0.01, 0.06, 0.11 and 0.16, with most landings off
// the grid.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTest,
    ::testing::Values(RuleCase{"NoRule", kTriangle},
                      RuleCase{"NoRuleExactPentagon", Polygon(5), {}, false, {}, 0.6, 0.7, 0.01},
                      RuleCase{"NotTheSameTwice", kSquare, {0}},
                      RuleCase{"NotANeighbour", kSquare, {1, -1}},
                      RuleCase{"NotTheNext", Polygon(5), {1}},
                      RuleCase{"NotThePrevious", Polygon(5), {-1}},
                      RuleCase{"NotANeighbourAfterARepeat", kSquare, {1, -1}, true},
                      RuleCase{"OffsetsBeyondTheCount", kTriangle, {7, -100}},
                      RuleCase{"WeightsAlone", kTriangle, {}, false, {1, 5, 1000}},
                      RuleCase{"WeightsWithARule", Polygon(6), {0, 3}, false, {3, 1, 4, 1, 5, 9}},
                      RuleCase{"WeightsAfterARepeat", kSquare, {0}, true, {2, 7, 1, 8}},
                      RuleCase{"OneWeightedVertex", Whole({{100.5, 200.25}}), {}, false, {9}},
                      RuleCase{"HundredVerticesWithARule", Polygon(100, 249), {0, 1, -1, 50}},
                      RuleCase{"FarOutsideAndASweep",
                               Whole({{-3e9, 20}, {250, 1e9}, {490.75, 499.9}}),
                               {0},
                               false,
                               {1, 2, 3},
                               0.01,
                               0.2,
                               0.05}),
    chaosplane::testing::CaseName());

// A rule that starts after Runs without one takes up the memory the plain
// walk left: its last two choices.
TEST(RuleMemory, APlainRunLeavesItsLastTwoChoices) {
  // Three starting iteration counts; from 0 the first sweep begins with the idle steps below
  // SkipThreshold.
  for (const std::int32_t iterations : {0, 99998, 10000 - 2}) {
    auto model = std::make_unique<Model>();
    Prepare(model->state, {"", Polygon(5)});
    model->state.Iterations = iterations;
    auto state = std::make_unique<PlaneState>(model->state);
    RandomGenerator expected;
    RandomGenerator actual;
    model->Sweep(expected);
    RunSweep(*state, actual);
    ExpectSameWalk(model->state, *state);
    for (auto* plane : {&model->state, state.get()}) {
      // Offset 0 under AfterRepeat forbids a choice only when the last two choices were equal. The
      // second sweep's first steps therefore depend on the memory the plain sweep recorded, so the
      // plane must keep that memory even without a rule.
      plane->Rule.Offsets[0] = 0;
      plane->Rule.OffsetCount = 1;
      plane->Rule.AfterRepeat = true;
    }
    model->Sweep(expected);
    RunSweep(*state, actual);
    ExpectSameWalk(model->state, *state);
    EXPECT_TRUE(state->Hits == model->state.Hits) << iterations;
  }
}

TEST(RuleMemory, ResetForgetsTheChoices) {
  auto state = std::make_unique<PlaneState>();
  Prepare(*state, {"", kSquare, {0}});
  RandomGenerator generator;
  RunSweep(*state, generator);
  EXPECT_NE(state->LastChoice, NoChoice);
  // Reset must clear both remembered choices to NoChoice so a new run starts with nothing
  // forbidden.
  ResetPlane(*state);
  EXPECT_EQ(state->LastChoice, NoChoice);
  EXPECT_EQ(state->ChoiceBefore, NoChoice);
  EXPECT_EQ(state->Rule.OffsetCount, 1);  // the rule itself stays
}

// Two separately built generators give the same draws, so equal hits show that a unit-weighted
// walk without a rule draws exactly as the plain walk does.
TEST(RuleMemory, NoRuleAndUnitWeightsIsThePlainDraw) {
  auto plain = std::make_unique<PlaneState>();
  Prepare(*plain, {"", kTriangle});
  auto weighted = std::make_unique<PlaneState>(*plain);
  // Slot 5 lies past the three vertices, so it must leave HasChoiceRule false and the walk
  // unchanged.
  weighted->Weights[5] = 7;  // beyond the vertex count: not a weight of the walk
  EXPECT_FALSE(HasChoiceRule(*weighted));
  RandomGenerator first;
  RandomGenerator second;
  RunSweep(*plain, first);
  RunSweep(*weighted, second);
  EXPECT_TRUE(plain->Hits == weighted->Hits);
}

TEST(RuleRefusal, ARuleForbiddingEveryVertexChangesNothing) {
  struct Forbidding {
    std::int32_t vertices;
    std::vector<std::int32_t> offsets;
    bool forbidsAll;
  };
  // With 4 vertices, offsets {0, 1, 2} leave vertex 3 allowed. With 2 vertices, -3 wraps to 1 and
  // 4 to 0, forbidding both. With no vertices there is nothing to forbid.
  const Forbidding cases[] = {
      {1, {0}, true},        {1, {5}, true},    {3, {0, 1, 2}, true}, {3, {0, -1, -2}, true},
      {4, {0, 1, 2}, false}, {2, {0, 1}, true}, {2, {-3, 4}, true},   {0, {0}, false},
  };
  for (const auto& [vertices, offsets, forbidsAll] : cases) {
    auto state = std::make_unique<PlaneState>();
    // At least three vertices are laid out, and VertexCount is then cut to the case's count.
    Prepare(*state, {"", Polygon(std::max(vertices, 3)), offsets});
    state->VertexCount = vertices;
    EXPECT_EQ(RuleForbidsEveryVertex(*state), forbidsAll) << vertices;
    if (forbidsAll) {
      auto before = std::make_unique<PlaneState>(*state);
      RandomGenerator generator;
      // The refusal must come before any work: no draw, no iteration, no multiplier change and no
      // hit.
      EXPECT_THROW(RunSweep(*state, generator), std::invalid_argument);
      EXPECT_EQ(generator, RandomGenerator());
      EXPECT_EQ(state->Iterations, before->Iterations);
      EXPECT_EQ(state->TravelMultiplier, before->TravelMultiplier);
      EXPECT_TRUE(state->Hits == before->Hits);
    }
  }
}

// The view 0, 0, 250 at side 500 is the top-left quarter of the side-1000
// grid cell for cell, and the whole-plot view is the plain grid.
TEST(View, AQuarterViewIsAQuarterOfTheDoubleGrid) {
  // Both grids have 2 cells per plot unit, the quarter through its 250-unit view on 500 cells, and
  // the whole grid through 1000 cells over the plot.
  auto first = std::make_unique<PlaneState>();
  Prepare(*first, {"", kTriangle, {}, false, {}, 0.3, 0.6, 0.01});
  auto second = std::make_unique<PlaneState>(*first);
  CountGrid quarter(500);
  quarter.View = {0.0, 0.0, 250.0};
  CountGrid whole(1000);
  RandomGenerator a;
  RandomGenerator b;
  RunSweep(*first, quarter, a);
  RunSweep(*second, whole, b);
  for (std::int32_t x = 0; x < 500; ++x) {
    for (std::int32_t y = 0; y < 500; ++y) {
      ASSERT_EQ(quarter.At(x, y), whole.At(x, y)) << x << "," << y;
    }
  }
}

// The exact position is kept as given, while the shown pixel is its floor: -0.25 gives -1, not the
// 0 that truncation would give. Values beyond the int32 range saturate to its ends.
TEST(ExactVertex, KeepsItsFractionAndShowsItsWholePixel) {
  auto state = std::make_unique<PlaneState>();
  ASSERT_TRUE(AddExactVertex(*state, 250.75, -0.25));
  EXPECT_EQ(state->ExactX[0], 250.75);
  EXPECT_EQ(state->ExactY[0], -0.25);
  EXPECT_EQ(state->VertexX[0], 250);
  EXPECT_EQ(state->VertexY[0], -1);
  ASSERT_TRUE(AddExactVertex(*state, 1e300, -1e300));
  EXPECT_EQ(state->VertexX[1], 2147483647);
  EXPECT_EQ(state->VertexY[1], -2147483647 - 1);
}

}  // namespace
}  // namespace chaosplane
