// SPDX-License-Identifier: MIT
// The palette look through --replay, --frames, --quality and threads: a
// picture or recipe replays to the same bytes, the look's options override a
// replayed look, frames are painted in the look, and neither the
// supersampling nor the threads change what is counted.
#include <gtest/gtest.h>

#include "program_runner.h"
#include "scratch_directory.h"
#include "test_png_decoder.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// A run in the look but for its tone and depth.
const std::vector<std::string> kLookBut{
    "--vertex",   "10,490",  "--vertex",        "490,490", "--vertex",      "250,10",
    "--vertex",   "400,100", "--from",          "0.45",    "--to",          "0.55",
    "--step",     "0.05",    "--runs",          "2",       "--palette",     "magma",
    "--color-by", "vertex",  "--vertex-colors", "0.2,0.9", "--supersample", "2"};
const std::vector<std::string> kLook = With(kLookBut, {"--tone", "log", "--depth", "16"});

TEST(LookReplayTest, PictureAndRecipeReplayToTheSameBytes) {
  const ScratchDirectory directory;
  const ProgramResult first = RunProgram(
      With(kLook, {"--output", "first.png", "--grid", "first.npy", "--recipe", "first.json"}),
      directory.Path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  for (const char* source : {"first.png", "first.json"}) {
    SCOPED_TRACE(source);
    const ProgramResult again = RunProgram({"--replay", source, "--output", "again.png", "--grid",
                                            "again.npy", "--recipe", "again.json"},
                                           directory.Path());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(ReadFile(directory.File("again.png")), ReadFile(directory.File("first.png")));
    EXPECT_EQ(ReadFile(directory.File("again.npy")), ReadFile(directory.File("first.npy")));
    EXPECT_EQ(ReadFile(directory.File("again.json")), ReadFile(directory.File("first.json")));
  }
}

// The look's options on --replay take the place of the recipe's, as if the
// run had been given them.
TEST(LookReplayTest, LookOptionsOverrideTheReplayedLook) {
  const ScratchDirectory directory;
  ASSERT_EQ(RunProgram(With(kLook, {"--output", "first.png"}), directory.Path()).exitCode, 0);
  const std::vector<std::string> other{"--tone", "linear", "--gamma", "2", "--depth", "8"};
  const ProgramResult replayed = RunProgram(
      With({"--replay", "first.png", "--output", "replayed.png"}, other), directory.Path());
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  ASSERT_EQ(RunProgram(With(With(kLookBut, other), {"--output", "direct.png"}), directory.Path())
                .exitCode,
            0);
  EXPECT_EQ(ReadFile(directory.File("replayed.png")), ReadFile(directory.File("direct.png")));
  EXPECT_NE(ReadFile(directory.File("replayed.png")), ReadFile(directory.File("first.png")));
}

// A recipe in the scheme look takes the palette look with --palette.
TEST(LookReplayTest, PaletteOnASchemeRecipePaintsItInTheLook) {
  const ScratchDirectory directory;
  const std::vector<std::string> walk{"--vertex", "10,490", "--vertex", "490,490",
                                      "--vertex", "250,10", "--scheme", "Log Red to Blue"};
  ASSERT_EQ(RunProgram(With(walk, {"--recipe", "scheme.json"}), directory.Path()).exitCode, 0);
  const std::vector<std::string> look{"--palette", "viridis", "--color-by", "vertex"};
  ASSERT_EQ(RunProgram(With({"--replay", "scheme.json", "--output", "replayed.png"}, look),
                       directory.Path())
                .exitCode,
            0);
  ASSERT_EQ(RunProgram(With({"--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10",
                             "--output", "direct.png"},
                            look),
                       directory.Path())
                .exitCode,
            0);
  const DecodedPng replayed = DecodePng(ReadFile(directory.File("replayed.png")));
  const DecodedPng direct = DecodePng(ReadFile(directory.File("direct.png")));
  ASSERT_TRUE(replayed.ok && direct.ok);
  EXPECT_EQ(replayed.pixels, direct.pixels);
  EXPECT_EQ(replayed.texts.at("palette"), "viridis");
}

// With frames of the totals, the last frame shows every count: the picture.
// Frames are N x N whatever the supersampling, at the look's depth.
TEST(LookReplayTest, LastTotalFrameIsThePicture) {
  const ScratchDirectory directory;
  const ProgramResult result = RunProgram(
      With(kLook, {"--output", "picture.png", "--frames", "frames", "--frame-mode", "total"}),
      directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // 2 Runs of 3 passes each.
  const DecodedPng last = DecodePng(ReadFile(directory.File("frames/frame-00006.png")));
  const DecodedPng picture = DecodePng(ReadFile(directory.File("picture.png")));
  ASSERT_TRUE(last.ok && picture.ok);
  EXPECT_EQ(last.width, 500U);
  EXPECT_EQ(last.bitDepth, 16);
  EXPECT_EQ(last.pixels, picture.pixels);
  EXPECT_EQ(last.texts.at("palette"), "magma");
  EXPECT_EQ(last.texts.at("tone"), "log");
}

// Colour by map, the fern coloured by its maps, as colour by vertex: the
// split walk's picture replays to the same bytes, and equals the last total
// frame of the walk that paints a frame a pass.
TEST(LookReplayTest, ColourByMapReplaysAndPaintsFrames) {
  const ScratchDirectory directory;
  const std::vector<std::string> fern{"--ifs-preset",    "fern",    "--runs",        "24",
                                      "--palette",       "viridis", "--color-by",    "vertex",
                                      "--vertex-colors", "0.1,0.9", "--supersample", "2"};
  const ProgramResult split =
      RunProgram(With(fern, {"--threads", "3", "--output", "split.png", "--recipe", "split.json"}),
                 directory.Path());
  ASSERT_EQ(split.exitCode, 0) << split.err;
  const ProgramResult again =
      RunProgram({"--replay", "split.json", "--output", "again.png"}, directory.Path());
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(ReadFile(directory.File("again.png")), ReadFile(directory.File("split.png")));
  const ProgramResult framed =
      RunProgram(With(fern, {"--threads", "1", "--frames", "frames", "--frame-mode", "total"}),
                 directory.Path());
  ASSERT_EQ(framed.exitCode, 0) << framed.err;
  // 24 Runs of one pass each.
  const DecodedPng last = DecodePng(ReadFile(directory.File("frames/frame-00024.png")));
  const DecodedPng picture = DecodePng(ReadFile(directory.File("split.png")));
  ASSERT_TRUE(last.ok && picture.ok);
  EXPECT_EQ(last.pixels, picture.pixels);
}

// A pass frame shows its pass alone: with one pass a Run, the second Run's
// frame differs from the first and from the picture of both.
TEST(LookReplayTest, PassFramesShowTheirPassAlone) {
  const ScratchDirectory directory;
  const std::vector<std::string> run{"--vertex", "10,490",    "--vertex", "490,490",    "--vertex",
                                     "250,10",   "--palette", "viridis",  "--color-by", "vertex"};
  ASSERT_EQ(RunProgram(With(run, {"--runs", "1", "--output", "one.png", "--frames", "frames"}),
                       directory.Path())
                .exitCode,
            0);
  const DecodedPng frame = DecodePng(ReadFile(directory.File("frames/frame-00001.png")));
  const DecodedPng picture = DecodePng(ReadFile(directory.File("one.png")));
  ASSERT_TRUE(frame.ok && picture.ok);
  EXPECT_EQ(frame.pixels, picture.pixels);
  ASSERT_EQ(RunProgram(With(run, {"--runs", "2", "--frames", "two", "--output", "two.png"}),
                       directory.Path())
                .exitCode,
            0);
  const DecodedPng second = DecodePng(ReadFile(directory.File("two/frame-00002.png")));
  const DecodedPng both = DecodePng(ReadFile(directory.File("two.png")));
  ASSERT_TRUE(second.ok && both.ok);
  EXPECT_NE(second.pixels, frame.pixels);
  EXPECT_NE(second.pixels, both.pixels);
}

// --quality counts Q steps for each output pixel: the supersampling makes no
// more Runs.
TEST(LookReplayTest, QualityCountsPerOutputPixel) {
  const std::vector<std::string> run{"--vertex", "10,490",    "--vertex", "490,490",   "--vertex",
                                     "250,10",   "--quality", "3",        "--palette", "viridis"};
  const ProgramResult plain = RunProgram(run);
  const ProgramResult fine = RunProgram(With(run, {"--supersample", "3"}));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(fine.exitCode, 0) << fine.err;
  EXPECT_NE(plain.out.find("\"runs\":8"), std::string::npos) << plain.out;
  EXPECT_NE(fine.out.find("\"runs\":8"), std::string::npos) << fine.out;
}

TEST(LookReplayTest, EveryThreadCountGivesTheSameFiles) {
  const ScratchDirectory directory;
  std::string picture;
  std::string grid;
  for (const char* threads : {"1", "2", "5"}) {
    SCOPED_TRACE(threads);
    const ProgramResult result =
        RunProgram(With(kLook, {"--threads", threads, "--output", "t.png", "--grid", "t.npy"}),
                   directory.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    if (picture.empty()) {
      picture = ReadFile(directory.File("t.png"));
      grid = ReadFile(directory.File("t.npy"));
    }
    EXPECT_EQ(ReadFile(directory.File("t.png")), picture);
    EXPECT_EQ(ReadFile(directory.File("t.npy")), grid);
  }
}

}  // namespace
}  // namespace chaosplane::cli::testing
