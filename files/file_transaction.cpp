// SPDX-License-Identifier: MIT
#include "files/file_transaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <future>
#include <set>
#include <utility>

#include "files/staged_file.h"
#include "files/staging_support.h"
#include "files/write_checks.h"

namespace chaosplane::files {
namespace {

// Makes the renames themselves durable. A failure here cannot be undone any
// more, and the files are complete either way, so it is not reported.
void SyncDirectory(const std::string& directory) {
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

// Puts back, last first, the targets that the first count files replaced.
// Returns the names of those that could not be restored.
std::string RestoreCommitted(std::vector<StagedFile>& staged, std::size_t count) {
  std::string unrestored;
  while (count > 0) {
    StagedFile& file = staged[--count];
    if (!file.Restore()) {
      unrestored += (unrestored.empty() ? "" : ", ") + Quoted(file.Target());
      if (!file.KeptOldPath().empty()) {
        unrestored += " (its old content is in " + Quoted(file.KeptOldPath()) + ")";
      }
    }
  }
  return unrestored;
}

WriteError CommitAll(std::vector<StagedFile>& staged, const CancelCheck& cancelled) {
  for (std::size_t i = 0; i < staged.size(); ++i) {
    WriteError error;
    if (cancelled && cancelled()) {
      error = DescribeFailure(staged[i].Target(), kInterrupted, 0);
    } else {
      error = staged[i].Commit();
    }
    if (error) {
      const std::string unrestored = RestoreCommitted(staged, i);
      if (!unrestored.empty()) {
        *error += "; " + unrestored + " could not be put back as it was";
      }
      return error;
    }
  }
  return std::nullopt;
}

// The folder's files first, then the files; a failure puts back all done so far.
WriteError CommitWithFolder(std::vector<StagedFile>& staged, const WriteControl& control) {
  StagedFolder* folder = control.folder;
  if (folder != nullptr) {
    if (control.cancelled && control.cancelled()) {
      return DescribeFailure(folder->Directory(), kInterrupted, 0);
    }
    if (auto error = folder->Commit()) {
      return error;
    }
  }
  WriteError error = CommitAll(staged, control.cancelled);
  if (error && folder != nullptr && !folder->Restore()) {
    *error += "; " + Quoted(folder->Directory()) + " could not be put back as it was";
  }
  return error;
}

// Removes what the commit left beside the targets, telling what stays.
void CleanUpCommitted(std::vector<StagedFile>& staged, const WriteControl& control) {
  std::vector<std::string> left;
  for (auto& file : staged) {
    left.push_back(file.CleanUp());
  }
  if (control.folder != nullptr) {
    left.push_back(control.folder->CleanUp());
  }
  for (const auto& path : left) {
    if (!path.empty() && control.leftBehind) {
      control.leftBehind(path);
    }
  }
}

}  // namespace

WriteError WriteFilesInPlace(const std::vector<PendingFile>& files, const WriteControl& control) {
  std::vector<StagedFile> staged;
  staged.reserve(files.size());
  for (const auto& file : files) {
    staged.emplace_back(file.path);
  }
  // Each file is produced and flushed on a thread of its own, so that encoding
  // one overlaps waiting for the disk with another. The policy also allows
  // deferring: where no thread can be started, libstdc++ runs the work in this
  // thread at get() instead, one file after the other.
  std::vector<std::future<WriteError>> work;
  for (std::size_t i = 0; i < files.size(); ++i) {
    work.push_back(std::async(std::launch::async | std::launch::deferred,
                              [&file = files[i], &target = staged[i], &control] {
                                return target.Stage(file.write, control.cancelled);
                              }));
  }
  WriteError firstError;
  for (auto& done : work) {
    WriteError error = done.get();
    if (error && !firstError) {
      firstError = std::move(error);
    }
  }
  if (firstError) {
    return firstError;
  }
  // Everything that can be known before the first rename.
  for (const auto& file : staged) {
    if (auto error = CheckReplaceable(file.Target())) {
      return error;
    }
  }
  if (control.folder != nullptr) {
    if (auto error = control.folder->Check()) {
      return error;
    }
  }
  if (control.beforeCommit) {
    if (auto error = control.beforeCommit()) {
      return error;
    }
  }
  if (auto error = CommitWithFolder(staged, control)) {
    return error;
  }
  std::set<std::string> directories;
  if (control.folder != nullptr) {
    directories.insert(control.folder->Directory());
  }
  for (const auto& file : staged) {
    directories.insert(DirectoryOf(file.Target()));
  }
  for (const auto& directory : directories) {
    SyncDirectory(directory);
  }
  CleanUpCommitted(staged, control);
  return std::nullopt;
}

}  // namespace chaosplane::files
