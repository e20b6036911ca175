// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace chaosplane::cli::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs chaosplane-render with the arguments in the given working directory
// and collects its exit status and both output streams.
ProgramResult RunProgram(const std::vector<std::string>& arguments,
                         const std::string& directory = ".");

// Runs the program with its standard error on a new pseudo-terminal and
// returns everything the terminal received.
ProgramResult RunProgramOnTerminal(const std::vector<std::string>& arguments);

}  // namespace chaosplane::cli::testing
