#pragma once

#include <sys/types.h>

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

// Asked while files are written and before each rename; true stops the work,
// and nothing is left behind. It may be asked from several threads at once.
using CancelCheck = std::function<bool()>;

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

// Checks, before any work is spent on it, that a file can be created at the
// target and can replace what is there: the target is not a directory, not
// immutable or append-only, not another user's in a sticky directory, and a
// file can be made in its directory. Creates no named file.
WriteError CheckWritable(const std::string& target);

// The part of CheckWritable about an existing target; fine when there is none.
WriteError CheckReplaceable(const std::string& target);

struct PendingFile {
  std::string path;
  FileWriter write;  // called once, on a thread of its own
};

struct WriteControl {
  CancelCheck cancelled;
  // Runs once every file is staged and checked, just before the first rename;
  // an error there keeps every target as it was.
  std::function<WriteError()> beforeCommit;
};

// Produces and stages every file, all at the same time, and renames them into
// place only once all are complete and checked. Should a rename still fail,
// the files already renamed are put back, so on failure every target holds its
// old content or is absent as before. Only a crash between two renames can
// leave some targets new and others old (the old content then stays under the
// temporary name beside its target).
WriteError WriteFilesInPlace(const std::vector<PendingFile>& files,
                             const WriteControl& control = {});

}  // namespace chaosplane::files
