// SPDX-License-Identifier: MIT
#include "program_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "child_streams.h"
#include "scratch_directory.h"

// Passed to posix_spawn so the child inherits the test's environment, including any PATH change
// made while a test runs.
extern char** environ;

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

// Starts the program with the file actions given and waits for it.
int SpawnAndWait(const std::vector<std::string>& arguments,
                 const posix_spawn_file_actions_t* actions, const std::string& directory) {
  // CHAOSPLANE_RENDER_PROGRAM is a macro giving the program's path, which becomes argv[0].
  std::vector<std::string> words{CHAOSPLANE_RENDER_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ArgumentPointers(words);
  const std::string program = words.front();
  // The child changes into the directory before the program starts.
  std::vector<std::string> shellWords{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", directory};
  shellWords.insert(shellWords.end(), words.begin(), words.end());
  std::vector<char*> shellArgv = ArgumentPointers(shellWords);
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", actions, nullptr, shellArgv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  int status = 0;
  // Retries only when a signal interrupts the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& directory) {
  // The streams object stays alive until both outputs are read, after the child has exited.
  const ChildStreams streams;
  const int exitCode = SpawnAndWait(arguments, streams.Actions(), directory);
  return {exitCode, streams.Out(), streams.Err()};
}

// Standard output goes to a file and standard error to the terminal side, so the program sees a
// terminal only on standard error.
ProgramResult RunProgramOnTerminal(const std::vector<std::string>& arguments) {
  int controller = -1;
  int terminal = -1;
  if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  const ScratchDirectory streams;
  const std::string outPath = streams.Path() + "/out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, terminal, 2);
  // The child drops its copy of the controller side, so only the parent holds that end.
  posix_spawn_file_actions_addclose(&actions, controller);
  // Runs in the test's own working directory.
  const int exitCode = SpawnAndWait(arguments, &actions, ".");
  posix_spawn_file_actions_destroy(&actions);
  close(terminal);
  // The terminal holds what the program wrote; it reports an error once drained.
  std::string received;
  char buffer[4096];
  ssize_t count = 0;
  // The loop ends on end of file or on an error, whichever the terminal gives once drained.
  while ((count = read(controller, buffer, sizeof buffer)) > 0) {
    received.append(buffer, static_cast<std::size_t>(count));
  }
  close(controller);
  return {exitCode, ReadFile(outPath), received};
}

}  // namespace chaosplane::cli::testing
