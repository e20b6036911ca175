// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace chaosplane::files {

// A message saying why a file could not be written; empty optional on success.
using WriteError = std::optional<std::string>;

// Takes the next piece of a file; false once the file cannot take more.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Writes a whole file, piece by piece, into the sink. Returns why the content
// could not be produced, or an empty text. Stops early when the sink refuses.
using FileWriter = std::function<std::string(const ByteSink& sink)>;

// Asked while files are written and before each rename; true stops the work,
// and nothing is left behind. It may be asked from several threads at once.
using CancelCheck = std::function<bool()>;

}  // namespace chaosplane::files
