// SPDX-License-Identifier: MIT
// An ffmpeg that stalls (in its trial encode, on the frames, or after the
// last one), ignoring SIGTERM: the stall limit stops it, and a signal to the
// renderer ends the run soon, in every phase, leaving nothing behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;
namespace {

namespace fs = std::filesystem;

// A stand-in whose trial encode (no "pipe:0" among the arguments) and real
// encode run the given commands; it notes its group in "group" and then
// touches "reached" once it is where it stalls.
struct Stall {
  std::string name;
  std::string trial;
  std::string real;
  std::string message;  // the error once the stall limit is passed
  bool loop = false;    // with --loop, so that the stall comes on the way back
};

const std::string kStuck = "touch \"$reached\"; trap '' TERM; sleep 60";

const std::vector<Stall> kStalls = {
    {"TrialNeverEnds", kStuck, "cat >/dev/null; echo video >&3",
     "ffmpeg's trial encode did not end within 2 s; it was stopped"},
    {"StopsReadingFrames", "exit 0", kStuck,
     "ffmpeg stopped reading frames for 2 s; it was stopped"},
    {"StopsReadingOnTheWayBack", "exit 0", "head -c 7500000 >/dev/null; " + kStuck,
     "ffmpeg stopped reading frames for 2 s; it was stopped", true},
    {"NeverExitsAfterTheLastFrame", "exit 0", "cat >/dev/null; echo video >&3; " + kStuck,
     "ffmpeg did not end within 2 s of the last frame; it was stopped"}};

class FfmpegStallTest : public ::testing::TestWithParam<Stall> {
 protected:
  FfmpegStallTest() {
    fs::create_directory(scratch_.File("out"));
    WriteScript(bin_.File("ffmpeg"), "echo $$ >'" + bin_.File("group") + "'\nreached='" +
                                         bin_.File("reached") +
                                         "'\ncase \" $* \" in *\" pipe:0 \"*) " + GetParam().real +
                                         ";; *) " + GetParam().trial + ";; esac\nexit 0");
  }

  ChildRun Run(int signal) const {
    ChildRun run;
    run.arguments = {"--vertex", "10,490",
                     "--vertex", "490,490",
                     "--vertex", "250,10",
                     "--from",   "0.50",
                     "--to",     "0.60",
                     "--step",   "0.01",
                     "--video",  Target(),
                     "--frames", scratch_.File("out/fr"),
                     "--output", scratch_.File("out/p.png")};
    if (GetParam().loop) {
      run.arguments.push_back("--loop");  // the ten frames there, then eight back
    }
    run.environment = {"PATH=" + bin_.Path() + ":/usr/bin:/bin",
                       "CHAOSPLANE_FFMPEG_TIMEOUT=" + std::string(signal != 0 ? "60" : "2")};
    run.signal = signal;
    const std::string reached = bin_.File("reached");
    run.ready = [reached] { return fs::exists(reached); };
    return run;
  }

  std::string Target() const { return scratch_.File("out/v.mp4"); }

  // Whether the stand-in's process group, its sleep included, ends within a
  // few seconds: a process sent SIGKILL needs a moment to exit, so a check
  // made at once can still see it running on a busy machine.
  bool GroupGone() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!GroupEnded()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Whether no process of the group is left but zombies (which their new
  // parent reaps soon).
  bool GroupEnded() const {
    const std::string group = ReadFile(bin_.File("group"));
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::error_code missing;
      if (!fs::exists(entry.path() / "stat", missing)) {
        continue;
      }
      const std::string stat = ReadFile((entry.path() / "stat").string());
      const auto end = stat.rfind(')');
      std::istringstream fields(end == std::string::npos ? "" : stat.substr(end + 1));
      std::string state;
      std::string parent;
      std::string processGroup;
      fields >> state >> parent >> processGroup;
      if (processGroup + "\n" == group && state != "Z") {
        return false;
      }
    }
    return true;
  }

  ScratchDirectory scratch_;
  ScratchDirectory bin_;
};

TEST_P(FfmpegStallTest, TheStallLimitStopsTheWholeGroup) {
  const ChildEnd end = RunChild(Run(0));
  ASSERT_FALSE(end.hung) << end.err;
  EXPECT_EQ(ShellStatus(end.status), 1) << end.err;
  EXPECT_NE(end.err.find("--video: " + GetParam().message), std::string::npos) << end.err;
  EXPECT_TRUE(GroupGone());
  EXPECT_TRUE(fs::is_empty(scratch_.File("out")));
}

// The stand-in sleeps 60 s and the stall limit is 60 s: a run that ends long
// before either was stopped by the signal. How soon it ends is timed by
// bench/cli/signal_stop.sh.
TEST_P(FfmpegStallTest, ASignalEndsTheRunLongBeforeTheStallLimit) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove(bin_.File("reached"));
    const ChildEnd end = RunChild(Run(signal));
    ASSERT_TRUE(end.signalSent) << end.err;
    ASSERT_FALSE(end.hung) << end.err;
    EXPECT_EQ(ShellStatus(end.status), 128 + signal) << end.err;
    EXPECT_LT(end.seconds, 10.0);
    EXPECT_TRUE(GroupGone());
    EXPECT_TRUE(fs::is_empty(scratch_.File("out")));
  }
}

INSTANTIATE_TEST_SUITE_P(Phases, FfmpegStallTest, ::testing::ValuesIn(kStalls),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace chaosplane::cli::testing
