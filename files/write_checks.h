// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "files/file_writer.h"

namespace chaosplane::files {

// Checks, before any work is spent on it, that a file can be created at the
// target and can replace what is there: the target is not a directory, not
// immutable or append-only, not another user's in a sticky directory, and a
// file can be made in its directory. Creates no named file.
WriteError CheckWritable(const std::string& target);

// Checks, before any work is spent on it, that a set of files can be put into
// the directory: it is a directory or absent, and a folder can be made in it
// (or in its nearest existing parent, where it is made from).
WriteError CheckFolderWritable(const std::string& directory);

// Whether the target's own name fits in its directory (NAME_MAX, as the
// directory's file system reports it).
bool NameFits(const std::string& target);

// The directory itself when it exists, else its nearest parent that does.
std::string NearestExistingDirectory(const std::string& directory);

// The path made absolute with its existing part's symbolic links resolved,
// without "." and ".." and without a trailing "/", so that two names of one
// place compare equal.
std::string NormalPath(const std::string& path);

// The part of CheckWritable about an existing target; fine when there is none.
WriteError CheckReplaceable(const std::string& target);

}  // namespace chaosplane::files
