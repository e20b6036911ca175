// SPDX-License-Identifier: MIT
// --frames keeps the promise of the other outputs: the frame files are staged
// in a hidden folder and land in DIR only when the whole run succeeds, together
// with the other targets; otherwise DIR stays exactly as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "program_runner.h"
#include "scratch_directory.h"
#include "session/frame_recorder.h"
#include "test_png_decoder.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

namespace fs = std::filesystem;
using session::FrameName;
using session::IsFrameName;

const std::vector<std::string> kTriangle = {"--vertex", "10,490",   "--vertex",
                                            "490,490",  "--vertex", "250,10"};

// The triangle swept over the passes from 0.50 in steps of 0.01 up to the end.
std::vector<std::string> Sweep(const std::string& to, std::vector<std::string> more) {
  std::vector<std::string> arguments = kTriangle;
  arguments.insert(arguments.end(), {"--from", "0.50", "--to", to, "--step", "0.01"});
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The entries of a directory, hidden ones included, sorted; none when it is missing.
std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  if (!fs::exists(directory)) {
    return names;
  }
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An executable ffmpeg stand-in with the given shell body, first on the PATH
// while the object lives.
class FakeFfmpeg {
 public:
  FakeFfmpeg(const ScratchDirectory& scratch, const std::string& body)
      : path_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    fs::create_directory(scratch.File("bin"));
    WriteFile(scratch.File("bin/ffmpeg"), "#!/bin/sh\n" + body + "\n");
    fs::permissions(scratch.File("bin/ffmpeg"), fs::perms::owner_all);
    ::setenv("PATH", (scratch.File("bin") + ":" + path_).c_str(), 1);
  }
  ~FakeFfmpeg() { ::setenv("PATH", path_.c_str(), 1); }
  FakeFfmpeg(const FakeFfmpeg&) = delete;
  FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

 private:
  std::string path_;
};

// The trial encode (no "pipe:0" among the arguments) passes; the real one
// runs the given commands.
std::string RealEncode(const std::string& commands) {
  return "case \" $* \" in *\" pipe:0 \"*) " + commands + ";; esac\nexit 0";
}

struct FailureCase {
  std::string name;
  std::string ffmpeg;  // the stand-in's body
  bool directoryExists;
};

class FramesFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A run that fails after frames were made leaves DIR as it was: absent, or
// holding its old frames unchanged, with no staging folder anywhere.
TEST_P(FramesFailureTest, LeavesTheDirectoryAsItWas) {
  const ScratchDirectory scratch;
  const std::string frames = scratch.File("fr");
  if (GetParam().directoryExists) {
    fs::create_directory(frames);
    WriteFile(frames + "/frame-00001.png", "old one");
    WriteFile(frames + "/frame-00012.png", "old twelve");
  }
  const FakeFfmpeg ffmpeg(scratch, GetParam().ffmpeg);
  const ProgramResult result =
      RunProgram(Sweep("0.60", {"--frames", frames, "--overwrite", "--video", scratch.File("v.gif"),
                                "--output", scratch.File("p.png")}));
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("ffmpeg"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(EntriesOf(scratch.Path()), GetParam().directoryExists
                                           ? (std::vector<std::string>{"bin", "fr"})
                                           : std::vector<std::string>{"bin"});
  if (GetParam().directoryExists) {
    EXPECT_EQ(EntriesOf(frames), (std::vector<std::string>{"frame-00001.png", "frame-00012.png"}));
    EXPECT_EQ(ReadFile(frames + "/frame-00001.png"), "old one");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramesFailureTest,
    ::testing::Values(
        FailureCase{"FfmpegExitsAtOnceNewDirectory", RealEncode("exit 1"), false},
        FailureCase{"FfmpegExitsAtOnceOldFrames", RealEncode("exit 1"), true},
        FailureCase{"FfmpegFailsAtTheEndNewDirectory", RealEncode("cat >/dev/null; exit 1"), false},
        FailureCase{"FfmpegFailsAtTheEndOldFrames", RealEncode("cat >/dev/null; exit 1"), true}),
    chaosplane::testing::CaseName());

// A run that stops before the sweep does not make DIR.
TEST(FramesEarlyStopTest, DirectoryIsNotMadeWhenTheRunStopsBeforeAnyWork) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string message;
  };
  const ScratchDirectory scratch;
  fs::create_directory(scratch.File("taken.png"));
  const std::vector<Case> cases = {
      {"missing ffmpeg", {"--video", scratch.File("v.gif")}, "cannot start ffmpeg"},
      {"unwritable --output", {"--output", scratch.File("taken.png")}, "it is a directory"},
  };
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ::setenv("PATH", scratch.Path().c_str(), 1);  // no ffmpeg there
    std::vector<std::string> arguments = test.arguments;
    arguments.insert(arguments.end(), {"--frames", scratch.File("fr/sub")});
    const ProgramResult result = RunProgram(Sweep("0.60", arguments));
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    EXPECT_EQ(EntriesOf(scratch.Path()), std::vector<std::string>{"taken.png"});
  }
}

// --overwrite replaces the whole set: frames of an earlier, longer run that
// this one does not write are gone, the others hold the new frames.
TEST(FramesOverwriteTest, ShorterRunReplacesTheWholeSet) {
  const ScratchDirectory scratch;
  ASSERT_EQ(RunProgram(Sweep("0.60", {"--frames", scratch.Path()})).exitCode, 0);
  ASSERT_EQ(EntriesOf(scratch.Path()).size(), 10U);
  const ProgramResult result =
      RunProgram(Sweep("0.525", {"--frames", scratch.Path(), "--overwrite"}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(EntriesOf(scratch.Path()),
            (std::vector<std::string>{"frame-00001.png", "frame-00002.png", "frame-00003.png"}));
  EXPECT_NE(result.out.find(",\"frames\":3}"), std::string::npos) << result.out;
  const DecodedPng third = DecodePng(ReadFile(scratch.File("frame-00003.png")));
  ASSERT_TRUE(third.ok);
  EXPECT_EQ(third.texts.at("pass"), "3");
}

struct NameCase {
  std::int64_t number;
  std::int64_t count;
  std::string name;
};

class FrameNameTest : public ::testing::TestWithParam<NameCase> {};

// The number is at least five digits wide and as wide as the frame count, so
// the names sort in pass order at any count; every such name is a frame's.
TEST_P(FrameNameTest, SortsInPassOrderAndIsRecognised) {
  EXPECT_EQ(FrameName(GetParam().number, GetParam().count), GetParam().name);
  EXPECT_TRUE(IsFrameName(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Widths, FrameNameTest,
                         ::testing::Values(NameCase{1, 1, "frame-00001.png"},
                                           NameCase{7, 99999, "frame-00007.png"},
                                           NameCase{1, 100000, "frame-000001.png"},
                                           NameCase{100000, 100000, "frame-100000.png"},
                                           NameCase{5, 12345678, "frame-00000005.png"}));

TEST(FrameNameTest, OtherNamesAreNotFrames) {
  for (const char* name : {"frame-.png", "frame-1a.png", "frame-00001.PNG", "xframe-00001.png",
                           "frame-00001.png.tmp", ".frame-00001.png"}) {
    EXPECT_FALSE(IsFrameName(name)) << name;
  }
}

// An existing frame file of any width counts as one: refused without
// --overwrite, removed with it.
TEST(FramesOverwriteTest, FramesOfAnyWidthAreRecognised) {
  for (const char* old : {"frame-1.png", "frame-000001.png", "frame-0000000042.png"}) {
    SCOPED_TRACE(old);
    const ScratchDirectory scratch;
    WriteFile(scratch.File(old), "old");
    const ProgramResult refused = RunProgram(Sweep("0.51", {"--frames", scratch.Path()}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("holds frame files already"), std::string::npos) << refused.err;
    EXPECT_EQ(EntriesOf(scratch.Path()), std::vector<std::string>{old});
    const ProgramResult replaced =
        RunProgram(Sweep("0.51", {"--frames", scratch.Path(), "--overwrite"}));
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(EntriesOf(scratch.Path()),
              (std::vector<std::string>{"frame-00001.png", "frame-00002.png"}));
  }
}

// Targets the command line gets wrong are refused with exit 2 before anything
// is made: a picture among the frames, a name longer than a directory allows.
TEST(FramesRefusalTest, BadTargetsAreRefusedWithExitTwo) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string message;
  };
  const ScratchDirectory scratch;
  const std::string tooLong(252, 'n');  // with the ending, past 255 bytes
  const std::vector<Case> cases = {
      {"output among the frames",
       {"--frames", scratch.File("fr"), "--output", scratch.File("fr/frame-00001.png")},
       "--output: "},
      {"output among the frames, written another way",
       {"--frames", scratch.File("fr/"), "--output", scratch.File("fr/./frame-7.png")},
       "--output: "},
      {"long --output", {"--output", scratch.File(tooLong + ".png")}, "--output: the name "},
      {"long --grid", {"--grid", scratch.File(tooLong + ".npy")}, "--grid: the name "},
      {"long --recipe", {"--recipe", scratch.File(tooLong + ".json")}, "--recipe: the name "},
      {"long --video", {"--video", scratch.File(tooLong + ".gif")}, "--video: the name "},
      {"long --frames", {"--frames", scratch.File(tooLong + "dddd")}, "--frames: the name "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const ProgramResult result = RunProgram(Sweep("0.51", test.arguments));
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.err.rfind("chaosplane-render: " + test.message, 0), 0U) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(EntriesOf(scratch.Path()).empty());
  }
}

// A replayed recipe's scheme and colour multiplier paint its frames, so the
// last total frame is the replay's --output.
TEST(FramesReplayTest, LastTotalFrameOfAReplayIsItsPicture) {
  const ScratchDirectory scratch;
  WriteFile(scratch.File("r.json"),
            R"({"format": "chaosplane-recipe", "version": 1, "actions": [
              {"action":"vertex","x":10,"y":490},
              {"action":"vertex","x":490,"y":490},
              {"action":"vertex","x":250,"y":10},
              {"action":"from","value":0.5},
              {"action":"to","value":0.55},
              {"action":"step","value":0.01},
              {"action":"scheme","name":"Log Red to Blue"},
              {"action":"color-multiplier","value":7},
              {"action":"run"}]})");
  const ProgramResult result =
      RunProgram({"--replay", scratch.File("r.json"), "--frames", scratch.File("fr"),
                  "--frame-mode", "total", "--output", scratch.File("p.png")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const DecodedPng last = DecodePng(ReadFile(scratch.File("fr/frame-00006.png")));
  const DecodedPng picture = DecodePng(ReadFile(scratch.File("p.png")));
  ASSERT_TRUE(last.ok);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(last.texts.at("scheme"), "Log Red to Blue");
  EXPECT_EQ(last.pixels, picture.pixels);
}

}  // namespace
}  // namespace chaosplane::cli::testing
