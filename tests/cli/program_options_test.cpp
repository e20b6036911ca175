// SPDX-License-Identifier: MIT
// The real program's answers to good and bad command lines: exit status,
// standard output, standard error and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "chaosplane_version.h"
#include "program_runner.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

// One command line with the exit status, standard output and error text the program must give for
// it.
struct ProgramCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string out;    // exactly
  std::string error;  // a part of standard error; empty means standard error stays empty
};

// Names a failing case by its arguments.
void PrintTo(const ProgramCase& programCase, std::ostream* out) {
  for (const auto& argument : programCase.arguments) {
    *out << argument << ' ';
  }
}

class ProgramOptionTest : public ::testing::TestWithParam<ProgramCase> {};

// Standard output is compared exactly, and standard error only by substring.
TEST_P(ProgramOptionTest, ExitsAndReportsAsExpected) {
  const ProgramResult result = RunProgram(GetParam().arguments);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_EQ(result.out, GetParam().out);
  if (GetParam().error.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(GetParam().error), std::string::npos) << result.err;
  }
}

// The default command line runs one pass, and the reported travel_multiplier is the value after
// that pass's step.
INSTANTIATE_TEST_SUITE_P(
    Good, ProgramOptionTest,
    ::testing::Values(
        ProgramCase{{},
                    0,
                    "{\"iterations\":100000,\"max_hits\":89994,\"passes\":1,\"vertices\":0,"
                    "\"travel_multiplier\":0.501}\n",
                    ""},
        // Ten passes at 0.50 .. 0.59; the sum after the tenth step lies just above 0.6.
        ProgramCase{{"--from", "0.5", "--to", "0.6", "--step", "0.01", "--vertex", "250,250"},
                    0,
                    "{\"iterations\":1000000,\"max_hits\":990001,\"passes\":10,\"vertices\":1,"
                    "\"travel_multiplier\":0.6000000000000001}\n",
                    ""},
        // From above To: no pass runs, the counters stay at their start values.
        ProgramCase{{"--from", "0.6", "--to", "0.5"},
                    0,
                    "{\"iterations\":0,\"max_hits\":1,\"passes\":0,\"vertices\":0,"
                    "\"travel_multiplier\":0.6}\n",
                    ""},
        ProgramCase{{"--version"}, 0, "chaosplane-render " CHAOSPLANE_VERSION "\n", ""}));

// Each bad line exits with 2 and prints nothing on standard output. The error names the option and
// what it accepts.
INSTANTIATE_TEST_SUITE_P(
    Bad, ProgramOptionTest,
    ::testing::Values(
        ProgramCase{{"--vertex", "1,2,3"}, 2, "", "--vertex: accepts X,Y with two numbers"},
        ProgramCase{{"--from", "3"}, 2, "", "--from: accepts a number from 0.01 to 2.00"},
        ProgramCase{{"--step", "0"}, 2, "", "--step: accepts a number from 0.001 to 0.500"},
        ProgramCase{{"--runs", "-1"}, 2, "", "--runs: accepts a whole number from 1"},
        ProgramCase{{"--scheme", "Rainbow"}, 2, "", "--scheme: accepts one of \"Blue to Red\""},
        ProgramCase{{"--color-multiplier", "x"}, 2, "", "--color-multiplier: accepts"},
        ProgramCase{{"--output", "a.jpeg"}, 2, "", "--output: accepts a file name ending in .png"},
        ProgramCase{{"--grid", "a.json"}, 2, "", "--grid: accepts a file name ending in .npy"},
        ProgramCase{{"--bogus"}, 2, "", "unknown option or stray argument: --bogus"}));

// Help goes to standard output with exit 0.
TEST(ProgramOptionTest, HelpListsTheOptions) {
  const ProgramResult result = RunProgram({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("Usage: chaosplane-render [OPTIONS]"), std::string::npos);
  EXPECT_NE(result.out.find("--color-multiplier K"), std::string::npos);
  EXPECT_EQ(result.err, "");
}

// A bad option anywhere on the line stops everything: no file appears, even
// for outputs named before it.
TEST(ProgramOptionTest, BadOptionWritesNothing) {
  // A line of 101 --vertex options, which the program must refuse.
  const ScratchDirectory directory;
  std::vector<std::string> tooMany{"--output", "p.png", "--grid", "g.npy"};
  for (int i = 0; i < 101; ++i) {
    tooMany.push_back("--vertex");
    tooMany.push_back("5,5");
  }
  // In every line the bad part comes after valid --output and --grid options, so nothing may be
  // written before the whole line is checked.
  const std::vector<std::vector<std::string>> lines{
      {"--output", "p.png", "--grid", "g.npy", "--scheme", "nope"},
      {"--output", "p.png", "--grid", "g.csv", "--vertex", "1.0,y"},
      {"--output", "p.png", "--grid", "g.csv", "--polygon", "3", "--forbid", "0,1,2"},
      {"--output", "p.png", "--grid", "g.csv", "--view", "0,0,600"},
      {"--output", "p.png", "--grid", "g.txt"},
      tooMany};
  for (const auto& line : lines) {
    const ProgramResult result = RunProgram(line, directory.Path());
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.out, "");
    // Exactly one newline means one message per refused line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // The directory is shared across the lines, so a file left by any earlier line would also fail
    // here.
    EXPECT_TRUE(directory.Entries().empty());
  }
}

}  // namespace
}  // namespace chaosplane::cli::testing
