// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "cli/render_options.h"

namespace chaosplane::cli {

// ParseCommandLine of the arguments after the program's name.
inline ParseOutcome Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "chaosplane-render");
  std::vector<const char*> argv;
  for (const auto& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace chaosplane::cli
