// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace chaosplane::cli::testing {

// A run of chaosplane-render as a child process, with what the test does to it.
struct ChildRun {
  std::vector<std::string> arguments;
  std::string directory = ".";
  std::vector<std::string> launcher;     // a program the shell runs under (unshare -rm)
  std::vector<std::string> environment;  // NAME=VALUE, added to the test's own
  std::string shellBefore;               // shell commands before the program starts
  std::function<bool()> ready;           // the signal goes once this is true
  int signal = 0;
};

struct ChildEnd {
  int status = 0;  // as waitpid gives it
  bool signalSent = false;
  bool hung = false;   // still running after 30 s, then killed
  double seconds = 0;  // from the signal (or the start, without one) to the end
  std::string out;
  std::string err;
};

ChildEnd RunChild(const ChildRun& run);

// The status as a shell reports it: the exit code, or 128 + the signal.
int ShellStatus(int status);

// An executable shell script at path.
void WriteScript(const std::string& path, const std::string& body);

}  // namespace chaosplane::cli::testing
