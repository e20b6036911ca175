#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chaosplane::files {

// A message saying why a file could not be written; empty optional on success.
using WriteError = std::optional<std::string>;

// Takes the next piece of a file; false once the file cannot take more.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Writes a whole file, piece by piece, into the sink. Returns why the content
// could not be produced, or an empty text. Stops early when the sink refuses.
using FileWriter = std::function<std::string(const ByteSink& sink)>;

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
  WriteError Stage(const FileWriter& writer);
  WriteError Stage(std::string_view content);
  // Renames the temporary over the target (WriteFilesInPlace then makes the
  // rename durable).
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

struct PendingFile {
  std::string path;
  FileWriter write;  // called once, on a thread of its own
};

// Produces and stages every file, all at the same time, and renames them into
// place only once all are complete, so a failure leaves every target untouched.
WriteError WriteFilesInPlace(const std::vector<PendingFile>& files);

}  // namespace chaosplane::files
