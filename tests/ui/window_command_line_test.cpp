// SPDX-License-Identifier: MIT
// The window program's command line, answered on the terminal as the
// renderer answers its own: help and version alone, exit 2 beside other
// words, exit 1 when standard output cannot take the answer.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_streams.h"

extern char** environ;

namespace {

struct Answer {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the window program with the arguments, its standard output into
// stdoutPath (a scratch file when empty), without a display.
Answer RunWindowProgram(std::vector<std::string> arguments, const std::string& stdoutPath = {}) {
  const chaosplane::testing::ChildStreams streams(stdoutPath);
  ::setenv("XDG_RUNTIME_DIR", streams.Directory().c_str(), 1);  // else Qt warns of its absence
  arguments.insert(arguments.begin(), CHAOSPLANE_WINDOW_PROGRAM);
  std::vector<char*> argv = chaosplane::testing::ArgumentPointers(arguments);
  pid_t child = 0;
  Answer answer;
  if (posix_spawn(&child, argv[0], streams.Actions(), nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    answer.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  answer.out = stdoutPath.empty() ? streams.Out() : "";
  answer.err = streams.Err();
  return answer;
}

struct Case {
  std::vector<std::string> arguments;
  std::string stdoutPath;
  int exitCode;
  std::string out;  // the start of standard output
  std::string err;  // a part of standard error, or empty for none
};

class WindowCommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowCommandLineTest, AnswersOnTheTerminal) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const Answer answer = RunWindowProgram(GetParam().arguments, GetParam().stdoutPath);
  EXPECT_EQ(answer.exitCode, GetParam().exitCode) << answer.err;
  EXPECT_EQ(answer.out.substr(0, GetParam().out.size()), GetParam().out);
  if (GetParam().err.empty()) {
    EXPECT_EQ(answer.err, "");
  } else {
    EXPECT_NE(answer.err.find(GetParam().err), std::string::npos) << answer.err;
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(std::count(answer.err.begin(), answer.err.end(), '\n'), 1) << answer.err;
  }
}

const std::string kStray = "chaosplane: unknown option or stray argument: ";

INSTANTIATE_TEST_SUITE_P(
    Words, WindowCommandLineTest,
    ::testing::Values(Case{{"--help"}, "", 0, "Usage: chaosplane [FILE", ""},
                      Case{{"-h"}, "", 0, "Usage: chaosplane [FILE", ""},
                      Case{{"--version"}, "", 0, "chaosplane ", ""},
                      Case{{"--help", "extra"}, "", 2, "", kStray + "extra (see --help)"},
                      Case{{"extra", "-h"}, "", 2, "", kStray + "extra (see --help)"},
                      Case{{"--version", "--help"}, "", 2, "", kStray + "--help (see --help)"},
                      Case{{"a.png", "b.json"}, "", 2, "", kStray + "b.json (see --help)"},
                      Case{{"--help"},
                           "/dev/full",
                           1,
                           "",
                           "chaosplane: cannot write to standard output: No space left"},
                      Case{{"--version"},
                           "/dev/full",
                           1,
                           "",
                           "chaosplane: cannot write to standard output: No space left"}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

}  // namespace
