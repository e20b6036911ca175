// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/file_writer.h"
#include "files/staged_folder.h"

namespace chaosplane::files {

struct PendingFile {
  std::string path;
  FileWriter write;  // called once, on a thread of its own where one can be started
};

struct WriteControl {
  CancelCheck cancelled;
  // Runs once every file is staged and checked, just before the first rename;
  // an error there keeps every target as it was.
  std::function<WriteError()> beforeCommit;
  // A set of files staged already, put in place first and put back with the
  // files should one of them fail.
  StagedFolder* folder = nullptr;
  // Told each temporary path that could not be removed once every target
  // holds its new content; the writing has succeeded all the same.
  std::function<void(const std::string& path)> leftBehind;
};

// Produces and stages every file, all at the same time (one after the other
// where no thread can be started), and renames them into place only once all
// are complete and checked. Should a rename still fail, the files already
// renamed are put back, so on failure every target holds its old content or is
// absent as before. Only a crash between two renames can leave some targets
// new and others old (the old content then stays under the temporary name
// beside its target).
WriteError WriteFilesInPlace(const std::vector<PendingFile>& files,
                             const WriteControl& control = {});

}  // namespace chaosplane::files
