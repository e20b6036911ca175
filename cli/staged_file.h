#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chaosplane::cli {

// A message saying why a file could not be written; empty optional on success.
using WriteError = std::optional<std::string>;

// A file written under a temporary name beside its target and renamed over
// the target once complete, so that the target is either untouched or whole.
class StagedFile {
 public:
  explicit StagedFile(std::string target);
  ~StagedFile();  // Removes a temporary that was not committed.
  StagedFile(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile& operator=(StagedFile&&) = delete;

  // Writes the whole content into a new temporary beside the target and
  // flushes it to the disk.
  WriteError Stage(std::string_view content);
  // Renames the temporary over the target.
  WriteError Commit();

  const std::string& Target() const { return target_; }
  // Empty while nothing is staged.
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  WriteError Fail(const std::string& what);

  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
};

// Checks, before any work is spent on it, that a file can be created at the
// target: it is not a directory and a temporary can be made (and is removed) beside it.
WriteError CheckWritable(const std::string& target);

struct FileContent {
  std::string path;
  std::string content;
};

// Stages every file first and renames them into place only once all are
// complete, so a failure while writing leaves every target untouched.
WriteError WriteFilesInPlace(const std::vector<FileContent>& files);

}  // namespace chaosplane::cli
