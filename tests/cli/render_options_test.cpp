// SPDX-License-Identifier: MIT
#include "cli/render_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "chaosplane_version.h"
#include "parse_arguments.h"

namespace chaosplane::cli {
namespace {

// Parses a command line the test expects to be accepted. A wrong exit code or any error text is
// recorded as a failure without stopping the test. If no options came back, a default
// RenderOptions is returned, so the caller's field checks still run and fail on their own instead
// of dereferencing an empty optional.
RenderOptions ParseGood(const std::vector<std::string>& arguments) {
  const ParseOutcome outcome = Parse(arguments);
  EXPECT_EQ(outcome.exitCode, ExitSuccess);
  EXPECT_EQ(outcome.error, "");
  return outcome.options.value_or(RenderOptions{});
}

// An empty command line still yields options, and they must match the window's start values.
// Threads 0 is the start value meaning every processor, even though --threads itself refuses 0
// (see the bad cases below).
TEST(RenderOptionsTest, DefaultsAreTheWindowsStartValues) {
  const ParseOutcome outcome = Parse({});
  ASSERT_TRUE(outcome.options);
  const RenderOptions& options = *outcome.options;
  EXPECT_TRUE(options.vertices.empty());
  EXPECT_EQ(options.travelFrom, 0.5);
  EXPECT_EQ(options.travelTo, 0.5);
  EXPECT_EQ(options.travelStep, 0.001);
  EXPECT_EQ(options.runs, 1);
  EXPECT_EQ(options.scheme, "Blue to Red");
  EXPECT_EQ(options.colorMultiplier, 1);
  EXPECT_FALSE(options.output);
  EXPECT_FALSE(options.grid);
  EXPECT_FALSE(options.progress);
  EXPECT_EQ(options.threads, 0);  // every processor
}

// Both ends of the accepted range are taken. The values just outside it, 0 and 257, are refused in
// the parameterized cases below.
TEST(RenderOptionsTest, ThreadsTakeBothEnds) {
  EXPECT_EQ(ParseGood({"--threads", "1"}).threads, 1);
  EXPECT_EQ(ParseGood({"--threads", "256"}).threads, 256);
}

// One command line sets every basic option, mixing the "--name value" and "--name=value" forms.
// Repeated --vertex options keep the order they were given in.
TEST(RenderOptionsTest, ConvertsEveryOption) {
  const RenderOptions options = ParseGood({"--vertex",
                                           "10,490",
                                           "--vertex=-5,3",
                                           "--vertex",
                                           "2147483647,-2147483648",
                                           "--from",
                                           "0.01",
                                           "--to",
                                           "2.00",
                                           "--step",
                                           "0.5",
                                           "--runs",
                                           "3",
                                           "--scheme",
                                           "Log White to Black",
                                           "--color-multiplier",
                                           "1000",
                                           "--output",
                                           "a/b.PNG",
                                           "--grid",
                                           "c.csv",
                                           "--progress"});
  // The third vertex holds the extremes of a 32-bit signed int. The minimum is written as
  // -2147483647 - 1 because 2147483648 does not fit in int, so the literal -2147483648 would
  // negate a wider type.
  const std::vector<VertexPoint> vertices{{10, 490}, {-5, 3}, {2147483647, -2147483647 - 1}};
  EXPECT_EQ(options.vertices, vertices);
  EXPECT_EQ(options.travelFrom, 0.01);
  EXPECT_EQ(options.travelTo, 2.0);
  EXPECT_EQ(options.travelStep, 0.5);
  EXPECT_EQ(options.runs, 3);
  EXPECT_EQ(options.scheme, "Log White to Black");
  EXPECT_EQ(options.colorMultiplier, 1000);
  // The output name's upper-case .PNG ending is accepted and kept exactly as written.
  EXPECT_EQ(options.output, "a/b.PNG");
  EXPECT_EQ(options.grid, "c.csv");
  // The grid format is chosen from the file name's ending, here .csv.
  EXPECT_EQ(GridFormatOf(*options.grid), GridFormat::Csv);
  EXPECT_TRUE(options.progress);
}

TEST(RenderOptionsTest, ConvertsTheSizeFrameAndVideoOptions) {
  const RenderOptions defaults = ParseGood({});
  // With no --size the side is 500 and sizeGiven is false. The flag is what separates "no --size"
  // from an explicit 500.
  EXPECT_EQ(defaults.size, 500);
  EXPECT_FALSE(defaults.sizeGiven);
  EXPECT_FALSE(defaults.frames);
  EXPECT_FALSE(defaults.framesOfTotals);
  EXPECT_EQ(defaults.frameEvery, 1);
  EXPECT_FALSE(defaults.overwrite);
  EXPECT_FALSE(defaults.video);
  EXPECT_EQ(defaults.fps, 30.0);
  EXPECT_FALSE(defaults.recipe);
  EXPECT_FALSE(defaults.replay);

  // Here 8192 and 100000 are the upper ends of --size and --frame-every. "--frame-mode total" is
  // what sets framesOfTotals.
  const RenderOptions options = ParseGood(
      {"--size", "8192", "--frames", "out", "--frame-mode", "total", "--frame-every", "100000",
       "--overwrite", "--video", "sweep.WebM", "--fps", "12.5", "--recipe", "r.json"});
  EXPECT_EQ(options.size, 8192);
  EXPECT_TRUE(options.sizeGiven);
  EXPECT_EQ(options.frames, "out");
  EXPECT_TRUE(options.framesOfTotals);
  EXPECT_EQ(options.frameEvery, 100000);
  EXPECT_TRUE(options.overwrite);
  EXPECT_EQ(options.video, "sweep.WebM");
  EXPECT_EQ(options.fps, 12.5);
  EXPECT_EQ(options.recipe, "r.json");

  // The start value given on the command line counts as given.
  const RenderOptions startSize =
      ParseGood({"--size", "500", "--frames", "out", "--frame-mode", "pass"});
  // sizeGiven follows whether --size appeared, not whether its value differs from 500.
  // "--frame-mode pass" leaves framesOfTotals false.
  EXPECT_TRUE(startSize.sizeGiven);
  EXPECT_FALSE(startSize.framesOfTotals);
  EXPECT_EQ(ParseGood({"--replay", "picture.png"}).replay, "picture.png");
}

// Every lower bound at once: from and to both 0.01, step 0.001, runs and multiplier 1. It also
// gives exactly 100 vertices, while the next test shows 101 is refused. Vertex i is placed at (i,
// -i), so the last one is (99, -99).
TEST(RenderOptionsTest, AcceptsTheLowerBoundsAndAHundredVertices) {
  std::vector<std::string> arguments{
      "--from", "0.01",   "--to", "0.01", "--step", "0.001", "--runs", "1", "--color-multiplier",
      "1",      "--grid", "g.npy"};
  for (int i = 0; i < 100; ++i) {
    arguments.push_back("--vertex");
    arguments.push_back(std::to_string(i) + "," + std::to_string(-i));
  }
  const RenderOptions options = ParseGood(arguments);
  ASSERT_EQ(options.vertices.size(), 100U);
  EXPECT_EQ(options.vertices[99], (VertexPoint{99, -99}));
  // A .npy ending picks the Npy grid format.
  EXPECT_EQ(GridFormatOf(*options.grid), GridFormat::Npy);
}

// --help and --version print to out, return no options and exit with success, so no render runs.
// The help text must mention each listed option.
TEST(RenderOptionsTest, HelpAndVersionPrintAndExitWithoutRunning) {
  const ParseOutcome help = Parse({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, ExitSuccess);
  for (const char* option :
       {"--vertex", "--from", "--to", "--step", "--runs", "--scheme", "--color-multiplier",
        "--output", "--grid", "--progress", "--version", "--threads"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // Each option's line has its name column, then the description after a gap
  // (the manual page is made from these lines).
  std::istringstream lines(help.out);
  // Each option line starts with two spaces and a dash. It must contain a run of three spaces past
  // the indent, the gap between the name column and the description. No option line may mention
  // exclusions.
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("  -")) {
      EXPECT_NE(line.find("   ", 2), std::string::npos) << line;
      EXPECT_EQ(line.find("Excludes"), std::string::npos) << line;
    }
  }
  const ParseOutcome version = Parse({"--version"});
  EXPECT_FALSE(version.options);
  EXPECT_EQ(version.exitCode, ExitSuccess);
  // The version line is exactly the program name, a space, the build's version macro and a
  // newline.
  EXPECT_EQ(version.out, std::string("chaosplane-render ") + CHAOSPLANE_VERSION + "\n");
}

// One refused command line and a piece of text that its single error line must contain.
struct BadCase {
  std::vector<std::string> arguments;
  std::string message;  // a part of the one error line
};

// Prints a case as its space-separated arguments, so a failing parameter shows up as a readable
// command line.
void PrintTo(const BadCase& badCase, std::ostream* out) {
  for (const auto& argument : badCase.arguments) {
    *out << argument << ' ';
  }
}

class BadOptionTest : public ::testing::TestWithParam<BadCase> {};

// Every refused command line must give no options, ExitBadOption and nothing on out. The error
// must be exactly one newline-terminated line that starts with the program name and contains the
// case's message.
TEST_P(BadOptionTest, RefusesWithOneLineNamingTheOption) {
  const ParseOutcome outcome = Parse(GetParam().arguments);
  EXPECT_FALSE(outcome.options);
  EXPECT_EQ(outcome.exitCode, ExitBadOption);
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(outcome.error.starts_with("chaosplane-render: ")) << outcome.error;
  EXPECT_EQ(std::count(outcome.error.begin(), outcome.error.end(), '\n'), 1) << outcome.error;
  EXPECT_TRUE(outcome.error.ends_with("\n"));
  EXPECT_NE(outcome.error.find(GetParam().message), std::string::npos) << outcome.error;
}

// The shared start of every vertex error. Its range is that of a 32-bit signed int.
const std::string kVertexAccepts =
    "--vertex: accepts X,Y with two numbers from -2147483648 to 2147483647";
// The shared range text of --from and --to, which have the same bounds.
const std::string kTravelAccepts = "accepts a number from 0.01 to 2.00";

// "1,1,...,1" with count ones.
std::string Ones(int count) {
  // Builds a list of ones, for example Ones(3) gives "1,1,1". Ones(101) gives the over-long
  // --weights list used below. A count of 0 or 1 still returns "1".
  std::string list = "1";
  for (int i = 1; i < count; ++i) {
    list += ",1";
  }
  return list;
}

// Each case's message names the option and often quotes the refused value. The cases cover range
// ends, malformed numbers, repeats of single-value options and options that need a companion. They
// also cover combinations that --layout or --quality exclude, and file names with the wrong
// ending. Control bytes, quotes, backslashes and ill-formed byte sequences in quoted values become
// escapes, while well-formed multi-byte sequences pass through unchanged. An empty value after '='
// is refused rather than taking the next argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionTest,
    ::testing::Values(
        BadCase{{"--vertex", "1,2,3"}, kVertexAccepts + ", got '1,2,3'"},
        BadCase{{"--vertex", "1.5,x"}, kVertexAccepts},
        BadCase{{"--vertex", "2147483647.5,0"}, kVertexAccepts},
        // The choice rule, the weights, the layouts, the view and the quality.
        BadCase{{"--forbid", ""}, "--forbid: accepts a comma-separated list"},
        BadCase{{"--forbid", "101"}, "--forbid: accepts"},
        BadCase{{"--forbid", "-101"}, "--forbid: accepts"},
        BadCase{{"--forbid", "1,,2"}, "--forbid: accepts"},
        BadCase{{"--forbid", "0.5"}, "--forbid: accepts"},
        BadCase{{"--after-repeat"}, "--after-repeat: means something only beside --forbid"},
        BadCase{{"--polygon", "4", "--forbid", "0,1,2,-1"}, "forbid every one of the 4 vertices"},
        BadCase{{"--vertex", "1,1", "--forbid", "5"}, "forbid every one of the 1 vertices"},
        BadCase{{"--weights", "0"}, "--weights: accepts"},
        BadCase{{"--weights", "1,1001"}, "--weights: accepts"},
        BadCase{{"--weights", ""}, "--weights: accepts"},
        BadCase{{"--weights", Ones(101)}, "--weights: accepts"},
        BadCase{{"--polygon", "2"}, "--polygon: accepts"},
        BadCase{{"--polygon", "101"}, "--polygon: accepts"},
        BadCase{{"--polygon", "5.5"}, "--polygon: accepts"},
        BadCase{{"--polygon", "5,0"}, "--polygon: accepts"},
        BadCase{{"--polygon", "5,240,361"}, "--polygon: accepts"},
        BadCase{{"--polygon", "5,240,0,1"}, "--polygon: accepts"},
        BadCase{{"--polygon", "51", "--midpoints"}, "at most 100 vertices, the layout's included"},
        BadCase{{"--midpoints"}, "--midpoints: means something only beside --polygon"},
        BadCase{{"--centre"}, "--centre: means something only beside --polygon"},
        BadCase{{"--layout", "koch"}, "--layout: accepts one of sierpinski-triangle"},
        BadCase{{"--layout", "vicsek", "--from", "0.5"}, "excludes"},
        BadCase{{"--layout", "vicsek", "--polygon", "3"}, "excludes"},
        BadCase{{"--view", "0,0,0"}, "--view: accepts X,Y,SIDE"},
        BadCase{{"--view", "0,0,-5"}, "--view: accepts"},
        BadCase{{"--view", "-1,0,10"}, "--view: accepts"},
        BadCase{{"--view", "400,0,100.5"}, "--view: accepts"},
        BadCase{{"--view", "0,0"}, "--view: accepts"},
        BadCase{{"--view", "nan,0,1"}, "--view: accepts"},
        BadCase{{"--quality", "0"}, "--quality: accepts a number above 0"},
        BadCase{{"--quality", "-1"}, "--quality: accepts"},
        BadCase{{"--quality", "1", "--runs", "2"}, "excludes"},
        BadCase{{"--quality", "100000", "--size", "8192"}, "--quality: asks for"},
        BadCase{{"--from", "0.6", "--to", "0.5", "--quality", "1"}, "makes no pass"},
        BadCase{{"--vertex", "1,2147483648"}, kVertexAccepts},
        BadCase{{"--vertex", "1, 2"}, kVertexAccepts}, BadCase{{"--vertex"}, "--vertex"},
        BadCase{{"--vertex", "1,2", "3,4"}, "stray argument: 3,4"},
        BadCase{{"--from", "0.009"}, "--from: " + kTravelAccepts + ", got '0.009'"},
        BadCase{{"--from", "2.001"}, "--from: " + kTravelAccepts},
        BadCase{{"--from", "abc"}, "--from: " + kTravelAccepts},
        BadCase{{"--from", "nan"}, "--from: " + kTravelAccepts},
        BadCase{{"--from", "0.5x"}, "--from: " + kTravelAccepts}, BadCase{{"--from"}, "--from"},
        BadCase{{"--from", "0.5", "--from", "0.6"}, "--from"},
        // Every value is checked before the count, the first bad one named.
        BadCase{{"--from", "3", "--from", "0.6"}, "--from: " + kTravelAccepts + ", got '3'"},
        BadCase{{"--from", "0.6", "--from", "0.7x"}, "--from: " + kTravelAccepts + ", got '0.7x'"},
        BadCase{{"--vertex", "1,1", "--vertex", "x"}, kVertexAccepts + ", got 'x'"},
        BadCase{{"--to", "0"}, "--to: " + kTravelAccepts},
        BadCase{{"--to", "-1"}, "--to: " + kTravelAccepts},
        BadCase{{"--step", "0.0009"}, "--step: accepts a number from 0.001 to 0.500"},
        BadCase{{"--step", "0.5001"}, "--step: accepts a number from 0.001 to 0.500"},
        BadCase{{"--runs", "0"}, "--runs: accepts a whole number from 1 to 100000"},
        BadCase{{"--runs", "2.5"}, "--runs: accepts a whole number from 1 to 100000"},
        BadCase{{"--runs", "100001"}, "--runs: accepts a whole number from 1 to 100000"},
        BadCase{{"--runs", "2147483648"}, "--runs: accepts a whole number"},
        BadCase{{"--color-multiplier", "0"},
                "--color-multiplier: accepts a whole number from 1 to 1000"},
        BadCase{{"--color-multiplier", "1001"}, "--color-multiplier: accepts a whole number"},
        BadCase{{"--scheme", "blue to red"},
                "--scheme: accepts one of \"Blue to Red\", \"Red to Blue\", \"Black to White\", "
                "\"White to Black\", \"Faux Shadows\", \"Log Blue to Red\", \"Log Red to Blue\", "
                "\"Log Black to White\", \"Log White to Black\", \"Gray Neighbor Shadows\", "
                "\"Color Neighbor Shadows\", got 'blue to red'"},
        BadCase{{"--scheme", "Gray Nabor Shadows"}, "--scheme: accepts one of"},
        BadCase{{"--output", "picture.jpg"}, "--output: accepts a file name ending in .png"},
        BadCase{{"--output", "picture.png/"}, "--output: accepts a file name ending in .png"},
        BadCase{{"--output", ""}, "--output: accepts a file name ending in .png"},
        BadCase{{"--grid", "counts.txt"}, "--grid: accepts a file name ending in .npy or .csv"},
        BadCase{{"--grid", "counts.npz"}, "--grid: accepts a file name ending in .npy or .csv"},
        BadCase{{"--frm", "0.5"}, "unknown option or stray argument: --frm 0.5"},
        BadCase{{"--frame-mode", "passes"}, "--frame-mode: accepts pass or total, got 'passes'"},
        BadCase{{"--frame-every", "0"}, "--frame-every: accepts a whole number from 1 to 100000"},
        BadCase{{"--threads", "0"}, "--threads: accepts a whole number from 1 to 256, got '0'"},
        BadCase{{"--threads", "257"}, "--threads: accepts a whole number from 1 to 256"},
        BadCase{{"--threads", "1.5"}, "--threads: accepts a whole number from 1 to 256"},
        BadCase{{"--size", "499"}, "--size: accepts a whole number from 500 to 8192, got '499'"},
        BadCase{{"--size", "8193"}, "--size: accepts a whole number from 500 to 8192"},
        BadCase{{"--size", "600", "--size", "700"}, "--size"},
        BadCase{{"--video", "sweep.avi"},
                "--video: accepts a file name ending in .mp4, .webm or .gif"},
        BadCase{{"--fps", "0.5"}, "--fps: accepts a number from 1 to 120"},
        BadCase{{"--fps", "fast"}, "--fps: accepts a number from 1 to 120"},
        BadCase{{"--frames", ""}, "--frames: accepts a directory name"},
        // Options that mean something only beside another one are refused alone.
        BadCase{{"--fps", "24"}, "--fps: means something only beside --video (see --help)"},
        BadCase{{"--fps", "24", "--frames", "fr"}, "--fps: means something only beside --video"},
        BadCase{{"--loop", "--frames", "fr"}, "--loop: means something only beside --video"},
        BadCase{{"--frame-mode", "total"},
                "--frame-mode: means something only beside --frames or --video"},
        BadCase{{"--frame-every", "5"},
                "--frame-every: means something only beside --frames or --video"},
        BadCase{{"--overwrite"}, "--overwrite: means something only beside --frames"},
        BadCase{{"--overwrite", "--video", "v.gif"},
                "--overwrite: means something only beside --frames"},
        // Raw values are quoted printably: one line, no control sequence.
        BadCase{{"--vertex", "1\n2"}, kVertexAccepts + ", got '1\\n2'"},
        BadCase{{"--scheme", "\x1b[2J\tit's\\"}, "got '\\x1b[2J\\tit\\'s\\\\'"},
        BadCase{{"--scheme",
                 "\xc2\x9b"
                 "2J\x7f"},
                "got '\\xc2\\x9b2J\\x7f'"},
        BadCase{{"--scheme", "Gr\xc3\xbcn\xff\xc3"}, "got 'Gr\xc3\xbcn\\xff\\xc3'"},
        BadCase{{"--scheme", "\xed\xa0\x80\xe0\x80\xaf"}, "got '\\xed\\xa0\\x80\\xe0\\x80\\xaf'"},
        BadCase{{"--frm\r", "0.5\n"}, "unknown option or stray argument: --frm\\r 0.5\\n"},
        BadCase{{"--progress=\x1b"}, "\\x1b"},
        // An empty value after '=' would take the next argument instead.
        BadCase{{"--from=", "0.3"}, "--from: needs a value after '='"},
        BadCase{{"--vertex=1,2", "--output=", "a.png"}, "--output: needs a value after '='"},
        BadCase{{"picture.png"}, "stray argument: picture.png"}));

// 101 vertices, one more than the 100 accepted earlier, are refused. The whole error line is
// compared, with the count it got at the end.
TEST(RenderOptionsTest, MoreThanAHundredVerticesAreRefused) {
  std::vector<std::string> arguments;
  for (int i = 0; i < 101; ++i) {
    arguments.push_back("--vertex");
    arguments.push_back("1,1");
  }
  const ParseOutcome outcome = Parse(arguments);
  EXPECT_FALSE(outcome.options);
  EXPECT_EQ(outcome.exitCode, ExitBadOption);
  EXPECT_EQ(outcome.error, "chaosplane-render: --vertex: accepts at most 100 vertices, got 101\n");
}

// Too many vertices: the message names the options that placed them.
TEST(RenderOptionsTest, TooManyVerticesNameTheOptionsThatMadeThem) {
  // The count includes the vertices a layout places. The counts match 51 corners plus 51 midpoints
  // making 102, 50 + 50 + 1 centre making 101, and 100 corners plus one --vertex making 101. The
  // options that placed vertices are listed, joined by "and", or by commas with a final "and" for
  // three.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--polygon", "51", "--midpoints"},
       "--polygon and --midpoints: accept at most 100 vertices, the layout's included, got 102"},
      {{"--polygon", "50", "--midpoints", "--centre"},
       "--polygon, --midpoints and --centre: accept at most 100 vertices, the layout's "
       "included, got 101"},
      {{"--polygon", "100", "--vertex", "1,1"},
       "--polygon and --vertex: accept at most 100 vertices, the layout's included, got 101"}};
  // Each case must be refused with ExitBadOption and the exact line.
  for (const auto& [arguments, message] : cases) {
    const ParseOutcome outcome = Parse(arguments);
    EXPECT_FALSE(outcome.options);
    EXPECT_EQ(outcome.exitCode, ExitBadOption);
    EXPECT_EQ(outcome.error, "chaosplane-render: " + message + "\n");
  }
}

}  // namespace
}  // namespace chaosplane::cli
