// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "core/affine_maps.h"
#include "core/color_walk.h"
#include "core/count_grid.h"
#include "core/iteration_sweep.h"
#include "core/parallel_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane {
namespace {

using Maps = std::vector<AffineMap>;

// Barnsley's fern and two small sets, in a b c d e f order.
const Maps kFern{{0, 0, 0, .16, 0, 0},
                 {.85, .04, -.04, .85, 0, 1.6},
                 {.2, -.26, .23, .22, 0, 1.6},
                 {-.15, .28, .26, .24, 0, .44}};
// Two maps, each a quarter turn and a half turn apart scaled by a half, so every step shrinks
// distances by a factor of about 0.707.
const Maps kDragon{{.5, -.5, .5, .5, 0, 0}, {-.5, -.5, .5, -.5, 1, 0}};
// Three half-size copies shifted by (0, 0), (0.5, 0) and (0.25, 0.5).
const Maps kSierpinski{{.5, 0, 0, .5, 0, 0}, {.5, 0, 0, .5, .5, 0}, {.5, 0, 0, .5, .25, .5}};

// Compares doubles bit for bit, so the checks below allow no tolerance and even a sign of zero
// must agree.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// A palette whose entries tell every index apart in each channel.
PaletteEntries TellingPalette() {
  // Entry i is (i, 255 - i, 7 i mod 256); for i below 256 each channel alone is one-to-one, since
  // 7 is odd and so 7 i mod 256 repeats no value, and a wrong entry shows in every channel's sum.
  PaletteEntries palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                  static_cast<std::uint8_t>((i * 7) % 256)};
  }
  return palette;
}

// One parameter set: the maps and their weights, window, travel sweep, grid side, colour settings
// and rule, shared by the direct loop, the plain walk and the engine.
struct MapColorCase {
  std::string name;
  Maps maps;
  std::vector<std::int32_t> weights{};  // empty: each weighs 1
  std::vector<double> positions{};      // the first maps' palette positions, the rest k / n
  // The window handed to PlaceMaps; it decides which landings fall on the grid.
  MapWindow window{};
  // With the defaults from = to = 1.0 the sweep makes one pass at m = 1, since 1.0 + 0.001 already
  // exceeds to.
  double from = 1.0;
  double to = 1.0;
  double step = 0.001;
  // The side of the square CountGrid and ColorSums, so side * side cells and three sums per cell.
  std::int32_t side = PlaneSize;
  // Sweeps run one after another on the same state and generator, each starting where the last
  // left off.
  std::int32_t runs = 1;
  // The fraction of the way c moves toward the chosen map's position: 0 keeps c fixed, 1 jumps
  // onto the position.
  double speed = 0.5;
  // Offsets from the last chosen map whose maps the rule forbids, taken modulo the map count.
  std::vector<std::int32_t> forbid{};
  // When true the rule holds only after the same map was chosen twice in a row.
  bool afterRepeat = false;
  // Passed to ParallelLimits; the default is 131072, and the shares_walked_again case lowers it to
  // 2.
  std::int32_t lockstepLimit = std::int32_t{1} << 17;
  bool splits = true;  // whether the walkers of a split meet
};

// Lets gtest name a failing case by its name field instead of dumping its bytes.
void PrintTo(const MapColorCase& c, std::ostream* out) { *out << c.name; }

// The walk with its colour written out directly from the arithmetic,
// independent of the engine: one draw a moving step, the map chosen by the
// running sums of the weights the rule allows (r mod n when every weight is
// 1 and there is no rule), x and y, then c, and a counted landing adding the
// palette entry of c to its cell's sums.
struct Direct {
  // One count per cell, indexed as column * side + row, the layout the equality checks against
  // CountGrid::Cells assume.
  std::vector<std::int32_t> counts;
  // Three sums per cell, in the same cell order, for the three palette channels.
  std::vector<std::uint64_t> sums;
  double x = 0.0;
  double y = 0.0;
  // Overwritten by the state's ColorCoordinate before the walk starts.
  double c = 0.5;
  // Stays NoChoice until the first moving step, which keeps the rule out of force for that step.
  std::int32_t lastChoice = NoChoice;
  std::int32_t choiceBefore = NoChoice;
  std::int32_t iterations = 0;
  // The highest count seen at any landing, including landings on cells already at CounterLimit.
  std::int32_t largest = 0;
  // Default-constructed like the engine's generators, so both draw the same sequence.
  RandomGenerator generator{};
};

// Returns the chosen map. Example: weights {2, 50, 5, 5}, forbid {1}, afterRepeat, last two
// choices 1: map 2 is zeroed, total 57, r % 57 = 51; running sums 2, 52 make k = 1.
std::int32_t ChooseMap(const PlaneState& state, const Direct& walk, std::uint32_t r) {
  const std::int32_t n = state.Affine.Count;
  const bool unit = std::all_of(state.Weights.begin(), state.Weights.begin() + n,
                                [](std::int32_t w) { return w == 1; });
  // The plain case draws directly: with three maps, r = 7 picks map 1.
  if (unit && state.Rule.OffsetCount == 0) {
    return static_cast<std::int32_t>(r % static_cast<std::uint32_t>(n));
  }
  // The rule needs a previous choice, and with AfterRepeat also that the last two choices were
  // equal.
  const bool inForce =
      walk.lastChoice >= 0 && (!state.Rule.AfterRepeat || walk.lastChoice == walk.choiceBefore);
  std::vector<std::uint32_t> weights(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    weights[static_cast<std::size_t>(k)] =
        static_cast<std::uint32_t>(state.Weights[static_cast<std::size_t>(k)]);
  }
  for (std::int32_t i = 0; inForce && i < state.Rule.OffsetCount; ++i) {
    // Brings any offset into [0, n): with n = 3, an offset of -1 gives (-1 + 3) % 3 = 2.
    const std::int32_t offset = ((state.Rule.Offsets[static_cast<std::size_t>(i)] % n) + n) % n;
    weights[static_cast<std::size_t>((walk.lastChoice + offset) % n)] = 0;
  }
  std::uint32_t total = 0;
  for (const std::uint32_t w : weights) {
    total += w;
  }
  // The first map whose running sum exceeds r mod total wins, so a zero-weight or forbidden map is
  // never picked.
  std::uint32_t sum = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    sum += weights[static_cast<std::size_t>(k)];
    if (sum > r % total) {
      return k;
    }
  }
  // Only reached when no running sum passes the draw, which the engine refuses beforehand.
  ADD_FAILURE() << "no map chosen";
  return 0;
}

// One moving step: draws, chooses, moves the walker and colour, then counts the landing if it is
// inside the window.
void StepDirectly(const PlaneState& state, const ColorWalk& color, double m, std::int32_t side,
                  Direct& walk) {
  // Exactly one draw per moving step, in the plain case too, so the generator states must end
  // equal.
  const std::int32_t k = ChooseMap(state, walk, static_cast<std::uint32_t>(walk.generator.Next()));
  // Shifted before lastChoice is overwritten so the next step can see a repeat.
  walk.choiceBefore = walk.lastChoice;
  walk.lastChoice = k;
  const AffineMap& map = state.Affine.Maps[static_cast<std::size_t>(k)];
  const double tx = map.A * walk.x + map.B * walk.y + map.E;
  const double ty = map.C * walk.x + map.D * walk.y + map.F;
  // Moves a fraction m toward the image, written as (t - x) * m + x; the bit checks need this same
  // operation order.
  walk.x = (tx - walk.x) * m + walk.x;
  walk.y = (ty - walk.y) * m + walk.y;
  // Example: c = 0.5, position 0.1, speed 0.5 gives c = (0.1 - 0.5) * 0.5 + 0.5 = 0.3.
  walk.c = (color.Positions[static_cast<std::size_t>(k)] - walk.c) * color.Speed + walk.c;
  const MapWindow& w = state.Affine.Window;
  // u runs from the window's left edge and v from its top edge, so y is flipped. With window
  // {-0.5, -0.5, 2} and side 1000, (0.5, 0.5) gives u = 500 and v = 500.
  const double u = ((walk.x - w.X0) * side) / w.Side;
  const double v = ((w.Y0 + w.Side - walk.y) * side) / w.Side;
  // Written as a negated in-range test so NaN coordinates fall outside and are skipped.
  if (!(u >= 0.0 && u < side && v >= 0.0 && v < side)) {
    return;
  }
  const std::size_t cell =
      static_cast<std::size_t>(std::floor(u)) * static_cast<std::size_t>(side) +
      static_cast<std::size_t>(std::floor(v));
  // Counts stop at CounterLimit, and colour is added only when the count grows, so the sums stay
  // in step with the counts.
  if (walk.counts[cell] < CounterLimit) {
    ++walk.counts[cell];
    // floor(c * 256) capped at 255, so c = 1.0 uses entry 255; c = 0.3 gives floor(76.8) = 76.
    const auto entry = static_cast<std::size_t>(std::min(255.0, std::floor(walk.c * 256.0)));
    for (std::size_t ch = 0; ch < 3; ++ch) {
      walk.sums[cell * 3 + ch] += color.Palette[entry][ch];
    }
  }
  // Updated on every landing in the window, even when the cell is saturated.
  walk.largest = std::max(walk.largest, walk.counts[cell]);
}

// Starts from the state's walker, colour coordinate and iteration count, and runs c.runs full
// sweeps over m.
Direct WalkDirectly(const PlaneState& state, const ColorWalk& color, const MapColorCase& c) {
  const auto cells = static_cast<std::size_t>(c.side) * static_cast<std::size_t>(c.side);
  // Counts and sums start at zero.
  Direct walk{std::vector<std::int32_t>(cells), std::vector<std::uint64_t>(cells * 3)};
  walk.x = state.WalkerX;
  walk.y = state.WalkerY;
  walk.c = state.ColorCoordinate;
  walk.iterations = state.Iterations;
  for (std::int32_t run = 0; run < c.runs; ++run) {
    // One pass per multiplier from TravelFrom up to and including TravelTo.
    for (double m = state.TravelFrom; m <= state.TravelTo;) {
      for (std::int32_t i = 0; i < StepsPerPass; ++i) {
        // The iteration count saturates at CounterLimit instead of overflowing.
        walk.iterations = walk.iterations == CounterLimit ? CounterLimit : walk.iterations + 1;
        // Steps below SkipThreshold only count: they neither draw nor move.
        if (walk.iterations >= SkipThreshold) {
          StepDirectly(state, color, m, c.side, walk);
        }
      }
      const double next = state.TravelStep + m;
      // Stops when adding the step no longer raises m, as with a zero, negative or vanishing step,
      // so the loop always ends.
      if (!(next > m)) {
        break;
      }
      m = next;
    }
  }
  return walk;
}

// Builds the case's starting state; the weights given overwrite the first entries and the others
// keep their defaults.
std::unique_ptr<PlaneState> StateOf(const MapColorCase& c) {
  auto state = std::make_unique<PlaneState>();
  PlaceMaps(*state, c.maps, c.window);
  for (std::size_t k = 0; k < c.weights.size(); ++k) {
    state->Weights[k] = c.weights[k];
  }
  for (const std::int32_t offset : c.forbid) {
    // Each forbidden offset is appended, raising OffsetCount by one.
    state->Rule.Offsets[static_cast<std::size_t>(state->Rule.OffsetCount++)] = offset;
  }
  state->Rule.AfterRepeat = c.afterRepeat;
  state->TravelFrom = c.from;
  state->TravelTo = c.to;
  state->TravelStep = c.step;
  return state;
}

// Starts from the even positions and overwrites the first ones with those given;
// dragon_two_maps_runs_in_a_row, for example, sets only map 0 to 0.1.
ColorWalk ColorOf(const MapColorCase& c) {
  ColorWalk color;
  color.Palette = TellingPalette();
  color.Positions = EvenVertexPositions(static_cast<std::int32_t>(c.maps.size()));
  std::copy(c.positions.begin(), c.positions.end(), color.Positions.begin());
  color.Speed = c.speed;
  return color;
}

// The outcome of the case's Runs: serially (threads 1), or on threads as one
// job of Runs in a row.
struct Outcome {
  std::unique_ptr<PlaneState> state;
  CountGrid grid;
  ColorSums sums;
  // Default-constructed, and the serial path leaves stats at its zero default.
  RandomGenerator generator{};
  ParallelStats stats{};
};

// One thread runs RunSweep runs times; more threads hand all runs to a single RunSeveral call,
// whose outcome must be the same.
std::unique_ptr<Outcome> Walked(const MapColorCase& c, std::int32_t threads) {
  std::unique_ptr<Outcome> outcome(
      new Outcome{StateOf(c), CountGrid(CountGrid::FineSide{c.side}), ColorSums(c.side)});
  const ColorWalk color = ColorOf(c);
  if (threads == 1) {
    for (std::int32_t run = 0; run < c.runs; ++run) {
      RunSweep(*outcome->state, outcome->grid, outcome->sums, color, outcome->generator);
    }
    return outcome;
  }
  // Shares of at least 1000 steps, with the case's lockstep limit.
  ParallelSweep sweep(threads,
                      ParallelLimits{.smallestShare = 1000, .lockstepLimit = c.lockstepLimit});
  sweep.RunSeveral(*outcome->state, outcome->grid, outcome->sums, color, outcome->generator,
                   c.runs);
  // Read after the runs so guessedShares tells whether the work was split.
  outcome->stats = sweep.Stats();
  return outcome;
}

class MapColorWalkTest : public ::testing::TestWithParam<MapColorCase> {};

// The colour walk of maps against the direct loop, with the plain maps
// walk's counts to the bit, on every thread count.
TEST_P(MapColorWalkTest, MatchesTheDirectArithmeticAndThePlainMapsWalk) {
  const MapColorCase& c = GetParam();
  const std::unique_ptr<PlaneState> start = StateOf(c);
  const Direct direct = WalkDirectly(*start, ColorOf(c), c);
  // At least 50 counted cells, so equal grids prove more than an empty window.
  ASSERT_GE(std::count_if(direct.counts.begin(), direct.counts.end(),
                          [](std::int32_t count) { return count > 0; }),
            50)
      << "the window shows the walk";
  // The plain maps walk, without colour, counts the same.
  PlaneState plain = *start;
  CountGrid plainGrid(CountGrid::FineSide{c.side});
  RandomGenerator plainGenerator;
  for (std::int32_t run = 0; run < c.runs; ++run) {
    RunSweep(plain, plainGrid, plainGenerator);
  }
  // The colourless walk must count exactly as the direct loop.
  ASSERT_TRUE(std::equal(direct.counts.begin(), direct.counts.end(), plainGrid.Cells()));

  for (const std::int32_t threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    const std::unique_ptr<Outcome> walked = Walked(c, threads);
    const PlaneState& state = *walked->state;
    // Shares are guessed exactly when there is more than one thread and the case's walkers meet.
    EXPECT_EQ(walked->stats.guessedShares > 0, threads > 1 && c.splits);
    EXPECT_TRUE(std::equal(direct.counts.begin(), direct.counts.end(), walked->grid.Cells()));
    EXPECT_TRUE(std::equal(direct.sums.begin(), direct.sums.end(), walked->sums.Sums()));
    EXPECT_EQ(walked->grid.MaxHits, plainGrid.MaxHits);
    // MaxHits is at least 1 even when nothing landed.
    EXPECT_EQ(walked->grid.MaxHits, std::max(1.0, static_cast<double>(direct.largest)));
    EXPECT_EQ(Bits(state.WalkerX), Bits(direct.x));
    EXPECT_EQ(Bits(state.WalkerY), Bits(direct.y));
    EXPECT_EQ(Bits(state.ColorCoordinate), Bits(direct.c));
    EXPECT_EQ(state.Iterations, direct.iterations);
    EXPECT_EQ(state.LastChoice, direct.lastChoice);
    EXPECT_EQ(state.ChoiceBefore, direct.choiceBefore);
    // The direct loop does not track these fields, so they are checked against the plain walk.
    EXPECT_EQ(state.ChosenVertex, plain.ChosenVertex);
    EXPECT_EQ(state.CellX, plain.CellX);
    EXPECT_EQ(state.CellY, plain.CellY);
    EXPECT_EQ(Bits(state.TravelMultiplier), Bits(plain.TravelMultiplier));
    // Equal generators mean the same number of draws was made.
    EXPECT_TRUE(walked->generator == direct.generator);
  }
}

// The fern's weights add up to 1,000,000.
const std::vector<std::int32_t> kFernWeights{10000, 850000, 70000, 70000};
// X0 = -3, Y0 = -0.25, side 11.
const MapWindow kFernWindow{-3.0, -0.25, 11.0};

// The cases vary weights, positions, grid side, speed, runs, rules and lockstep limit; the last
// keeps walkers apart so they never split.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapColorWalkTest,
    ::testing::Values(MapColorCase{.name = "fern_even_positions",
                                   .maps = kFern,
                                   .weights = kFernWeights,
                                   .window = kFernWindow},
                      MapColorCase{.name = "fern_given_positions_fine_grid",
                                   .maps = kFern,
                                   .weights = kFernWeights,
                                   .positions = {1.0, 0.0, 0.999, 0.3},
                                   .window = kFernWindow,
                                   .side = 1000,
                                   .speed = 0.2},
                      MapColorCase{.name = "dragon_two_maps_runs_in_a_row",
                                   .maps = kDragon,
                                   .positions = {0.1},
                                   .window = {-0.5, -0.5, 2.0},
                                   .runs = 3},
                      MapColorCase{.name = "dragon_speed_zero",
                                   .maps = kDragon,
                                   .window = {-0.5, -0.5, 2.0},
                                   .speed = 0.0},
                      MapColorCase{.name = "dragon_speed_one",
                                   .maps = kDragon,
                                   .positions = {0.25, 0.75},
                                   .window = {-0.5, -0.5, 2.0},
                                   .speed = 1.0},
                      MapColorCase{.name = "sierpinski_swept_under_a_rule",
                                   .maps = kSierpinski,
                                   .window = {-0.05, -0.05, 1.1},
                                   .from = 0.5,
                                   .to = 1.0,
                                   .step = 0.05,
                                   .forbid = {0}},
                      MapColorCase{.name = "fern_weighted_after_repeat",
                                   .maps = kFern,
                                   .weights = {2, 50, 5, 5},
                                   .window = kFernWindow,
                                   .forbid = {1},
                                   .afterRepeat = true},
                      // Walkers meet too late for the limit: the shares are walked again.
                      MapColorCase{.name = "shares_walked_again",
                                   .maps = kDragon,
                                   .window = {-0.5, -0.5, 2.0},
                                   .runs = 2,
                                   .lockstepLimit = 2},
                      // Quarter turns keep every distance, so walkers apart never meet.
                      MapColorCase{.name = "quarter_turns_run_on_one_thread",
                                   .maps = {{0, -1, 1, 0, 0, 0}, {0, -1, 1, 0, 1, 0}},
                                   .window = {-300, -300, 600},
                                   .splits = false}),
    chaosplane::testing::CaseName());

// A rule that forbids every map is refused on any thread count before
// anything changes.
TEST(MapColorWalkRefusalTest, RefusesARuleThatForbidsEveryMapUnchanged) {
  // With two maps, offsets 0 and 1 forbid whichever map was last chosen as well as the other one.
  const MapColorCase c{.name = "", .maps = kDragon, .window = {-0.5, -0.5, 2.0}, .forbid = {0, 1}};
  for (const std::int32_t threads : {1, 2}) {
    SCOPED_TRACE(threads);
    const std::unique_ptr<PlaneState> start = StateOf(c);
    PlaneState state = *start;
    CountGrid grid(CountGrid::FineSide{PlaneSize});
    ColorSums sums(PlaneSize);
    RandomGenerator generator;
    ParallelSweep sweep(threads, ParallelLimits{.smallestShare = 1000});
    // Refused on one thread as well as two.
    EXPECT_THROW(sweep.Run(state, grid, sums, ColorOf(c), generator), std::invalid_argument);
    // Nothing may change: the maps, the iteration count, the generator, which made no draws, and
    // the grid, all of whose cells stay zero.
    EXPECT_TRUE(state.Affine == start->Affine);
    EXPECT_EQ(state.Iterations, start->Iterations);
    EXPECT_TRUE(generator == RandomGenerator{});
    EXPECT_EQ(std::count(grid.Cells(), grid.Cells() + grid.CellCount(), 0),
              static_cast<std::ptrdiff_t>(grid.CellCount()));
  }
}

}  // namespace
}  // namespace chaosplane
