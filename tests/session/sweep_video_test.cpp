// SPDX-License-Identifier: MIT
// A recipe filmed into a video: which recipes and names are refused, and how
// the progress counts the replay, the way back and the writing.
#include "session/sweep_video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace chaosplane::session {
namespace {

namespace fs = std::filesystem;

// Two vertices and the sweep's ends, then that many Runs.
Recipe Work(double from, double to, int runs) {
  Recipe recipe{{PlaceVertex{10, 10}, PlaceVertex{490, 10}, SetTravelFrom{from}, SetTravelTo{to},
                 SetTravelStep{0.01}}};
  recipe.actions.insert(recipe.actions.end(), static_cast<std::size_t>(runs), Run{});
  return recipe;
}

TEST(SweepVideoTest, RefusesANameOfNoVideoAndWorkWithoutAPass) {
  struct Case {
    Recipe recipe;
    std::string path;
    std::string problem;  // empty: none
  };
  const Case cases[] = {
      {Work(0.5, 0.55, 1), "v.mp4", ""},
      {Work(0.5, 0.55, 1), "V.GIF", ""},
      {Work(0.5, 0.55, 1), "v.avi", "a video's name ends in .mp4, .webm or .gif"},
      {Work(0.5, 0.55, 0), "v.webm", "there is no frame to film"},
      {Work(0.6, 0.5, 2), "v.webm", "there is no frame to film"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    const auto problem = VideoProblem(test.recipe, test.path);
    if (test.problem.empty()) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(test.problem), std::string::npos) << *problem;
    }
  }
}

// A directory where the video should go: refused before ffmpeg or the
// replay start, and nothing made beside it.
TEST(SweepVideoTest, AnUnwritableTargetIsRefusedBeforeFilming) {
  const fs::path folder =
      fs::temp_directory_path() / ("chaosplane-video-" + std::to_string(::getpid()) + "-target");
  fs::create_directories(folder / "v.gif");
  ExportProgress progress;
  const files::WriteError error =
      ExportVideo(Work(0.5, 0.55, 1), {}, (folder / "v.gif").string(), progress);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("it is a directory"), std::string::npos) << *error;
  EXPECT_EQ(progress.done.load(), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(folder / "v.gif"));
  fs::remove_all(folder);
}

class SweepVideoProgressTest : public ::testing::TestWithParam<int> {};

// The units told in advance are exactly the units done: every action and
// pass, every frame of the way back, and the writing. Two Runs of 6 passes
// each (0.50 to 0.55), every K kept.
TEST_P(SweepVideoProgressTest, CountsEveryUnitToldInAdvance) {
  const fs::path folder =
      fs::temp_directory_path() /
      ("chaosplane-video-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
  fs::create_directories(folder);
  VideoSettings settings;
  settings.every = GetParam();
  settings.loop = true;
  ExportProgress progress;
  const std::string path = (folder / "v.gif").string();
  const files::WriteError error = ExportVideo(Work(0.5, 0.55, 2), settings, path, progress);
  EXPECT_FALSE(error) << *error;
  EXPECT_EQ(progress.done.load(), progress.total.load());
  const std::int64_t kept = (12 + settings.every - 1) / settings.every;
  EXPECT_EQ(progress.total.load(), 7 + 12 + (kept > 2 ? kept - 2 : 0) + 1);
  EXPECT_TRUE(fs::file_size(path) > 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Every, SweepVideoProgressTest, ::testing::Values(1, 3, 4, 10),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace chaosplane::session
