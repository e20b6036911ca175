// SPDX-License-Identifier: MIT
// Refusals that used to come only after the sweep, or with exit 1: a video
// without frames whatever its source, and an --output that is the frames'
// directory or one of the frames however the paths are written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;
namespace {

namespace fs = std::filesystem;

// Runs whose every Run has no pass (from above to), replayed or not.
TEST(LateRefusalsTest, VideoOfNoFrameIsRefusedWhateverItsSource) {
  const ScratchDirectory scratch;
  WriteFile(scratch.File("r.json"),
            R"({"format": "chaosplane-recipe", "version": 1, "actions": [
              {"action":"vertex","x":10,"y":490}, {"action":"vertex","x":490,"y":490},
              {"action":"from","value":0.6}, {"action":"to","value":0.5},
              {"action":"run"}, {"action":"run"}]})");
  for (const std::string video : {"v.mp4", "v.webm", "v.gif"}) {
    for (const std::vector<std::string>& source :
         {std::vector<std::string>{"--replay", scratch.File("r.json")},
          std::vector<std::string>{"--vertex", "1,1", "--from", "0.6", "--to", "0.5", "--runs",
                                   "3"}}) {
      SCOPED_TRACE(video + " from " + source.front());
      std::vector<std::string> arguments = source;
      arguments.insert(arguments.end(), {"--video", scratch.File(video)});
      const ProgramResult result = RunProgram(arguments);
      EXPECT_EQ(result.exitCode, 2) << result.err;
      EXPECT_NE(result.err.find("--video: the run makes no frames"), std::string::npos)
          << result.err;
      EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"r.json"});
    }
  }
}

struct AmongFrames {
  std::string frames;
  std::string output;
  std::string message;
};

class OutputAmongFramesTest : public ::testing::TestWithParam<AmongFrames> {};

// Run in a directory holding "link", a symbolic link to itself, and "sub".
TEST_P(OutputAmongFramesTest, IsRefusedUpFrontWithExitTwo) {
  const ScratchDirectory scratch;
  fs::create_directory_symlink(".", scratch.File("link"));
  fs::create_directory(scratch.File("sub"));
  const ProgramResult result =
      RunProgram({"--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10", "--frames",
                  GetParam().frames, "--output", GetParam().output},
                 scratch.Path());
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_NE(result.err.find("--output: '" + GetParam().output + "' " + GetParam().message),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(scratch.Entries(), (std::vector<std::string>{"link", "sub"}));
}

const std::string kIsTheDirectory = "is the directory of --frames";
const std::string kAmongTheFrames = "would be one of the frames of --frames";

INSTANTIATE_TEST_SUITE_P(
    Paths, OutputAmongFramesTest,
    ::testing::Values(AmongFrames{"x.png", "x.png", kIsTheDirectory},
                      AmongFrames{"x.png/", "./x.png", kIsTheDirectory},
                      AmongFrames{"sub/x.png", "link/sub/../sub/x.png", kIsTheDirectory},
                      AmongFrames{"fr", "./fr/frame-00001.png", kAmongTheFrames},
                      AmongFrames{"fr/", "fr/frame-00002.png", kAmongTheFrames},
                      AmongFrames{"./fr", "sub/../fr/frame-00001.png", kAmongTheFrames},
                      AmongFrames{"sub/fr", "link/sub/fr/frame-00003.png", kAmongTheFrames},
                      AmongFrames{"link/sub/fr", "sub/fr//frame-00001.png", kAmongTheFrames}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

}  // namespace
}  // namespace chaosplane::cli::testing
