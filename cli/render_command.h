// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>

#include "cli/render_options.h"

namespace chaosplane::cli {

// Runs the engine as the options ask, writes the requested files and prints
// the JSON summary on out. Problems go to err as one line each. Returns the
// exit status.
int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err);

}  // namespace chaosplane::cli
