// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "files/file_writer.h"

namespace chaosplane::files {

// A set of files written into a hidden folder and moved into their directory
// together, so that the directory either gains the whole set or stays as it
// was. The hidden folder (".chaosplane-frames-XXXXXX") is made in the
// directory, or in its nearest existing parent while the directory is
// missing; the directory itself is made only at Commit. The object removes the
// hidden folder, and with it whatever it still holds, when it goes.
class StagedFolder {
 public:
  struct Naming {
    // The final name of entry index (from 0) of count entries.
    std::function<std::string(std::size_t index, std::size_t count)> nameOf;
    // Whether a file already in the directory belongs to such a set.
    std::function<bool(const std::string& name)> belongs;
    // Whether files of the set that this one does not write are removed at
    // Commit, so the set replaces the earlier one as a whole.
    bool replaceSet = false;
  };

  StagedFolder(std::string directory, Naming naming);
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Makes the hidden folder.
  WriteError Open();
  // Writes one more entry into the hidden folder and flushes it to the disk.
  WriteError Stage(const FileWriter& writer);
  std::size_t Count() const { return count_; }

  // What can be known before the first rename: the directory is one (or
  // absent) and every file the set replaces or removes can be replaced.
  WriteError Check() const;
  // Moves the entries into the directory under their final names; a file
  // they replace, and one the set removes, goes into the hidden folder, so
  // that Restore can put it back. On failure the directory is as it was.
  WriteError Commit();
  // Undoes Commit. False when some file could not be put back.
  bool Restore();
  // After a Commit that stands: removes the hidden folder with the old files
  // in it. Returns its path when it could not be removed, or an empty string.
  std::string CleanUp();

  const std::string& Directory() const { return directory_; }

 private:
  enum class MoveKind { Swapped, Linked, Created, Removed };
  struct Move {
    MoveKind kind;
    std::string target;  // the path in the directory
    std::string kept;    // where the old file (or, for Created, the entry) goes back to
  };

  WriteError MakeDirectory();
  WriteError PutInPlace(std::size_t index, const std::string& target);
  WriteError RemoveStale(const std::vector<std::string>& written);
  std::vector<std::string> FinalNames() const;
  std::vector<std::string> StaleNames(const std::vector<std::string>& written) const;

  std::string directory_;
  Naming naming_;
  std::string staging_;  // the hidden folder; empty until Open
  std::size_t count_ = 0;
  std::vector<std::string> madeDirectories_;  // made by Commit, outermost first
  std::vector<Move> moves_;                   // done by Commit, in order
};

}  // namespace chaosplane::files
