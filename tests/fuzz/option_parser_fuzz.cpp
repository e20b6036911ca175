// SPDX-License-Identifier: MIT
// Arbitrary command lines for the renderer's option parser: the input's bytes,
// split at NUL, are the arguments after the program name. Besides crashes and
// undefined behaviour, it stops on an outcome that breaks the parser's promises.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/render_options.h"
#include "core/plane_state.h"

namespace {

using chaosplane::cli::ParseOutcome;
using chaosplane::cli::RenderOptions;

// Printing the promise before abort names the rule the input broke in the crash report, and the
// abort makes libFuzzer keep the input.
void Require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
  }
}

// The program name comes first and each NUL ends one argument. So "a\0b" gives "a" and "b", the
// empty input gives one empty argument, and a trailing NUL gives a trailing empty argument.
std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"chaosplane-render"};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  // The <= lets the piece after the last NUL, even an empty one, become an argument.
  while (start <= bytes.size()) {
    // find gives npos when no NUL is left, and the min turns it into the end of the bytes.
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    arguments.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

void CheckOptions(const RenderOptions& options) {
  Require(options.vertices.size() <= static_cast<std::size_t>(chaosplane::MaxVertices),
          "at most 100 vertices");
  Require(options.travelFrom >= 0.01 && options.travelFrom <= 2.0, "--from within 0.01..2.00");
  Require(options.travelTo >= 0.01 && options.travelTo <= 2.0, "--to within 0.01..2.00");
  Require(options.travelStep >= 0.001 && options.travelStep <= 0.5, "--step within 0.001..0.5");
  Require(options.runs >= 1, "--runs at least 1");
  Require(options.colorMultiplier >= 1 && options.colorMultiplier <= 1000,
          "--color-multiplier within 1..1000");
  Require(!options.output || !options.output->empty(), "no empty --output");
  Require(!options.grid || !options.grid->empty(), "no empty --grid");
}

void CheckRefusal(const ParseOutcome& outcome) {
  const bool shown = !outcome.out.empty();
  const bool refused = !outcome.error.empty();
  Require(shown != refused, "either text to show or an error, not both");
  Require(refused == (outcome.exitCode == chaosplane::cli::ExitBadOption),
          "exit 2 exactly for an error");
  if (refused) {
    // The first newline must be the last character. Being refused already means the error is not
    // empty, so size() - 1 cannot wrap.
    Require(outcome.error.find('\n') == outcome.error.size() - 1,
            "an error is one line ending in a newline");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = Arguments(data, size);
  std::vector<const char*> argv;
  for (const auto& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  // argv ends in a null pointer as a real main's argv does, and the count passed leaves it out.
  argv.push_back(nullptr);
  const ParseOutcome outcome =
      chaosplane::cli::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
  if (outcome.options) {
    Require(outcome.error.empty() && outcome.out.empty(), "options come without text");
    CheckOptions(*outcome.options);
  } else {
    CheckRefusal(outcome);
  }
  return 0;
}
