// SPDX-License-Identifier: MIT
// --video and the other targets under conditions that used to pass for
// success: special files as targets, a video without frames, an ffmpeg that
// writes nothing, stalls, keeps descriptors or says raw control bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "program_runner.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TenPasses(std::vector<std::string> more) {
  std::vector<std::string> arguments = {"--vertex", "10,490", "--vertex", "490,490",
                                        "--vertex", "250,10", "--from",   "0.50",
                                        "--to",     "0.60",   "--step",   "0.01"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// An executable ffmpeg stand-in first on the PATH while the object lives; the
// trial encode (no "pipe:0" among the arguments) passes, the real one runs
// the given commands.
class FakeFfmpeg {
 public:
  FakeFfmpeg(const ScratchDirectory& scratch, const std::string& realEncode)
      : path_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    fs::create_directory(scratch.File("bin"));
    WriteFile(scratch.File("bin/ffmpeg"),
              "#!/bin/sh\ncase \" $* \" in *\" pipe:0 \"*) " + realEncode + ";; esac\nexit 0\n");
    fs::permissions(scratch.File("bin/ffmpeg"), fs::perms::owner_all);
    ::setenv("PATH", (scratch.File("bin") + ":" + path_).c_str(), 1);
  }
  ~FakeFfmpeg() { ::setenv("PATH", path_.c_str(), 1); }
  FakeFfmpeg(const FakeFfmpeg&) = delete;
  FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

 private:
  std::string path_;
};

// A FIFO as any target is refused before anything is done, and stays.
TEST(VideoTargetTest, SpecialFileTargetsAreRefusedWithExitTwo) {
  for (const auto& [option, name] :
       std::vector<std::pair<std::string, std::string>>{{"--video", "v.gif"},
                                                        {"--output", "p.png"},
                                                        {"--grid", "g.npy"},
                                                        {"--recipe", "r.json"}}) {
    SCOPED_TRACE(option);
    const ScratchDirectory scratch;
    ASSERT_EQ(::mkfifo(scratch.File(name).c_str(), 0600), 0);
    const ProgramResult result = RunProgram(TenPasses({option, scratch.File(name)}));
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(option + ": "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("is not a regular file"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_fifo(scratch.File(name)));
    EXPECT_EQ(result.out, "");
  }
}

// No frame to encode: a replayed recipe without a Run, or a sweep without a pass.
TEST(VideoTargetTest, VideoWithoutFramesIsRefusedWithExitTwo) {
  const ScratchDirectory scratch;
  WriteFile(scratch.File("r.json"),
            R"({"format": "chaosplane-recipe", "version": 1, "actions": [
              {"action":"vertex","x":10,"y":490}]})");
  const std::vector<std::vector<std::string>> cases = {
      {"--replay", scratch.File("r.json"), "--video", scratch.File("v.gif")},
      {"--vertex", "1,1", "--from", "0.6", "--to", "0.5", "--video", scratch.File("v.gif")}};
  for (const auto& arguments : cases) {
    const ProgramResult result = RunProgram(arguments);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("--video: the run makes no frames"), std::string::npos) << result.err;
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"r.json"});
  }
}

struct EncodeCase {
  std::string name;
  std::string realEncode;
  std::string message;
};

class FfmpegFailureTest : public ::testing::TestWithParam<EncodeCase> {};

// An encode that does not give a video is exit 1 with nothing left behind.
TEST_P(FfmpegFailureTest, FailsAndLeavesNothing) {
  const ScratchDirectory scratch;
  const FakeFfmpeg ffmpeg(scratch, GetParam().realEncode);
  ::setenv("CHAOSPLANE_FFMPEG_TIMEOUT", "1", 1);
  const ProgramResult result =
      RunProgram(TenPasses({"--video", scratch.File("v.gif"), "--output", scratch.File("p.png")}));
  ::unsetenv("CHAOSPLANE_FFMPEG_TIMEOUT");
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"bin"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FfmpegFailureTest,
    ::testing::Values(EncodeCase{"EmptyVideo", "cat >/dev/null; exit 0", "wrote no video"},
                      EncodeCase{"StopsReading", "sleep 30",
                                 "ffmpeg stopped reading frames for 1 s"},
                      EncodeCase{"RawMessage", "printf 'bad\\033[31m\\rred\\n' >&2; exit 1",
                                 ": bad\\x1b[31m\\rred"}),
    chaosplane::testing::CaseName());

// Of the program's unnamed files ffmpeg gets only the video's, as descriptor
// 3; its messages go to descriptor 2 and nowhere else.
TEST(VideoTargetTest, FfmpegInheritsOnlyItsOwnDescriptors) {
  const ScratchDirectory scratch;
  const FakeFfmpeg ffmpeg(scratch,
                          "ls -l /proc/$$/fd | grep -o ' [0-9]* -> .*chaosplane-video-' >'" +
                              scratch.File("fds") + "'; cat >/dev/null; echo video >&3; exit 0");
  const ProgramResult result = RunProgram(TenPasses({"--video", scratch.File("v.gif")}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string fds = ReadFile(scratch.File("fds"));
  EXPECT_EQ(std::count(fds.begin(), fds.end(), '\n'), 2) << fds;  // descriptors 2 and 3
  EXPECT_EQ(fds.find(" 2 -> "), 0U) << fds;
  EXPECT_NE(fds.find("\n 3 -> "), std::string::npos) << fds;
  EXPECT_EQ(ReadFile(scratch.File("v.gif")), "video\n");
}

}  // namespace
}  // namespace chaosplane::cli::testing
