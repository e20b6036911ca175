#pragma once

#include <string>

#include "files/file_writer.h"

namespace chaosplane::files {

// Checks, before any work is spent on it, that a file can be created at the
// target and can replace what is there: the target is not a directory, not
// immutable or append-only, not another user's in a sticky directory, and a
// file can be made in its directory. Creates no named file.
WriteError CheckWritable(const std::string& target);

// The part of CheckWritable about an existing target; fine when there is none.
WriteError CheckReplaceable(const std::string& target);

}  // namespace chaosplane::files
