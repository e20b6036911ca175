// SPDX-License-Identifier: MIT
// Why ffmpeg failed, named: no space, the file-size limit, no memory, a
// signal; its message quoted at most a few hundred bytes long; and a closed
// standard output blamed on the summary, not on ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;
namespace {

namespace fs = std::filesystem;

// One way for the encode to fail: what the ffmpeg script does in its trial and real encodes, the
// shell set-up, and the text expected on standard error.
struct Failure {
  std::string name;
  std::string trial;  // the stand-in's trial encode
  std::string real;   // and its real one
  std::string shellBefore;
  std::string message;
  bool inTmpfs = false;  // the video goes to a 1200 kB file system of its own
};

// Reads every frame from standard input and writes the video to descriptor 3, where the program
// collects ffmpeg's output.
const std::string kVideo = "cat >/dev/null; echo video >&3";

// The address-space case caps the program at 4000000 kB, which is 3906 MB after dividing by 1024.
// The no-space case writes 4 MB into the 1200 kB tmpfs. Closing standard output with exec >&-
// makes the summary the thing that fails.
const std::vector<Failure> kFailures = {
    {"NoSpaceLeft", "exit 0", "cat >/dev/null; head -c 4000000 /dev/zero >&3 || exit 1", "",
     "--video: no space left on the device for the video", true},
    {"FileSizeLimit", "exit 0", "cat >/dev/null; head -c 100000 /dev/zero >&3 || exit 1",
     "ulimit -f 1", "--video: the video reached the file-size limit of "},
    {"OutOfMemory",
     "echo 'Error initializing output stream 0:0 -- Cannot allocate memory' >&2; exit 1", kVideo,
     "", "--video: ffmpeg ran out of memory (ffmpeg: Error initializing output stream 0:0"},
    {"AddressSpaceLimit",
     "echo 'Error while opening encoder for output stream #0:0 - maybe incorrect parameters' "
     ">&2; exit 1",
     kVideo, "ulimit -v 4000000",
     "--video: ffmpeg failed under the address-space limit of 3906 MB (ulimit -v), most likely "
     "for want of memory (ffmpeg: Error while opening encoder"},
    {"KilledBySignal", "exit 0", "cat >/dev/null; kill -SEGV $$", "",
     "--video: ffmpeg was killed by signal 11 (Segmentation fault)"},
    {"NoMessage", "exit 0", "cat >/dev/null; exit 3", "",
     "--video: ffmpeg failed: no message, exit status 3"},
    {"RefusedSettings", "echo 'Unknown encoder' >&2; exit 1", kVideo, "",
     "--video: ffmpeg refuses the settings: Unknown encoder"},
    {"ClosedStandardOutput", "exit 0", kVideo, "exec >&-",
     "cannot write the summary to standard output"}};

class FfmpegMessageTest : public ::testing::TestWithParam<Failure> {};

TEST_P(FfmpegMessageTest, NamesTheRealCause) {
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the address-space limit would stop the program before ffmpeg runs, so
  // that case is skipped.
  if (GetParam().shellBefore.starts_with("ulimit -v")) {
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space";
  }
#endif
  const ScratchDirectory bin;
  const ScratchDirectory scratch;
  // Spaces around $* and around pipe:0 make the pattern match pipe:0 only as a whole argument,
  // which picks the real encode; any other call runs the trial commands.
  WriteScript(bin.File("ffmpeg"), "case \" $* \" in *\" pipe:0 \"*) " + GetParam().real + ";; *) " +
                                      GetParam().trial + ";; esac\nexit 0");
  // The video goes into "small", which is also where the tmpfs is mounted.
  fs::create_directory(scratch.File("small"));
  ChildRun run;
  run.arguments = {"--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10",
                   "--from",   "0.50",   "--to",     "0.60",    "--video",  "small/v.mp4"};
  run.directory = scratch.Path();
  // The script's directory comes first on PATH, so it is found before any installed ffmpeg.
  run.environment = {"PATH=" + bin.Path() + ":/usr/bin:/bin"};
  run.shellBefore = GetParam().shellBefore;
  if (GetParam().inTmpfs) {
    // unshare -rm gives the child its own user and mount namespaces, so the mount needs no root.
    // The mount replaces this case's shell set-up, and exit 77 marks a mount that failed.
    run.launcher = {"unshare", "-rm"};
    run.shellBefore = "mount -t tmpfs -o size=1200k tmpfs small || exit 77";
  }
  const ChildEnd end = RunChild(run);
  // A status of 77, or an error from unshare itself, means this machine cannot give a private
  // tmpfs, so the test is skipped instead of failing.
  if (GetParam().inTmpfs && (ShellStatus(end.status) == 77 || end.err.find("unshare") == 0)) {
    GTEST_SKIP() << "no private tmpfs here: " << end.err;
  }
  // The run must fail with status 1 and exactly one line that names the cause.
  EXPECT_EQ(ShellStatus(end.status), 1) << end.err;
  EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  EXPECT_NE(end.err.find(GetParam().message), std::string::npos) << end.err;
  // An empty "small" means that neither a partial video nor a temporary file stays behind.
  EXPECT_TRUE(fs::is_empty(scratch.File("small")));
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Causes, FfmpegMessageTest, ::testing::ValuesIn(kFailures),
                         [](const auto& param) { return param.param.name; });

// A 50 MB line from ffmpeg is quoted by its last few hundred bytes.
TEST(FfmpegMessageTest, LongMessageIsQuotedShort) {
  const ScratchDirectory bin;
  const ScratchDirectory scratch;
  WriteScript(bin.File("ffmpeg"),
              "case \" $* \" in *\" pipe:0 \"*) cat >/dev/null; head -c 50000000 /dev/zero | "
              "tr '\\0' x >&2; echo ' the end' >&2; exit 1;; esac\nexit 0");
  ChildRun run;
  // Two vertices and a .gif target; the script writes 50 MB of x to standard error in the real
  // encode only.
  run.arguments = {"--vertex", "10,490", "--vertex", "490,490", "--video", scratch.File("v.gif")};
  run.environment = {"PATH=" + bin.Path() + ":/usr/bin:/bin"};
  const ChildEnd end = RunChild(run);
  EXPECT_EQ(ShellStatus(end.status), 1) << end.err.substr(0, 500);
  // Although ffmpeg wrote 50 MB, the program's whole standard error stays under 500 bytes.
  EXPECT_LT(end.err.size(), 500U);
  // The quote is the message's tail, marked with "..." where the earlier part was dropped.
  EXPECT_NE(end.err.find("--video: ffmpeg failed: ...xxx"), std::string::npos) << end.err;
  EXPECT_NE(end.err.find("x the end\n"), std::string::npos) << end.err;
}

}  // namespace
}  // namespace chaosplane::cli::testing
