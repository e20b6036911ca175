// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "core/affine_maps.h"
#include "core/count_grid.h"
#include "core/iteration_sweep.h"
#include "core/map_window_fit.h"
#include "core/parallel_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane {
namespace {

using Maps = std::vector<AffineMap>;

// Barnsley's fern (1988) and Heighway's dragon, in a b c d e f order.
const Maps kFern{{0, 0, 0, .16, 0, 0},
                 {.85, .04, -.04, .85, 0, 1.6},
                 {.2, -.26, .23, .22, 0, 1.6},
                 {-.15, .28, .26, .24, 0, .44}};
// The fern's weights add up to 1,000,000.
const std::vector<std::int32_t> kFernWeights{10000, 850000, 70000, 70000};
// Two maps, each a quarter turn and a half turn apart scaled by a half.
const Maps kDragon{{.5, -.5, .5, .5, 0, 0}, {-.5, -.5, .5, -.5, 1, 0}};
// Three half-size copies shifted by (0, 0), (0.5, 0) and (0.25, 0.5).
const Maps kSierpinski{{.5, 0, 0, .5, 0, 0}, {.5, 0, 0, .5, .5, 0}, {.5, 0, 0, .5, .25, .5}};
// The unit square [0, 1] x [0, 1], as four quarters of itself.
const Maps kSquare{
    {.5, 0, 0, .5, 0, 0}, {.5, 0, 0, .5, .5, 0}, {.5, 0, 0, .5, 0, .5}, {.5, 0, 0, .5, .5, .5}};

// The walk written out directly from its arithmetic, independent of the
// engine: one draw a moving step, the map chosen by the running sums of the
// weights the rule allows (r mod n when every weight is 1 and there is no
// rule), the step in the order written, and the cell tested before it is
// converted.
struct Reference {
  // Counts indexed as column * side + row, the layout compared against the engine's grids.
  std::vector<std::int32_t> cells{};
  std::int32_t side = 1;
  double x = 0.0;
  double y = 0.0;
  // Stays NoChoice until the first moving step, so the rule is not yet in force.
  std::int32_t lastChoice = NoChoice;
  std::int32_t choiceBefore = NoChoice;
  std::int32_t iterations = 0;
  // The highest count seen at any landing in the window, saturated cells included.
  std::int32_t largest = 0;
  // Default-constructed like the engine's generators, so both draw the same sequence.
  RandomGenerator generator{};

  // Zeroed counts for a side * side grid.
  explicit Reference(std::int32_t gridSide)
      : cells(static_cast<std::size_t>(gridSide) * static_cast<std::size_t>(gridSide)),
        side(gridSide) {}
};

// Builds allowed flags and sums only the allowed weights. Example: weights {2, 1, 1, 3}, forbid
// {0, 1}, afterRepeat, last two choices 3: maps 3 and 0 are barred, total 2, r % 2 = 1; the
// running sums 1, 2 pick map 2.
std::int32_t ChooseDirectly(const PlaneState& state, std::int32_t n, std::uint32_t r,
                            const Reference& walk) {
  // The plain draw needs both no rule and every weight 1.
  bool plain = state.Rule.OffsetCount == 0;
  for (std::int32_t k = 0; k < n; ++k) {
    plain = plain && state.Weights[static_cast<std::size_t>(k)] == 1;
  }
  if (plain) {
    return static_cast<std::int32_t>(r % static_cast<std::uint32_t>(n));
  }
  // A previous choice is needed, and with AfterRepeat also a repeat of it.
  const bool inForce =
      walk.lastChoice >= 0 && (!state.Rule.AfterRepeat || walk.lastChoice == walk.choiceBefore);
  std::vector<bool> allowed(static_cast<std::size_t>(n), true);
  if (inForce) {
    for (std::int32_t i = 0; i < state.Rule.OffsetCount; ++i) {
      // Brings an offset into [0, n): with n = 3, -1 becomes 2.
      const std::int32_t offset = ((state.Rule.Offsets[static_cast<std::size_t>(i)] % n) + n) % n;
      allowed[static_cast<std::size_t>((walk.lastChoice + offset) % n)] = false;
    }
  }
  std::uint32_t total = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    if (allowed[static_cast<std::size_t>(k)]) {
      total += static_cast<std::uint32_t>(state.Weights[static_cast<std::size_t>(k)]);
    }
  }
  // The draw reduced to the allowed total; the first allowed map whose running sum exceeds it is
  // chosen.
  const std::uint32_t t = r % total;
  std::uint32_t sum = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    if (allowed[static_cast<std::size_t>(k)]) {
      sum += static_cast<std::uint32_t>(state.Weights[static_cast<std::size_t>(k)]);
      if (sum > t) {
        return k;
      }
    }
  }
  // Reached only when no running sum passes the draw, which the engine refuses beforehand.
  ADD_FAILURE() << "no map chosen";
  return 0;
}

void StepDirectly(const PlaneState& state, double m, Reference& walk) {
  const std::int32_t n = state.Affine.Count;
  // One draw per moving step, so the generator states can be compared at the end.
  const auto r = static_cast<std::uint32_t>(walk.generator.Next());
  const std::int32_t k = ChooseDirectly(state, n, r, walk);
  walk.choiceBefore = walk.lastChoice;
  walk.lastChoice = k;
  const AffineMap& map = state.Affine.Maps[static_cast<std::size_t>(k)];
  const double tx = map.A * walk.x + map.B * walk.y + map.E;
  const double ty = map.C * walk.x + map.D * walk.y + map.F;
  // Moves the fraction m toward the image, in this operation order for bit equality.
  walk.x = (tx - walk.x) * m + walk.x;
  walk.y = (ty - walk.y) * m + walk.y;
  const MapWindow& w = state.Affine.Window;
  const double n2 = walk.side;
  // The window coordinates are computed before any cell index; v is measured from the top edge.
  const double u = ((walk.x - w.X0) * n2) / w.Side;
  const double v = ((w.Y0 + w.Side - walk.y) * n2) / w.Side;
  // Any NaN fails these comparisons and is not counted; FitDirectly relies on this.
  if (u >= 0.0 && u < n2 && v >= 0.0 && v < n2) {
    const auto cx = static_cast<std::size_t>(std::floor(u));
    const auto cy = static_cast<std::size_t>(std::floor(v));
    std::int32_t& cell = walk.cells[cx * static_cast<std::size_t>(walk.side) + cy];
    // Counts saturate at CounterLimit.
    if (cell < CounterLimit) {
      ++cell;
    }
    walk.largest = std::max(walk.largest, cell);
  }
}

// One sweep from the state's walker and iteration count, over each multiplier from TravelFrom to
// TravelTo.
Reference WalkDirectly(const PlaneState& state, std::int32_t side) {
  Reference walk(side);
  walk.x = state.WalkerX;
  walk.y = state.WalkerY;
  walk.iterations = state.Iterations;
  for (double m = state.TravelFrom; m <= state.TravelTo;) {
    for (std::int32_t i = 0; i < StepsPerPass; ++i) {
      // Saturates at CounterLimit instead of overflowing.
      walk.iterations = walk.iterations == CounterLimit ? CounterLimit : walk.iterations + 1;
      // Steps below SkipThreshold neither draw nor move.
      if (walk.iterations >= SkipThreshold) {
        StepDirectly(state, m, walk);
      }
    }
    const double next = state.TravelStep + m;
    // Stops when the step no longer raises m, so the loop always ends.
    if (!(next > m)) {
      break;
    }
    m = next;
  }
  return walk;
}

// The fit written out directly: 20,000 steps from (0, 0), the first 100
// positions left out, 1.1 times the larger extent about the box's centre.
MapWindow FitDirectly(const PlaneState& state, double m) {
  // A walk from (0, 0) on the default generator, whatever the state's walker.
  Reference walk(1);
  PlaneState copy = state;  // its window holds nothing, so no cell counts
  // The NaN side makes every window coordinate NaN, so no landing counts.
  copy.Affine.Window = {0.0, 0.0, std::numeric_limits<double>::quiet_NaN()};
  double lowX = 0;
  double highX = 0;
  double lowY = 0;
  double highY = 0;
  // Every step moves here, since the iteration count is not used.
  for (std::int32_t i = 1; i <= 20000; ++i) {
    StepDirectly(copy, m, walk);
    // Step 101 starts the box, so steps 1 to 100 are left out.
    if (i == 101) {
      lowX = highX = walk.x;
      lowY = highY = walk.y;
    } else if (i > 101) {
      lowX = std::min(lowX, walk.x);
      highX = std::max(highX, walk.x);
      lowY = std::min(lowY, walk.y);
      highY = std::max(highY, walk.y);
    }
  }
  const double extent = std::max(highX - lowX, highY - lowY);
  // No extent gives a side of 1: all landings at (2, 3) give {1.5, 2.5, 1}.
  const double side = extent == 0.0 ? 1.0 : 1.1 * extent;
  return {(lowX + highX) / 2.0 - side / 2.0, (lowY + highY) / 2.0 - side / 2.0, side};
}

struct MapCase {
  std::string name;
  Maps maps;
  std::vector<std::int32_t> weights{};  // empty: each weighs 1
  // The typed window, unless fitted replaces it.
  MapWindow window{};
  bool fitted = false;  // the window fitted at the first multiplier instead
  double from = 1.0;
  double to = 1.0;
  double step = 0.001;
  std::int32_t side = PlaneSize;  // the plane's own grid, else a CountGrid
  // Offsets from the last choice whose maps the rule forbids.
  std::vector<std::int32_t> forbid{};
  bool afterRepeat = false;
  // The starting iteration count; SkipThreshold makes the first step move.
  std::int32_t iterations = 0;
  std::int64_t fewestCells = 100;  // cells the direct walk counts in at least
  bool splits = true;              // whether the walkers of a split meet
};

// Lets gtest name a failing case by its name.
void PrintTo(const MapCase& c, std::ostream* out) { *out << c.name; }

// The weights given overwrite the first entries; the others keep their defaults.
std::unique_ptr<PlaneState> StateOf(const MapCase& c) {
  auto state = std::make_unique<PlaneState>();
  PlaceMaps(*state, c.maps, c.window);
  for (std::size_t k = 0; k < c.weights.size(); ++k) {
    state->Weights[k] = c.weights[k];
  }
  for (const std::int32_t offset : c.forbid) {
    state->Rule.Offsets[static_cast<std::size_t>(state->Rule.OffsetCount++)] = offset;
  }
  state->Rule.AfterRepeat = c.afterRepeat;
  state->TravelFrom = c.from;
  state->TravelTo = c.to;
  state->TravelStep = c.step;
  state->Iterations = c.iterations;
  // The fitted window replaces the typed one, fitted on a default generator at the first
  // multiplier.
  if (c.fitted) {
    state->Affine.Window = FitMapWindow(*state, RandomGenerator{}, c.from);
  }
  return state;
}

// Runs the sweep on that many threads (1: RunSweep) and returns the grid's cells.
std::vector<std::int32_t> Swept(const MapCase& c, PlaneState& state, RandomGenerator& generator,
                                std::int32_t threads, double& maxHits, ParallelStats& stats) {
  // A separate CountGrid only for other sides; PlaneSize uses the plane's own Hits and MaxHits.
  std::unique_ptr<CountGrid> grid;
  if (c.side != PlaneSize) {
    grid = std::make_unique<CountGrid>(c.side);
  }
  // Built on every path so Stats can be read; the serial path never runs it.
  ParallelSweep sweep(threads, ParallelLimits{.smallestShare = 1000});
  std::vector<std::int32_t> cells;
  if (grid) {
    threads == 1 ? RunSweep(state, *grid, generator) : sweep.Run(state, *grid, generator);
    maxHits = grid->MaxHits;
    cells.assign(grid->Cells(), grid->Cells() + grid->CellCount());
  } else {
    threads == 1 ? RunSweep(state, generator) : sweep.Run(state, generator);
    maxHits = state.MaxHits;
    // The plane's own grid, read with HitGrid's fixed cell count.
    cells.assign(state.Hits.data(), state.Hits.data() + HitGrid::CellCount);
  }
  stats = sweep.Stats();
  return cells;
}

class MapWalkTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapWalkTest, CountsAsTheDirectArithmeticOnEveryThreadCount) {
  const MapCase& c = GetParam();
  // A copy of this start is used for every thread count and for the direct walk.
  const std::unique_ptr<PlaneState> start = StateOf(c);
  // The fitted window must equal the direct fit bit for bit.
  if (c.fitted) {
    const MapWindow direct = FitDirectly(*start, c.from);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(start->Affine.Window.X0),
              std::bit_cast<std::uint64_t>(direct.X0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(start->Affine.Window.Y0),
              std::bit_cast<std::uint64_t>(direct.Y0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(start->Affine.Window.Side),
              std::bit_cast<std::uint64_t>(direct.Side));
  }
  const Reference direct = WalkDirectly(*start, c.side);
  const std::int64_t counted = std::count_if(direct.cells.begin(), direct.cells.end(),
                                             [](std::int32_t count) { return count > 0; });
  ASSERT_GE(counted, c.fewestCells) << "the window shows the walk";

  for (const std::int32_t threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    // A fresh copy and a fresh generator for each thread count.
    auto state = std::make_unique<PlaneState>(*start);
    RandomGenerator generator;
    double maxHits = 0.0;
    ParallelStats stats;
    const std::vector<std::int32_t> cells = Swept(c, *state, generator, threads, maxHits, stats);
    // Maps that contract are split among the threads; the others run on one.
    EXPECT_EQ(stats.guessedShares > 0, threads > 1 && c.splits);
    EXPECT_TRUE(cells == direct.cells);
    EXPECT_EQ(maxHits, std::max(1.0, static_cast<double>(direct.largest)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(state->WalkerX), std::bit_cast<std::uint64_t>(direct.x));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(state->WalkerY), std::bit_cast<std::uint64_t>(direct.y));
    EXPECT_EQ(state->Iterations, direct.iterations);
    EXPECT_EQ(state->LastChoice, direct.lastChoice);
    EXPECT_EQ(state->ChoiceBefore, direct.choiceBefore);
    // With maps, the chosen vertex is the last chosen map.
    EXPECT_EQ(state->ChosenVertex, direct.lastChoice);
    EXPECT_TRUE(generator == direct.generator);
  }
}

// X0 = -3, Y0 = -0.25, side 11.
const MapWindow kFernWindow{-3.0, -0.25, 11.0};

// Maps onto single points whose cells' coordinates, 500 j / 3 of a window of
// side 3, are whole numbers when worked out as written, but not through a
// scale N / Side worked out first.
Maps PointsOnCellEdges() {
  // Each map sends every point to one fixed point, so each map's landings all fall in one cell,
  // which is why fewestCells is 20.
  Maps maps;
  for (std::int32_t j = 1; j <= 20; ++j) {
    maps.push_back({0, 0, 0, 0, 0.006 * j, 3.0 - 0.012 * j});
  }
  return maps;
}

// Among the cases: weights, fitted windows, other grid sides, sweeps, rules, cell edges,
// multiplier 1.5, a map leaving the window and walkers that never meet.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapWalkTest,
    ::testing::Values(
        MapCase{.name = "fern_typed_window",
                .maps = kFern,
                .weights = kFernWeights,
                .window = kFernWindow},
        MapCase{
            .name = "fern_fitted_window", .maps = kFern, .weights = kFernWeights, .fitted = true},
        MapCase{.name = "fern_size_777",
                .maps = kFern,
                .weights = kFernWeights,
                .window = kFernWindow,
                .side = 777},
        MapCase{.name = "fern_weights_over_the_probabilities",
                .maps = kFern,
                .weights = {1, 3, 1, 1},
                .window = kFernWindow},
        MapCase{.name = "fern_a_map_of_weight_0",
                .maps = kFern,
                .weights = {0, 85, 7, 7},
                .window = kFernWindow},
        MapCase{.name = "dragon_fitted", .maps = kDragon, .fitted = true},
        MapCase{
            .name = "dragon_size_1000", .maps = kDragon, .window = {-0.5, -0.5, 2.0}, .side = 1000},
        MapCase{.name = "sierpinski_swept_from_0_5_to_1_0",
                .maps = kSierpinski,
                .window = {-0.05, -0.05, 1.1},
                .from = 0.5,
                .to = 1.0,
                .step = 0.05},
        MapCase{.name = "sierpinski_no_repeat_over_two_passes",
                .maps = kSierpinski,
                .window = {0, 0, 1},
                .from = 0.9,
                .to = 1.0,
                .step = 0.1,
                .forbid = {0}},
        MapCase{.name = "square_no_repeat_after_a_repeat_weighted",
                .maps = kSquare,
                .weights = {2, 1, 1, 3},
                .window = {0, 0, 1},
                .forbid = {0, 1},
                .afterRepeat = true},
        MapCase{.name = "fern_weighted_rule_without_idle_steps",
                .maps = kFern,
                .weights = kFernWeights,
                .window = kFernWindow,
                .forbid = {2},
                .iterations = SkipThreshold},
        MapCase{.name = "landings_on_cell_edges",
                .maps = PointsOnCellEdges(),
                .window = {0, 0, 3},
                .fewestCells = 20},
        MapCase{.name = "beyond_the_maps_at_1_5",
                .maps = kSquare,
                .window = {-2, -2, 5},
                .from = 1.5,
                .to = 1.5},
        MapCase{.name = "diverging_map_leaves_the_window",
                .maps = {{3, 0, 0, 3, 1, 1}, {2, 1, 1, 2, 0, 0}},
                .window = {-1e6, -1e6, 2e6},
                .from = 0.3,
                .to = 0.3,
                .iterations = SkipThreshold,
                .fewestCells = 10},
        // Quarter turns keep every distance, so walkers apart never meet.
        MapCase{.name = "quarter_turns_run_on_one_thread",
                .maps = {{0, -1, 1, 0, 0, 0}, {0, -1, 1, 0, 1, 0}},
                .window = {-300, -300, 600},
                .fewestCells = 10,
                .splits = false}),
    chaosplane::testing::CaseName());

TEST(MapWindowFitTest, FitsKnownAttractorsAndChangesNothing) {
  auto state = std::make_unique<PlaneState>();
  PlaceMaps(*state, kSquare, {});
  const RandomGenerator generator;
  // The generator is passed as a const, and the fit must not change it or the state.
  const MapWindow square = FitMapWindow(*state, generator, 1.0);
  // The square's points come within a few 10,000ths of its corners in
  // 19,900 steps.
  EXPECT_NEAR(square.Side, 1.1, 1e-3);
  EXPECT_NEAR(square.X0, 0.5 - 0.55, 1e-3);
  EXPECT_NEAR(square.Y0, 0.5 - 0.55, 1e-3);
  EXPECT_TRUE(generator == RandomGenerator{});
  EXPECT_EQ(state->WalkerX, 0.0);
  EXPECT_EQ(state->Iterations, 0);

  // One map onto the point (2, 3): no extent, a window of side 1 about it.
  PlaceMaps(*state, Maps{{0, 0, 0, 0, 2, 3}}, {});
  // No extent gives side 1 about (2, 3), so X0 = 1.5 and Y0 = 2.5.
  EXPECT_EQ(FitMapWindow(*state, generator, 1.0), (MapWindow{1.5, 2.5, 1.0}));
  // Half way there at 0.5 each step: after 100 steps the walker stands at
  // (2, 3) to the last bit, so again no extent.
  EXPECT_EQ(FitMapWindow(*state, generator, 0.5), (MapWindow{1.5, 2.5, 1.0}));
}

// Each case must be refused by RunSweep and by ParallelSweep before anything is drawn or counted.
TEST(MapWalkRefusalTest, RefusesUnusableWeightsAndRulesBeforeChangingAnything) {
  struct Refused {
    const char* name;
    std::vector<std::int32_t> weights;
    std::vector<std::int32_t> forbid;
    MapWindow window;
  };
  const std::vector<Refused> cases{
      {"all weights 0", {0, 0, 0}, {}, {0, 0, 1}},
      {"a weight above 1000000", {1, 1000001, 1}, {}, {0, 0, 1}},
      {"a negative weight", {1, -1, 1}, {}, {0, 0, 1}},
      {"a rule that forbids every map", {1, 1, 1}, {0, 1, 2}, {0, 0, 1}},
      {"a rule that leaves only maps of weight 0", {5, 0, 0}, {0}, {0, 0, 1}},
      {"a window of side 0", {1, 1, 1}, {}, {0, 0, 0}},
      {"a window that is not finite", {1, 1, 1}, {}, {std::nan(""), 0, 1}},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_unique<PlaneState>();
    // Three maps, so three weights fill every entry.
    PlaceMaps(*state, kSierpinski, c.window);
    std::copy(c.weights.begin(), c.weights.end(), state->Weights.begin());
    for (const std::int32_t offset : c.forbid) {
      state->Rule.Offsets[static_cast<std::size_t>(state->Rule.OffsetCount++)] = offset;
    }
    // A single pass at m = 1.
    state->TravelFrom = state->TravelTo = 1.0;
    // Snapshot for checking that both refusals leave the state as it was.
    const auto before = std::make_unique<PlaneState>(*state);
    RandomGenerator generator;
    EXPECT_THROW(RunSweep(*state, generator), std::invalid_argument);
    ParallelSweep sweep(3);
    EXPECT_THROW(sweep.Run(*state, generator), std::invalid_argument);
    EXPECT_TRUE(state->Hits == before->Hits);
    EXPECT_EQ(state->Iterations, before->Iterations);
    EXPECT_TRUE(generator == RandomGenerator{});
    // Only the weight and rule cases are passed to the fit, which must refuse them as well.
    if (c.window.Side > 0.0 && std::isfinite(c.window.X0)) {
      EXPECT_THROW(FitMapWindow(*state, generator, 1.0), std::invalid_argument);
    }
  }
}

// Placing maps removes the vertices and puts the walker at (0, 0); vertices are refused until the
// maps are cleared.
TEST(MapPlacementTest, MapsAndVerticesAreNeverPlacedBoth) {
  auto state = std::make_unique<PlaneState>();
  AddVertex(*state, 10, 20);
  state->WalkerX = 7.0;
  PlaceMaps(*state, kDragon, {1, 2, 3});
  EXPECT_TRUE(HasMaps(*state));
  EXPECT_EQ(state->VertexCount, 0);
  EXPECT_EQ(state->WalkerX, 0.0);
  EXPECT_EQ(state->WalkerY, 0.0);
  EXPECT_EQ(state->Affine.Window, (MapWindow{1, 2, 3}));
  EXPECT_FALSE(AddVertex(*state, 10, 20));
  EXPECT_EQ(state->VertexCount, 0);

  state->WalkerX = 5.0;
  // A reset keeps the maps and returns the walker to (0, 0).
  ResetPlane(*state);
  EXPECT_EQ(state->Affine.Count, 2);
  EXPECT_EQ(state->WalkerX, 0.0);
  EXPECT_EQ(state->WalkerY, 0.0);

  ClearMaps(*state);
  EXPECT_FALSE(HasMaps(*state));
  EXPECT_TRUE(AddVertex(*state, 10, 20));
  // Once the maps are cleared, a reset with one vertex puts the walker at 250.
  ResetPlane(*state);
  EXPECT_EQ(state->WalkerX, 250.0);

  // Maps beyond MaxMaps are dropped.
  const Maps many(MaxMaps + 5, AffineMap{.5, 0, 0, .5, 0, 0});
  PlaceMaps(*state, many, {});
  EXPECT_EQ(state->Affine.Count, MaxMaps);
}

// A probability becomes a weight out of 1,000,000; values above 1, negative values, NaN and
// infinity give -1.
TEST(MapWeightTest, WeighsAProbabilityAsTheFilesGiveIt) {
  struct Weighed {
    double probability;
    std::int32_t weight;
  };
  for (const Weighed& c : std::vector<Weighed>{{.01, 10000},
                                               {.85, 850000},
                                               {.07, 70000},
                                               {1.0, 1000000},
                                               {1.0000006, -1},
                                               {-0.01, -1},
                                               {std::nan(""), -1},
                                               {std::numeric_limits<double>::infinity(), -1}}) {
    EXPECT_EQ(MapWeightOf(c.probability), c.weight) << c.probability;
  }
}

}  // namespace
}  // namespace chaosplane
