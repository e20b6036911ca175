// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/file_writer.h"

namespace chaosplane::files {

// A file written under a temporary name beside its target and renamed over
// the target once complete, so that the target is either untouched or whole.
// The temporary name is ".<target name>.XXXXXX", or ".chaosplane-XXXXXX" where
// that would be longer than a file name may be.
class StagedFile {
 public:
  explicit StagedFile(std::string target);
  ~StagedFile();  // Removes a temporary that was not committed, and a kept old file.
  StagedFile(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile& operator=(StagedFile&&) = delete;

  // Writes the whole content into a new temporary beside the target and
  // flushes it to the disk.
  WriteError Stage(const FileWriter& writer, const CancelCheck& cancelled = {});
  WriteError Stage(std::string_view content);
  // Puts the temporary in the target's place. What the target held stays
  // beside it (swapped into the temporary's name, or linked there) until the
  // object goes, so that Restore can put it back.
  WriteError Commit();
  // Undoes Commit: the target holds its old content again, or is absent as it
  // was. False when that is not possible; the old content then stays on the
  // disk under KeptOldPath(), if any could be kept.
  bool Restore();
  const std::string& KeptOldPath() const { return keptOld_; }
  // After a Commit that stands: removes the old content kept beside the
  // target. Returns the path it could not remove, or an empty string.
  std::string CleanUp();

  const std::string& Target() const { return target_; }
  // Empty while nothing is staged.
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  enum class Replacement { None, Swapped, Linked, Unkept, Created };

  WriteError Fail(const std::string& what);
  WriteError FailRename();
  WriteError ReplaceExisting();
  WriteError CreateNew();

  std::string target_;
  std::string temporary_;
  std::string oldCopy_;  // a link to the replaced file, where it could not be swapped
  std::string keptOld_;  // the old content, left on the disk when it could not be put back
  int descriptor_ = -1;
  dev_t device_ = 0;  // the staged file's identity, to recognise it in the target's place
  ino_t inode_ = 0;
  Replacement replacement_ = Replacement::None;
};

}  // namespace chaosplane::files
