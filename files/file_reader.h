// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace chaosplane::files {

struct FileContent {
  std::optional<std::string> bytes;
  std::string error;  // one line naming the file and the reason; empty on success
};

// The whole content of a file from outside, refused when it is not a
// regular file, cannot be read or holds more than limit bytes.
FileContent ReadWholeFile(const std::string& path, std::size_t limit);

}  // namespace chaosplane::files
