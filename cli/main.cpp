// chaosplane-render: runs the chaos-game engine without a window and writes
// its picture and hit counts.
#include <cstdio>
#include <exception>

#include "cli/render_command.h"
#include "cli/render_options.h"

int main(int argc, char** argv) {
  using namespace chaosplane::cli;
  const ParseOutcome parsed = ParseCommandLine(argc, argv);
  std::fputs(parsed.out.c_str(), stdout);
  std::fputs(parsed.error.c_str(), stderr);
  if (!parsed.options) {
    return parsed.exitCode;
  }
  try {
    return RunRenderCommand(*parsed.options, stdout, stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "chaosplane-render: %s\n", error.what());
    return ExitWriteFailure;
  }
}
