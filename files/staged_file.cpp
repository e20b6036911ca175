// SPDX-License-Identifier: MIT
#include "files/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <utility>

#include "files/staging_support.h"

namespace chaosplane::files {
namespace {

// ".<name>.XXXXXX" beside the target, or a short fixed-length name where that
// (and the one-byte longer name of a kept old file) would not fit.
std::string TemporaryPattern(const std::string& target) {
  const std::filesystem::path path(target);
  std::string name(1, '.');
  name += path.filename().string();
  name += ".XXXXXX";
  // The extra byte is for the "~" that ReplaceExisting appends. With NAME_MAX at 255, a 246-byte
  // name gives 1 + 246 + 7 = 254 bytes, and 255 with the "~", so it is kept. A 247-byte name gives
  // 255 and 256 bytes, so the fixed pattern is used.
  if (name.size() + 1 > NAME_MAX) {
    name = ".chaosplane-XXXXXX";
  }
  return (path.parent_path() / name).string();
}

// The permissions the finished file gets: those of the file it replaces, or
// what a newly created file would get.
mode_t FinalMode(const std::string& target) {
  struct stat status {};
  // stat follows a symbolic link, so a link's target lends its permissions. The mask drops the
  // file type bits and keeps the permission, setuid, setgid and sticky bits.
  if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    return status.st_mode & 07777;
  }
  // Reading the mask means setting it, so it is read once, before any thread
  // of WriteFilesInPlace could race on it.
  static const mode_t mask = [] {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
  }();
  return 0666 & ~mask;
}

// Loops because write may take fewer bytes than offered. EINTR is retried, and a zero return
// counts as failure so the loop cannot spin without progress.
bool WriteAll(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {}

// The source is left with empty paths, descriptor -1 and None, so its destructor closes and
// removes nothing the new object now owns.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      oldCopy_(std::exchange(other.oldCopy_, {})),
      keptOld_(std::exchange(other.keptOld_, {})),
      descriptor_(std::exchange(other.descriptor_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      replacement_(std::exchange(other.replacement_, Replacement::None)) {}

// After a swapped Commit, temporary_ names the old content, so dropping the object without Restore
// removes it as CleanUp would. keptOld_ is never removed here.
StagedFile::~StagedFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
  if (!oldCopy_.empty()) {
    ::unlink(oldCopy_.c_str());
  }
}

// A path already gone (ENOENT) counts as removed. Both names are cleared in any case so the
// destructor does not try again, and when both fail the old copy's path is the one returned.
std::string StagedFile::CleanUp() {
  std::string left;
  for (std::string* path : {&temporary_, &oldCopy_}) {
    if (!path->empty() && ::unlink(path->c_str()) != 0 && errno != ENOENT) {
      left = *path;
    }
    path->clear();
  }
  return left;
}

WriteError StagedFile::Fail(const std::string& what) {
  // errno is read before close and unlink can change it. Callers clear errno first when the reason
  // is not a system error, so the message then has no system part.
  std::string message = DescribeFailure(target_, what, errno);
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  return message;
}

WriteError StagedFile::Stage(std::string_view content) {
  return Stage([content](const ByteSink& sink) {
    sink(content);
    return std::string();
  });
}

WriteError StagedFile::Stage(const FileWriter& writer, const CancelCheck& cancelled) {
  errno = 0;
  if (IsDirectory(target_)) {
    return Fail("it is a directory");
  }
  std::string pattern = TemporaryPattern(target_);
  // mkostemp fills the Xs in place, so the changed pattern is what gets stored as the temporary's
  // name.
  descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor_ < 0) {
    return Fail("no file can be created in " + Quoted(DirectoryOf(target_)));
  }
  temporary_ = pattern;
  int writeError = 0;
  bool stopped = false;
  // Cancellation is checked before each chunk. Once stopped, or after a write has failed, later
  // chunks are dropped and false tells the writer to stop.
  const std::string problem = writer([&](std::string_view bytes) {
    if (!stopped && cancelled && cancelled()) {
      stopped = true;
    }
    if (!stopped && writeError == 0 && !WriteAll(descriptor_, bytes)) {
      writeError = errno != 0 ? errno : EIO;
    }
    return !stopped && writeError == 0;
  });
  // Cancellation outranks a write error, which outranks the writer's own problem. Only a write
  // error puts a system error into the message.
  errno = stopped ? 0 : writeError;
  if (stopped) {
    return Fail(kInterrupted);
  }
  if (writeError != 0) {
    return Fail("writing failed");
  }
  if (!problem.empty()) {
    errno = 0;
    return Fail(problem);
  }
  struct stat status {};
  // The mode is set before the rename so the target never shows mkostemp's 0600. fsync puts the
  // content on the disk before it becomes visible, and fstat records the identity that Restore
  // checks.
  if (::fchmod(descriptor_, FinalMode(target_)) != 0 || ::fsync(descriptor_) != 0 ||
      ::fstat(descriptor_, &status) != 0) {
    return Fail("flushing to disk failed");
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  // descriptor_ is cleared first so a failing close is not repeated by Fail or the destructor.
  const int descriptor = std::exchange(descriptor_, -1);
  if (::close(descriptor) != 0) {
    return Fail("closing failed");
  }
  return std::nullopt;
}

WriteError StagedFile::FailRename() {
  // Saved because the stat in IsDirectory can overwrite errno.
  const int error = errno;
  const bool directory = IsDirectory(target_);
  errno = directory ? 0 : error;
  return Fail(directory ? "it is a directory" : "renaming into place failed");
}

// Swaps the staged file and the old one in one step, so the old one stays
// under the temporary name; a link to it does where the file system cannot swap.
WriteError StagedFile::ReplaceExisting() {
  // RENAME_EXCHANGE needs both names to exist. Afterwards the target holds the new content and
  // temporary_ the old, which is kept for Restore and removed by CleanUp.
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    if (IsDirectory(temporary_)) {  // a directory took the target's place meanwhile
      ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
      // The second exchange returns the directory to the target, so Fail then removes the staged
      // content, which is back under temporary_.
      errno = 0;
      return Fail("it is a directory");
    }
    replacement_ = Replacement::Swapped;
    return std::nullopt;
  }
  if (!Unsupported(errno)) {
    return FailRename();
  }
  std::string copy = temporary_ + "~";
  // A hard link keeps the old content reachable under a name the reserved byte lets fit. If
  // linking fails, the replacement still goes ahead as Unkept, and Restore then returns false.
  const bool linked = ::link(target_.c_str(), copy.c_str()) == 0;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (linked) {
      ::unlink(copy.c_str());
    }
    errno = error;
    return FailRename();
  }
  temporary_.clear();
  if (linked) {
    oldCopy_ = std::move(copy);
  }
  replacement_ = linked ? Replacement::Linked : Replacement::Unkept;
  return std::nullopt;
}

WriteError StagedFile::CreateNew() {
  // RENAME_NOREPLACE fails with EEXIST when a file arrived after the lstat in Commit. Where the
  // flag is unsupported, the plain rename runs instead, and it would replace such a file.
  int done = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
  if (done != 0 && errno == EEXIST) {
    return ReplaceExisting();  // it appeared meanwhile
  }
  if (done != 0 && Unsupported(errno)) {
    done = ::rename(temporary_.c_str(), target_.c_str());
  }
  if (done != 0) {
    return FailRename();
  }
  temporary_.clear();
  replacement_ = Replacement::Created;
  return std::nullopt;
}

WriteError StagedFile::Commit() {
  errno = 0;
  struct stat status {};
  // lstat rather than stat, so a symbolic link at the target, even a dangling one, is itself
  // replaced rather than written through.
  if (::lstat(target_.c_str(), &status) != 0) {
    return CreateNew();
  }
  if (S_ISDIR(status.st_mode)) {
    errno = 0;
    return Fail("it is a directory");
  }
  return ReplaceExisting();
}

bool StagedFile::Restore() {
  bool restored = true;
  switch (replacement_) {
    case Replacement::None:
      break;
    case Replacement::Swapped:  // the temporary holds the new content again afterwards
      // A second exchange puts the old content back in the target.
      restored = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                             RENAME_EXCHANGE) == 0;
      if (!restored) {  // the old content stays where it is, never removed
        keptOld_ = std::exchange(temporary_, {});
      }
      break;
    case Replacement::Linked:
      restored = ::rename(oldCopy_.c_str(), target_.c_str()) == 0;
      if (!restored) {
        keptOld_ = oldCopy_;
      }
      oldCopy_.clear();
      break;
    case Replacement::Unkept:
      restored = false;
      break;
    case Replacement::Created: {
      // Removed only while it is still the file put there.
      struct stat status {};
      // A file someone else put at the target is left alone, and Restore still reports success.
      if (::lstat(target_.c_str(), &status) == 0 && status.st_dev == device_ &&
          status.st_ino == inode_) {
        restored = ::unlink(target_.c_str()) == 0;
      }
      break;
    }
  }
  // Reset so that a second Restore does nothing and returns true.
  replacement_ = Replacement::None;
  return restored;
}

}  // namespace chaosplane::files
