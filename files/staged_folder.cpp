// SPDX-License-Identifier: MIT
#include "files/staged_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/staged_file.h"
#include "files/staging_support.h"
#include "files/write_checks.h"

namespace chaosplane::files {
namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

std::string Join(const std::string& directory, const std::string& name) {
  return (fs::path(directory) / name).string();
}

WriteError RenameFailure(const std::string& target, int error) {
  return DescribeFailure(target, "renaming into place failed", error);
}

}  // namespace

StagedFolder::StagedFolder(std::string directory, Naming naming)
    : directory_(std::move(directory)), naming_(std::move(naming)) {}

StagedFolder::~StagedFolder() {
  // The error_code form keeps remove_all from throwing in the destructor. After a failed Restore,
  // staging_ is empty and the folder stays on the disk.
  if (!staging_.empty()) {
    std::error_code ignored;
    fs::remove_all(staging_, ignored);
  }
}

std::string StagedFolder::CleanUp() {
  std::string left;
  if (!staging_.empty()) {
    std::error_code error;
    fs::remove_all(staging_, error);
    // The path counts as left when remove_all reported an error or something still exists there.
    // staging_ is cleared either way, so the destructor does not retry.
    if (error || fs::symlink_status(staging_, error).type() != fs::file_type::not_found) {
      left = staging_;
    }
    staging_.clear();
  }
  return left;
}

WriteError StagedFolder::Open() {
  // The directory may not exist yet, so the folder goes into its nearest existing ancestor.
  // mkdtemp fills the Xs in place, so the changed pattern is stored.
  std::string pattern =
      (fs::path(NearestExistingDirectory(directory_)) / ".chaosplane-frames-XXXXXX").string();
  errno = 0;
  if (::mkdtemp(pattern.data()) == nullptr) {
    return DescribeFailure(
        directory_, "no folder can be made in " + Quoted(NearestExistingDirectory(directory_)),
        errno);
  }
  staging_ = pattern;
  return std::nullopt;
}

WriteError StagedFolder::Stage(const FileWriter& writer) {
  // Staged beside its place in the hidden folder, then renamed there, so that
  // the hidden folder holds only complete entries.
  StagedFile entry(Join(staging_, std::to_string(count_)));
  WriteError error = entry.Stage(writer);
  if (!error) {
    error = entry.Commit();
  }
  if (error) {
    // Named after the directory, not the hidden folder: "cannot write 'DIR': <why>".
    const std::string prefix = DescribeFailure(entry.Target(), "", 0);
    if (error->starts_with(prefix)) {
      return DescribeFailure(directory_, error->substr(prefix.size()), 0);
    }
    return error;
  }
  ++count_;
  return std::nullopt;
}

std::vector<std::string> StagedFolder::FinalNames() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count_; ++i) {
    // nameOf receives the final count, so a name may depend on how many entries there are.
    names.push_back(naming_.nameOf(i, count_));
  }
  return names;
}

std::vector<std::string> StagedFolder::StaleNames(const std::vector<std::string>& written) const {
  std::vector<std::string> stale;
  // Without replaceSet nothing is removed, so nothing is stale. The error_code form ends the loop
  // at once when the directory cannot be read, a missing one included, giving no stale names.
  if (!naming_.replaceSet) {
    return stale;
  }
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory_, error)) {
    const std::string name = entry.path().filename().string();
    if (naming_.belongs(name) && std::find(written.begin(), written.end(), name) == written.end()) {
      stale.push_back(name);
    }
  }
  return stale;
}

WriteError StagedFolder::Check() const {
  errno = 0;
  // Exists uses lstat and IsDirectory uses stat, so a symbolic link to a directory passes.
  if (Exists(directory_) && !IsDirectory(directory_)) {
    return DescribeFailure(directory_, "it is not a directory", 0);
  }
  const std::vector<std::string> written = FinalNames();
  std::vector<std::string> affected = written;
  const std::vector<std::string> stale = StaleNames(written);
  affected.insert(affected.end(), stale.begin(), stale.end());
  // Both the names to be written and the stale ones are checked, since Commit replaces the former
  // and moves the latter away.
  for (const auto& name : affected) {
    if (auto error = CheckReplaceable(Join(directory_, name))) {
      return error;
    }
  }
  return std::nullopt;
}

WriteError StagedFolder::MakeDirectory() {
  std::vector<fs::path> missing;
  // Walks up to the first existing ancestor, collecting missing paths innermost first. The root,
  // whose parent is itself, ends the walk, as does the empty parent of a relative name.
  for (fs::path at = directory_; !at.empty() && !Exists(at); at = at.parent_path()) {
    missing.push_back(at);
    if (at.parent_path() == at) {
      break;
    }
  }
  // Made outermost first, each recorded as soon as it exists, so Restore can remove a partly made
  // chain innermost first. The 0777 is reduced by the umask.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) != 0) {
      return DescribeFailure(directory_, "making the directory failed", errno);
    }
    madeDirectories_.push_back(it->string());
  }
  if (!IsDirectory(directory_)) {
    return DescribeFailure(directory_, "it is not a directory", 0);
  }
  return std::nullopt;
}

// Swaps the entry with the file it replaces, so the old one stays in the
// hidden folder; a link keeps it there where the file system cannot swap.
WriteError StagedFolder::PutInPlace(std::size_t index, const std::string& target) {
  const std::string entry = Join(staging_, std::to_string(index));
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) {
    // Created keeps the entry's old path, so Restore moves the new file back into the hidden
    // folder instead of deleting it.
    if (::renameat2(AT_FDCWD, entry.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ||
        (Unsupported(errno) && ::rename(entry.c_str(), target.c_str()) == 0)) {
      moves_.push_back({MoveKind::Created, target, entry});
      return std::nullopt;
    }
    return RenameFailure(target, errno);
  }
  if (S_ISDIR(status.st_mode)) {
    return DescribeFailure(target, "it is a directory", 0);
  }
  if (::renameat2(AT_FDCWD, entry.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    moves_.push_back({MoveKind::Swapped, target, entry});
    return std::nullopt;
  }
  if (!Unsupported(errno)) {
    return RenameFailure(target, errno);
  }
  // Entry names are plain numbers, so "3.old" cannot clash with another entry or a "stale-" name.
  const std::string old = entry + ".old";
  // A failed link stops the Commit, because without the old file kept the set could not be rolled
  // back.
  if (::link(target.c_str(), old.c_str()) != 0) {
    return DescribeFailure(target, "keeping the old file failed", errno);
  }
  if (::rename(entry.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(old.c_str());
    return RenameFailure(target, error);
  }
  moves_.push_back({MoveKind::Linked, target, old});
  return std::nullopt;
}

WriteError StagedFolder::RemoveStale(const std::vector<std::string>& written) {
  const std::vector<std::string> stale = StaleNames(written);
  for (std::size_t i = 0; i < stale.size(); ++i) {
    const std::string target = Join(directory_, stale[i]);
    // Stale files are moved into the hidden folder rather than removed, so Restore can bring them
    // back and CleanUp deletes them with the folder.
    const std::string kept = Join(staging_, "stale-" + std::to_string(i));
    if (::rename(target.c_str(), kept.c_str()) != 0) {
      return DescribeFailure(target, "removing the earlier file failed", errno);
    }
    moves_.push_back({MoveKind::Removed, target, kept});
  }
  return std::nullopt;
}

WriteError StagedFolder::Commit() {
  errno = 0;
  // Cleared so Restore undoes only this Commit's moves. Stale files are moved away only after
  // every entry is in place.
  moves_.clear();
  WriteError error = MakeDirectory();
  const std::vector<std::string> written = FinalNames();
  for (std::size_t i = 0; !error && i < written.size(); ++i) {
    error = PutInPlace(i, Join(directory_, written[i]));
  }
  if (!error) {
    error = RemoveStale(written);
  }
  // Copied before Restore, which clears staging_ when it fails.
  const std::string hidden = staging_;
  if (error && !Restore()) {
    *error += "; " + Quoted(directory_) +
              " could not be put back as it was (its old files are in " + Quoted(hidden) + ")";
  }
  return error;
}

bool StagedFolder::Restore() {
  bool restored = true;
  // Undone in reverse order. Each step is tried even after one fails, and the result is false if
  // any step failed.
  for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
    const char* kept = move->kept.c_str();
    const char* target = move->target.c_str();
    switch (move->kind) {
      case MoveKind::Swapped:
        // Exchanging again puts the old file back and the new entry into the hidden folder.
        restored &= ::renameat2(AT_FDCWD, kept, AT_FDCWD, target, RENAME_EXCHANGE) == 0;
        break;
      case MoveKind::Linked:
      case MoveKind::Removed:
        restored &= ::rename(kept, target) == 0;
        break;
      case MoveKind::Created:
        restored &= ::rename(target, kept) == 0;
        break;
    }
  }
  moves_.clear();
  for (auto made = madeDirectories_.rbegin(); made != madeDirectories_.rend(); ++made) {
    // rmdir removes only an empty directory, so one that gained other files stays and the result
    // becomes false.
    restored &= ::rmdir(made->c_str()) == 0;
  }
  madeDirectories_.clear();
  if (!restored) {
    staging_.clear();  // kept on the disk, as it holds what could not be put back
  }
  return restored;
}

}  // namespace chaosplane::files
