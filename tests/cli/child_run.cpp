// SPDX-License-Identifier: MIT
#include "child_run.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "child_streams.h"
#include "scratch_directory.h"

// The process's environment, copied so the child starts with everything the test has and
// run.environment appended after it.
extern char** environ;

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;
namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time as a double in seconds, on the monotonic clock so that changes to the wall clock do
// not shift it.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

// Polls the child every 5 ms instead of blocking in waitpid, so the same loop can send the signal
// once run.ready turns true and kill a run that passes 30 s.
ChildEnd RunChild(const ChildRun& run) {
  const ChildStreams streams;
  std::vector<std::string> words = run.launcher;
  // With sh -c the first word after the script becomes $0 and the rest "$@": here $0 is
  // run.directory and "$@" the render program and its arguments. exec replaces the shell, so
  // limits set by shellBefore carry over to the program.
  words.insert(words.end(), {"/bin/sh", "-c", "cd \"$0\" && " + run.shellBefore + "\nexec \"$@\"",
                             run.directory, CHAOSPLANE_RENDER_PROGRAM});
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.emplace_back(*variable);
  }
  environment.insert(environment.end(), run.environment.begin(), run.environment.end());
  pid_t child = 0;
  std::vector<char*> argv = ArgumentPointers(words);
  std::vector<char*> envp = ArgumentPointers(environment);
  // posix_spawnp looks the first word up on PATH: the launcher when there is one, otherwise
  // /bin/sh. The file actions of ChildStreams capture the child's output and errors.
  const int failed = posix_spawnp(&child, words.front().c_str(), streams.Actions(), nullptr,
                                  argv.data(), envp.data());
  if (failed != 0) {
    throw std::runtime_error("cannot start the program");
  }
  ChildEnd end;
  auto from = Clock::now();
  for (;;) {
    // WNOHANG returns 0 while the child runs. EINTR is retried; any other error ends the loop.
    const pid_t done = waitpid(child, &end.status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) {
      break;
    }
    // The signal goes at most once and only after ready() holds. Restarting the clock makes both
    // seconds and the 30 s limit count from the signal.
    if (run.signal != 0 && !end.signalSent && run.ready && run.ready()) {
      kill(child, run.signal);
      end.signalSent = true;
      from = Clock::now();
    }
    // SIGKILL is sent again on every later pass until waitpid reaps the child.
    if (SecondsSince(from) > 30) {
      end.hung = true;
      kill(child, SIGKILL);
    }
    // A poll on no descriptors serves as a 5 ms sleep.
    poll(nullptr, 0, 5);
  }
  // Out and Err are read only after the child is reaped, so they hold everything it wrote.
  end.seconds = SecondsSince(from);
  end.out = streams.Out();
  end.err = streams.Err();
  return end;
}

// A child killed by SIGSEGV (11) gives 139; one that ran exit 3 gives 3.
int ShellStatus(int status) {
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  // owner_all sets owner read, write and execute, so the script can be run when it is found on
  // PATH.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace chaosplane::cli::testing
