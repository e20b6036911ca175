// SPDX-License-Identifier: MIT
// chaosplane-render: runs the chaos-game engine without a window and writes
// its picture and hit counts.
#include <malloc.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "cli/render_command.h"
#include "cli/render_options.h"
#include "session/out_of_memory.h"

namespace {

// Help and version text; false when standard output cannot take it.
bool Show(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) {
    return true;
  }
  std::fprintf(stderr, "chaosplane-render: cannot write to standard output: %s\n",
               errno != 0 ? std::strerror(errno) : "write error");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace chaosplane::cli;
  // Past a file-size limit a write then fails with EFBIG, which is reported
  // and cleaned up, instead of the signal ending the process mid-file.
  std::signal(SIGXFSZ, SIG_IGN);
  // One malloc arena under an address-space limit: there, threads that cannot
  // reserve arenas of their own make every allocation slow instead of failing.
  // Without a limit the arenas stay, as the frames' threads allocate a lot.
  if (rlimit space{}; getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    mallopt(M_ARENA_MAX, 1);
  }
  try {
    const ParseOutcome parsed = ParseCommandLine(argc, argv);
    std::fputs(parsed.error.c_str(), stderr);
    if (!parsed.out.empty() && !Show(parsed.out)) {
      return ExitWriteFailure;
    }
    if (!parsed.options) {
      return parsed.exitCode;
    }
    return RunRenderCommand(*parsed.options, stdout, stderr);
  } catch (const std::bad_alloc& error) {
    std::fprintf(stderr, "chaosplane-render: %s\n",
                 chaosplane::session::OutOfMemoryText(
                     error, "out of memory: no room for the run's working data"));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "chaosplane-render: %s\n", error.what());
  }
  return ExitWriteFailure;
}
