// SPDX-License-Identifier: MIT
// The progress bar: its text, and that it appears only on a terminal.
#include <gtest/gtest.h>

#include "cli/progress_bar.h"
#include "program_runner.h"

namespace chaosplane::cli::testing {
namespace {

// The bar has 40 cells and the percent is held between 0 and 100, so 25 fills 10 cells and 99
// fills 39. The run index counts from zero and appears only when there are several runs. An
// optional fourth argument adds the pass number.
TEST(ProgressLineTest, FillsInProportionAndNamesTheRunWhenThereAreSeveral) {
  EXPECT_EQ(ProgressLine(0, 1, 0), "[----------------------------------------]   0%");
  EXPECT_EQ(ProgressLine(0, 1, 25), "[##########------------------------------]  25%");
  EXPECT_EQ(ProgressLine(0, 1, 100), "[########################################] 100%");
  EXPECT_EQ(ProgressLine(1, 3, 99), "[#######################################-]  99%  run 2 of 3");
  EXPECT_EQ(ProgressLine(0, 1, 250), ProgressLine(0, 1, 100));
  EXPECT_EQ(ProgressLine(0, 1, -4), ProgressLine(0, 1, 0));
  EXPECT_EQ(ProgressLine(1, 3, 25, 7),
            "[##########------------------------------]  25%  run 2 of 3  pass 7");
}

// Two runs of ten passes each, 20 passes in all.
const std::vector<std::string> kShortSweep{"--from", "0.5",    "--to", "0.6",       "--step",
                                           "0.01",   "--runs", "2",    "--progress"};

// With standard error not a terminal, --progress prints nothing and the run is otherwise
// unchanged.
TEST(ProgressBarTest, StaysSilentWhenStandardErrorIsNoTerminal) {
  const ProgramResult result = RunProgram(kShortSweep);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("\"passes\":20"), std::string::npos) << result.out;
}

// Each redraw starts with a carriage return. Pass numbers keep counting across runs, reaching 20
// at the end of run 2.
TEST(ProgressBarTest, DrawsOnATerminalAndKeepsStandardOutputClean) {
  const ProgramResult result = RunProgramOnTerminal(kShortSweep);
  EXPECT_EQ(result.exitCode, 0);
  for (const std::string& line :
       {ProgressLine(0, 2, 50, 6), ProgressLine(1, 2, 90, 20), ProgressLine(1, 2, 100, 20)}) {
    EXPECT_NE(result.err.find('\r' + line), std::string::npos) << result.err;
  }
  // Standard output holds only the summary: 20 passes of 100000 iterations each.
  EXPECT_TRUE(result.out.starts_with("{\"iterations\":2000000,")) << result.out;
}

// The bar appears only when --progress is given.
TEST(ProgressBarTest, WithoutTheOptionNothingIsDrawnEvenOnATerminal) {
  const ProgramResult result = RunProgramOnTerminal({"--from", "0.5", "--to", "0.6"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace chaosplane::cli::testing
