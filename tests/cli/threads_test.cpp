// SPDX-License-Identifier: MIT
// The real program on one thread and on several: every output the same to
// the byte, and the recipe does not record the threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "program_runner.h"
#include "raw_ffmpeg.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

using Arguments = std::vector<std::string>;

const Arguments kTriangle{"--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10"};

struct ThreadsCase {
  std::string name;
  Arguments arguments;
  bool frames = false;  // also writes frames into the directory "fr"
  bool video = false;   // also sends a video to an ffmpeg stand-in
};

void PrintTo(const ThreadsCase& c, std::ostream* out) { *out << c.name; }

// Everything one invocation wrote.
struct Written {
  ProgramResult result;
  std::string picture;
  std::string grid;
  std::string recipe;
  std::string frames;  // every frame file's name and bytes, in name order
  std::string video;   // the frames sent down the video's pipe
};

std::string FramesIn(const ScratchDirectory& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.File("fr"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string frames;
  for (const std::string& name : names) {
    frames += name + "\n" + ReadFile(directory.File("fr/" + name));
  }
  return frames;
}

Written RunWith(const ThreadsCase& c, const std::string& threads) {
  ScratchDirectory directory;
  Arguments arguments = kTriangle;
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  arguments.insert(arguments.end(),
                   {"--threads", threads, "--output", directory.File("p.png"), "--grid",
                    directory.File("g.npy"), "--recipe", directory.File("r.json")});
  if (c.frames) {
    arguments.insert(arguments.end(), {"--frames", directory.File("fr")});
  }
  if (c.video) {
    arguments.insert(arguments.end(), {"--video", directory.File("v.mp4")});
  }
  Written written;
  {
    const RawFfmpeg ffmpeg(directory);
    written.result = RunProgram(arguments);
    written.video = c.video ? ffmpeg.Raw() : std::string();
  }
  if (written.result.exitCode == 0) {
    written.picture = ReadFile(directory.File("p.png"));
    written.grid = ReadFile(directory.File("g.npy"));
    written.recipe = ReadFile(directory.File("r.json"));
    if (c.frames) {
      written.frames = FramesIn(directory);
    }
  }
  return written;
}

class ThreadsTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(ThreadsTest, EveryOutputIsTheOneThreadOutput) {
  const Written one = RunWith(GetParam(), "1");
  const Written three = RunWith(GetParam(), "3");
  ASSERT_EQ(one.result.exitCode, 0) << one.result.err;
  ASSERT_EQ(three.result.exitCode, 0) << three.result.err;
  EXPECT_EQ(one.result.out, three.result.out);
  EXPECT_FALSE(one.grid.empty());
  EXPECT_TRUE(one.picture == three.picture) << "picture";
  EXPECT_TRUE(one.grid == three.grid) << "grid";
  EXPECT_EQ(one.recipe, three.recipe);
  EXPECT_EQ(one.recipe.find("thread"), std::string::npos);
  EXPECT_EQ(one.frames.empty(), !GetParam().frames);
  EXPECT_TRUE(one.frames == three.frames) << "frames";
  EXPECT_EQ(one.video.empty(), !GetParam().video);
  EXPECT_TRUE(one.video == three.video) << "video";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadsTest,
    ::testing::Values(
        ThreadsCase{"sweep", {"--from", "0.3", "--to", "0.6", "--step", "0.01"}},
        ThreadsCase{"runs", {"--runs", "25"}},
        ThreadsCase{"runs_on_a_finer_grid", {"--runs", "25", "--size", "1000"}},
        ThreadsCase{"weights", {"--runs", "25", "--weights", "3,1,5"}},
        ThreadsCase{"weights_in_a_view",
                    {"--runs", "25", "--weights", "1,4,2", "--view", "100,200,150"}},
        ThreadsCase{"pass_frames", {"--from", "0.5", "--to", "0.535", "--step", "0.01"}, true},
        ThreadsCase{"total_frames",
                    {"--from", "0.5", "--to", "0.535", "--step", "0.01", "--frame-mode", "total"},
                    true},
        // Frames made beside the sweep reach the files and the video in
        // pass order, every kept one, whatever thread finishes first.
        ThreadsCase{"frames_and_video",
                    {"--from", "0.3", "--to", "0.5", "--step", "0.01", "--frame-every", "3"},
                    true,
                    true},
        ThreadsCase{"total_frames_and_video_on_a_finer_grid",
                    {"--from", "0.5", "--to", "0.58", "--step", "0.01", "--frame-mode", "total",
                     "--size", "700"},
                    true,
                    true}),
    chaosplane::testing::CaseName());

// The progress bar on a terminal counts the passes without holding the sweep
// on one thread, and draws the same lines in the same order on any number.
TEST(ThreadsProgressTest, TheBarDrawsTheOneThreadLines) {
  const Arguments sweeps[] = {{"--from", "0.3", "--to", "0.6", "--step", "0.01", "--runs", "2"},
                              {"--runs", "25"}};
  for (const Arguments& sweep : sweeps) {
    Arguments arguments = kTriangle;
    arguments.insert(arguments.end(), sweep.begin(), sweep.end());
    arguments.emplace_back("--progress");
    Arguments one = arguments;
    one.insert(one.end(), {"--threads", "1"});
    Arguments three = arguments;
    three.insert(three.end(), {"--threads", "3"});
    const ProgramResult serial = RunProgramOnTerminal(one);
    const ProgramResult split = RunProgramOnTerminal(three);
    ASSERT_EQ(serial.exitCode, 0) << serial.err;
    ASSERT_EQ(split.exitCode, 0) << split.err;
    EXPECT_NE(serial.err.find("pass "), std::string::npos) << serial.err;
    EXPECT_EQ(serial.err, split.err);
    EXPECT_EQ(serial.out, split.out);
  }
}

}  // namespace
}  // namespace chaosplane::cli::testing
