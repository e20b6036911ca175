// SPDX-License-Identifier: MIT
// The file promises at their edges: a signal once every target is in place,
// a clean-up that fails after the commit, videos byte for byte, and the dots
// placed after the last Run.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "program_runner.h"
#include "scratch_directory.h"
#include "test_png_decoder.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kTenPasses = {"--vertex", "10,490", "--vertex", "490,490",
                                             "--vertex", "250,10", "--from",   "0.50",
                                             "--to",     "0.60",   "--step",   "0.01"};

// A run whose removals of paths holding `part` fail, or raise `signal` first.
struct RemovalFault {
  std::string name;
  std::vector<std::string> targets;  // what the run writes, beside kTenPasses
  std::string part;                  // the temporary's name, as the removals see it
};

const std::vector<RemovalFault> kFaults = {
    {"ReplacedPicture", {"--output", "p.png"}, ".p.png."},
    {"FrameFolder", {"--frames", "fr", "--output", "p.png"}, ".chaosplane-frames-"},
    {"VideoFiles", {"--video", "v.gif"}, ".chaosplane-video-"}};

class RemovalFaultTest : public ::testing::TestWithParam<RemovalFault> {
 protected:
  RemovalFaultTest() {
    WriteFile(scratch_.File("p.png"), "old");  // so that the old content is kept, then removed
    WriteScript(bin_.File("ffmpeg"),
                "case \" $* \" in *\" pipe:0 \"*) cat >/dev/null; echo video >&3;; esac\nexit 0");
  }

  ChildEnd Run(const std::string& fault) const {
    ChildRun run;
    run.arguments = kTenPasses;
    run.arguments.insert(run.arguments.end(), GetParam().targets.begin(), GetParam().targets.end());
    run.directory = scratch_.Path();
    run.environment = {
        "PATH=" + bin_.Path() + ":/usr/bin:/bin", "LD_PRELOAD=" CHAOSPLANE_REMOVAL_FAULTS,
        "ASAN_OPTIONS=verify_asan_link_order=0", "CHAOSPLANE_FAULT_PATH=" + GetParam().part, fault};
    return RunChild(run);
  }

  // Every target holds its new content.
  void ExpectWritten() const {
    for (std::size_t i = 1; i < GetParam().targets.size(); i += 2) {
      const std::string target = scratch_.File(GetParam().targets[i]);
      if (GetParam().targets[i - 1] == "--frames") {
        EXPECT_TRUE(fs::exists(target + "/frame-00010.png"));
      } else if (GetParam().targets[i - 1] == "--output") {
        EXPECT_TRUE(DecodePng(ReadFile(target)).ok) << target;
      } else {
        EXPECT_EQ(ReadFile(target), "video\n");
      }
    }
  }

  ScratchDirectory scratch_;
  ScratchDirectory bin_;
};

// Once every target is in place the run has succeeded: a signal in the
// clean-up after it does not make it fail. (The video's temporary names are
// removed before its encode starts, so they have no row here.)
class LateSignalTest : public RemovalFaultTest {};

TEST_P(LateSignalTest, SignalAfterTheCommitStillEndsWithSuccess) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove_all(scratch_.File("fr"));  // frames are not written over without --overwrite
    const ChildEnd end = Run("CHAOSPLANE_FAULT_SIGNAL=" + std::to_string(signal));
    EXPECT_EQ(ShellStatus(end.status), 0) << end.err;
    EXPECT_NE(end.out.find("iterations"), std::string::npos) << end.out;
    ExpectWritten();
  }
}

// The run still succeeds, and says in one line what stays behind.
TEST_P(RemovalFaultTest, FailedCleanUpIsReportedAndStillSucceeds) {
  const ChildEnd end = Run("CHAOSPLANE_FAULT_EIO=1");
  EXPECT_EQ(ShellStatus(end.status), 0) << end.err;
  ExpectWritten();
  EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  EXPECT_EQ(end.err.find("chaosplane-render: every output was written, but '"), 0U) << end.err;
  EXPECT_NE(end.err.find(GetParam().part), std::string::npos) << end.err;
  EXPECT_NE(end.err.find("could not be removed\n"), std::string::npos) << end.err;
  bool left = false;
  for (const auto& entry : scratch_.Entries()) {
    left |= entry.find(GetParam().part) != std::string::npos;
  }
  EXPECT_TRUE(left) << "the message names what is really there";
}

INSTANTIATE_TEST_SUITE_P(Removals, RemovalFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& param) { return param.param.name; });
INSTANTIATE_TEST_SUITE_P(Removals, LateSignalTest,
                         ::testing::ValuesIn(kFaults.begin(), kFaults.begin() + 2),
                         [](const auto& param) { return param.param.name; });

// The same run gives the same video bytes, in every format.
TEST(VideoBytesTest, TwoRunsGiveTheSameBytesInEveryFormat) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no ffmpeg";
  }
  for (const std::string name : {"v.mp4", "v.webm", "v.gif"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> videos;
    for (int run = 0; run < 2; ++run) {
      const ScratchDirectory scratch;
      std::vector<std::string> arguments = kTenPasses;
      arguments.insert(arguments.end(), {"--video", scratch.File(name)});
      const ProgramResult result = RunProgram(arguments);
      ASSERT_EQ(result.exitCode, 0) << result.err;
      videos.push_back(ReadFile(scratch.File(name)));
    }
    EXPECT_GT(videos[0].size(), 1000U);
    EXPECT_TRUE(videos[0] == videos[1]);
  }
}

// The picture holds every dot placed after the last Run at the plot's own
// side, and the finer grid's render alone at another.
TEST(TrailingDotsTest, AreDrawnAtThePlotsOwnSideOnly) {
  const ScratchDirectory scratch;
  const std::string run = R"({"format": "chaosplane-recipe", "version": 1, "actions": [
      {"action":"vertex","x":10,"y":490}, {"action":"vertex","x":490,"y":490},
      {"action":"vertex","x":250,"y":10}, {"action":"from","value":0.5},
      {"action":"to","value":0.52}, {"action":"step","value":0.01}, {"action":"run"})";
  WriteFile(scratch.File("run.json"), run + "]}");
  WriteFile(scratch.File("dot.json"), run + R"(, {"action":"vertex","x":20,"y":480}]})");
  for (const auto& [size, differs] :
       std::vector<std::pair<std::string, bool>>{{"500", true}, {"1000", false}, {"1001", false}}) {
    SCOPED_TRACE(size);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const std::string recipe : {"run.json", "dot.json"}) {
      const std::string png = scratch.File(recipe + ".png");
      const ProgramResult result =
          RunProgram({"--replay", scratch.File(recipe), "--size", size, "--output", png});
      ASSERT_EQ(result.exitCode, 0) << result.err;
      const DecodedPng decoded = DecodePng(ReadFile(png));
      ASSERT_TRUE(decoded.ok);
      pictures.push_back(decoded.pixels);
    }
    EXPECT_EQ(pictures[0] != pictures[1], differs);
  }
}

}  // namespace
}  // namespace chaosplane::cli::testing
