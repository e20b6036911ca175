// SPDX-License-Identifier: MIT
// What a large picture's settings add to the work's recipe, and which
// settings are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_directory.h"
#include "session/controls.h"
#include "session/picture_export.h"

namespace chaosplane::session {
namespace {

// Two vertices, then the sweep range and step, then a single Run.
Recipe Work(double from, double to, double step) {
  return {{PlaceVertex{10, 10}, PlaceVertex{490, 10}, SetTravelFrom{from}, SetTravelTo{to},
           SetTravelStep{step}, Run{}}};
}

std::ptrdiff_t RunsIn(const Recipe& recipe) {
  return std::count_if(recipe.actions.begin(), recipe.actions.end(),
                       [](const Action& action) { return std::holds_alternative<Run>(action); });
}

TEST(ExportSettingsTest, AQualityChoosesTheRunsAsTheRendererDoes) {
  struct Case {
    double from, to, step;
    std::int32_t side;
    double quality;
    std::ptrdiff_t runs;
  };
  const Case cases[] = {
      {0.5, 0.5, 0.001, 8192, 50.0, 33555},  // 50 * 8192^2 / 100000 = 33554.432
      {0.5, 0.5, 0.001, 1000, 1.0, 10},      // exactly 10
      {0.5, 0.6, 0.01, 500, 100.0, 25},      // 10 passes a Run
  };
  for (const auto& [from, to, step, side, quality, runs] : cases) {
    // The last setting is 7, yet the Runs follow the quality, as the check below notes.
    ExportSettings settings{side, 0, 1, 7};
    settings.quality = quality;
    const Recipe work = Work(from, to, step);
    EXPECT_FALSE(ExportProblem(work, settings));
    const Recipe recipe = ExportRecipe(work, settings);
    EXPECT_EQ(RunsIn(recipe) - RunsIn(work), runs) << side << " " << quality;  // not the 7
    EXPECT_EQ(recipe.quality, quality);
  }
}

TEST(ExportSettingsTest, AViewIsRecordedInTheRecipe) {
  ExportSettings settings{600, 0, 1, 1};
  settings.view = PlotView{10.0, 20.0, 30.0};
  const Recipe recipe = ExportRecipe(Work(0.5, 0.5, 0.001), settings);
  EXPECT_EQ(recipe.view, settings.view);
  // The work's own Run plus the ones the export adds come to 2 here.
  EXPECT_EQ(RunsIn(recipe), 2);
}

// Each row breaks one thing: a view reaching past the plot, a zero view, a quality of 0 or of
// 100000, or a From above To. Each must be refused with its own wording.
TEST(ExportSettingsTest, RefusesViewsAndQualitiesThatCannotBeMade) {
  struct Case {
    std::optional<PlotView> view;
    std::optional<double> quality;
    double from;
    const char* says;
  };
  const Case cases[] = {
      {PlotView{400.0, 0.0, 101.0}, std::nullopt, 0.5, "square inside the plot"},
      {PlotView{0.0, 0.0, 0.0}, std::nullopt, 0.5, "square inside the plot"},
      {std::nullopt, 0.0, 0.5, "above 0"},
      {std::nullopt, 100000.0, 0.5, "more than 100000"},
      {std::nullopt, 1.0, 0.9, "makes a pass"},  // From above To
  };
  for (const auto& [view, quality, from, says] : cases) {
    ExportSettings settings{8192, 0, 1, 0};
    settings.view = view;
    settings.quality = quality;
    const auto problem = ExportProblem(Work(from, 0.5, 0.001), settings);
    ASSERT_TRUE(problem) << says;
    EXPECT_NE(problem->find(says), std::string::npos) << *problem;
  }
}

// A picture carries its recipe, so one whose recipe could not be opened again
// is not written, at the plot's side or another.
TEST(ExportPictureTest, RefusesARecipeThatCouldNotBeOpenedAgain) {
  // One action more than MaxRecipeActions, so the recipe could not be parsed back.
  Recipe recipe{{PlaceVertex{10, 10}}};
  recipe.actions.resize(MaxRecipeActions + 1, Redraw{});
  for (const std::int32_t side : {PlaneSize, 1000}) {
    const chaosplane::testing::ScratchDirectory directory;
    const std::string path = directory.File("big.png");
    ExportProgress progress;
    const files::WriteError error = ExportPicture(recipe, side, path, "test", progress);
    ASSERT_TRUE(error) << side;
    EXPECT_NE(error->find("that can be opened again"), std::string::npos) << *error;
    // The refusal leaves no file behind, at the plot's side or at 1000: the scratch directory
    // stays empty.
    EXPECT_FALSE(std::filesystem::exists(path)) << side;
    EXPECT_EQ(std::filesystem::directory_iterator(directory.Path()),
              std::filesystem::directory_iterator())
        << side;
  }
}

}  // namespace
}  // namespace chaosplane::session
