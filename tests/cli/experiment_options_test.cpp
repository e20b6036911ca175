// SPDX-License-Identifier: MIT
// The renderer's choice rules, weights, layouts, views and quality: what the
// options place and choose, and the counts the real program writes for them,
// held to the engine set up by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/render_job.h"
#include "cli/render_options.h"
#include "core/count_grid.h"
#include "core/iteration_sweep.h"
#include "parse_arguments.h"
#include "program_runner.h"
#include "scratch_directory.h"
#include "session/layouts.h"
#include "session/recipe.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

// Each vertex's exact coordinates, or its integer pixel turned into doubles when it has none, in
// the order the options placed them.
std::vector<ExactPoint> ExactPoints(const RenderOptions& options) {
  std::vector<ExactPoint> points;
  for (const auto& vertex : options.vertices) {
    points.push_back(vertex.exact.value_or(
        ExactPoint{static_cast<double>(vertex.x), static_cast<double>(vertex.y)}));
  }
  return points;
}

// Corner k sits at angle -90 degrees + 360k/5 on a radius of 200 about (250, 250). For k = 0 that
// gives (250, 250 - 200) = (250, 50), the top of the picture.
TEST(LayoutOptionTest, APolygonPlacesItsCornersFromTheTop) {
  const auto outcome = Parse({"--polygon", "5,200,-90", "--vertex", "1,2"});
  ASSERT_TRUE(outcome.options) << outcome.error;
  const auto points = ExactPoints(*outcome.options);
  // Five polygon corners plus the one --vertex.
  ASSERT_EQ(points.size(), 6U);
  for (std::size_t k = 0; k < 5; ++k) {
    // std::acos(-1.0) is pi, so this is the start angle turned into radians plus k fifths of a
    // full turn.
    const double angle =
        -90.0 * std::acos(-1.0) / 180.0 + 2.0 * std::acos(-1.0) * static_cast<double>(k) / 5.0;
    EXPECT_NEAR(points[k].x, 250.0 + 200.0 * std::cos(angle), 1e-12) << k;
    EXPECT_NEAR(points[k].y, 250.0 + 200.0 * std::sin(angle), 1e-12) << k;
  }
  EXPECT_NEAR(points[0].y, 50.0, 1e-12);         // the first corner is at the top
  EXPECT_EQ(points[5], (ExactPoint{1.0, 2.0}));  // --vertex points come after the layout
  // A fractional corner keeps its fraction: it is not rounded to a pixel.
  EXPECT_NE(points[1].x, std::floor(points[1].x));
}

// Four corners, then four midpoints, then the centre, nine points in all. Midpoint k lies between
// corners k and k + 1, wrapping round: midpoint 3 lies between corner 3 and corner 0. Both are
// compared exactly, not within a tolerance.
TEST(LayoutOptionTest, MidpointsFollowTheCornersAndTheCentreComesLast) {
  const auto outcome = Parse({"--polygon", "4", "--midpoints", "--centre"});
  ASSERT_TRUE(outcome.options) << outcome.error;
  const auto points = ExactPoints(*outcome.options);
  ASSERT_EQ(points.size(), 9U);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(points[4 + k].x, (points[k].x + points[(k + 1) % 4].x) / 2.0) << k;
    EXPECT_EQ(points[4 + k].y, (points[k].y + points[(k + 1) % 4].y) / 2.0) << k;
  }
  EXPECT_EQ(points[8], (ExactPoint{250.0, 250.0}));
}

// A named layout sets both ends of the travel range to the same value, so every pass uses one
// multiplier. For the pentaflake that multiplier is (sqrt 5 - 1) / 2, about 0.618.
TEST(LayoutOptionTest, NamedLayoutsSetTheirVerticesAndMultiplier) {
  struct Named {
    const char* name;
    std::size_t vertices;
    double multiplier;
  };
  const Named layouts[] = {{"sierpinski-triangle", 3, 0.5},
                           {"sierpinski-carpet", 8, 2.0 / 3.0},
                           {"vicsek", 5, 2.0 / 3.0},
                           {"pentaflake", 5, (std::sqrt(5.0) - 1.0) / 2.0},
                           {"hexaflake", 7, 2.0 / 3.0}};
  for (const auto& [name, vertices, multiplier] : layouts) {
    const auto outcome = Parse({"--layout", name});
    ASSERT_TRUE(outcome.options) << outcome.error;
    EXPECT_EQ(outcome.options->vertices.size(), vertices) << name;
    EXPECT_NEAR(outcome.options->travelFrom, multiplier, 1e-15) << name;
    EXPECT_EQ(outcome.options->travelTo, outcome.options->travelFrom) << name;
  }
}

// The runs come from quality times size squared over 100000, rounded up and shared among the
// passes. At the default size of 500, quality 0.001 gives 0.0025, which rounds up to 1; quality
// 100 gives 250, and ten passes make 25 runs each.
TEST(QualityOptionTest, ChoosesTheRunsForTheStepsPerPixel) {
  struct Quality {
    std::vector<std::string> arguments;
    std::int32_t runs;
  };
  const Quality cases[] = {
      {{"--quality", "50", "--size", "8192"}, 33555},  // 50 * 8192^2 / 100000 = 33554.432
      {{"--quality", "1", "--size", "1000"}, 10},      // exactly 10
      {{"--quality", "0.001"}, 1},
      {{"--quality", "100", "--from", "0.5", "--to", "0.6", "--step", "0.01"}, 25},  // 10 passes
  };
  for (const auto& [arguments, runs] : cases) {
    const auto outcome = Parse(arguments);
    ASSERT_TRUE(outcome.options) << outcome.error;
    EXPECT_EQ(outcome.options->runs, runs) << arguments[1];
    // arguments[1] is the quality value in every case, and the options keep it unrounded.
    EXPECT_EQ(outcome.options->quality, std::stod(arguments[1]));
  }
}

// The pixel 10,10 is recorded as a plain vertex and 490.5,10 as an exact one. The rule and the
// weights are searched for anywhere among the actions, not at a fixed index.
TEST(ChoiceOptionTest, TheRecipeRecordsTheRuleWeightsViewAndQuality) {
  const auto outcome =
      Parse({"--vertex", "10,10", "--vertex", "490.5,10", "--vertex", "9,9", "--forbid", "0,-1",
             "--after-repeat", "--weights", "3,4", "--view", "10,20,30.5", "--quality", "2"});
  ASSERT_TRUE(outcome.options) << outcome.error;
  const session::Recipe recipe = RecipeFromOptions(*outcome.options);
  const auto& actions = recipe.actions;
  EXPECT_EQ(actions[0], (session::Action{session::PlaceVertex{10, 10}}));
  EXPECT_EQ(actions[1], (session::Action{session::PlaceExactVertex{490.5, 10.0}}));
  const auto rule = std::find(actions.begin(), actions.end(),
                              session::Action{session::SetChoiceRule{{0, -1}, true}});
  EXPECT_NE(rule, actions.end());
  EXPECT_NE(std::find(actions.begin(), actions.end(), session::Action{session::SetWeights{{3, 4}}}),
            actions.end());
  EXPECT_EQ(recipe.view, (PlotView{10.0, 20.0, 30.5}));
  EXPECT_EQ(recipe.quality, 2.0);
  // Read back, the recipe is the same.
  const session::ParsedRecipe parsed = session::ParseRecipe(session::SerializeRecipe(recipe));
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  EXPECT_EQ(*parsed.recipe, recipe);
}

// The counts of a 500 x 500 .npy file as rows[y][x].
std::vector<std::int32_t> NpyCells(const std::string& bytes) {
  // The data starts after the 10-byte prefix and a header whose length is the little-endian 16-bit
  // number in bytes 8 and 9. The cells are copied as host-order int32 values, and the header's
  // dtype and shape are not read.
  const std::size_t headerLength =
      static_cast<unsigned char>(bytes.at(8)) +
      static_cast<std::size_t>(static_cast<unsigned char>(bytes.at(9))) * 256;
  // 500 x 500 cells of 4 bytes each, 1000000 bytes of data.
  std::vector<std::int32_t> cells(500 * 500);
  EXPECT_EQ(bytes.size(), 10 + headerLength + cells.size() * 4);
  // The copy is cut to the bytes that are present, so a short file leaves its remaining cells at
  // zero; the size check above reports the shortfall.
  std::memcpy(cells.data(), bytes.data() + 10 + headerLength,
              std::min(cells.size() * 4, bytes.size() - 10 - headerLength));
  return cells;
}

// The program's grid for a rule, weights and a view equals the engine's for
// the same setup made by hand.
TEST(ChoiceOptionTest, TheProgramCountsWhatTheEngineCounts) {
  const ScratchDirectory directory;
  const ProgramResult result = RunProgram(
      {"--polygon", "5,230,-90", "--centre", "--forbid", "0", "--weights", "1,2,3,4,5,6", "--view",
       "125,125,250", "--from", "0.6", "--to", "0.62", "--step", "0.01", "--grid", "g.npy"},
      directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto cells = NpyCells(ReadFile(directory.Path() + "/g.npy"));

  // The engine is set up by hand to match the options: the same five-corner polygon with its
  // centre, giving six vertices, one for each of the six weights.
  auto state = std::make_unique<PlaneState>();
  for (const auto& vertex : session::PolygonVertices({5, 230.0, -90.0, false, true})) {
    AddExactVertex(*state, vertex.x, vertex.y);
  }
  // --forbid 0 becomes a rule with one offset, 0.
  state->Rule.Offsets[0] = 0;
  state->Rule.OffsetCount = 1;
  for (std::size_t i = 0; i < 6; ++i) {
    state->Weights[i] = static_cast<std::int32_t>(i + 1);
  }
  state->TravelFrom = 0.6;
  state->TravelTo = 0.62;
  state->TravelStep = 0.01;
  CountGrid grid(500);
  grid.View = {125.0, 125.0, 250.0};
  // Default-constructed; a cell-for-cell match requires the program's walk to draw the same
  // sequence of numbers.
  RandomGenerator generator;
  RunSweep(*state, grid, generator);
  std::int64_t total = 0;
  // The file is row-major, so cell (x, y) is at index y * 500 + x.
  for (std::int32_t y = 0; y < 500; ++y) {
    for (std::int32_t x = 0; x < 500; ++x) {
      ASSERT_EQ(cells[static_cast<std::size_t>(y) * 500 + static_cast<std::size_t>(x)],
                grid.At(x, y))
          << x << "," << y;
      total += grid.At(x, y);
    }
  }
  // Requires a well-filled grid, so that the match is not one of two mostly empty grids.
  EXPECT_GT(total, 100000);  // the view holds most of the walk
}

}  // namespace
}  // namespace chaosplane::cli::testing
