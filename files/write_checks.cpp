// SPDX-License-Identifier: MIT
#include "files/write_checks.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "files/staging_support.h"

namespace chaosplane::files {
namespace {

// Whether an ordinary file carries the immutable or append-only attribute,
// under which it can be neither replaced nor removed.
bool IsImmutable(const std::string& path) {
  const int descriptor =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  // A file that cannot be opened, or whose file system does not answer FS_IOC_GETFLAGS, counts as
  // not immutable.
  if (descriptor < 0) {
    return false;
  }
  int flags = 0;
  const bool immutable = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  ::close(descriptor);
  return immutable;
}

// Whether a new file can be made in the directory: an unnamed one where the
// file system offers that (so nothing is left should the process die), the
// access rights otherwise.
bool CanCreateIn(const std::string& directory) {
  const int descriptor = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    ::close(descriptor);
    return true;
  }
  // EISDIR is what a kernel without O_TMPFILE returns for this open. So it joins the unsupported
  // codes in falling back to the effective user's access rights, and any other error means no.
  if (!Unsupported(errno) && errno != EISDIR) {
    return false;
  }
  return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

WriteError CheckReplaceable(const std::string& target) {
  errno = 0;
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) {
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) {
    return DescribeFailure(target, "it is a directory", 0);
  }
  const std::string directory = DirectoryOf(target);
  struct stat parent {};
  const uid_t user = ::geteuid();
  // In a sticky directory, only root, the file's owner or the directory's owner may rename or
  // remove the file. A directory that cannot be stat'd skips this test.
  if (::stat(directory.c_str(), &parent) == 0 && (parent.st_mode & S_ISVTX) != 0 && user != 0 &&
      status.st_uid != user && parent.st_uid != user) {
    return DescribeFailure(
        target, "it belongs to another user in the sticky directory " + Quoted(directory), 0);
  }
  // Since lstat was used, the check is on the target itself, not a link's target. Only regular
  // files are opened for their flags.
  if (S_ISREG(status.st_mode) && IsImmutable(target)) {
    return DescribeFailure(target, "it is immutable or append-only", 0);
  }
  return std::nullopt;
}

WriteError CheckWritable(const std::string& target) {
  errno = 0;
  // IsDirectory follows links, so a link to a directory is refused here, although the lstat in
  // CheckReplaceable would let it pass.
  if (IsDirectory(target)) {
    return DescribeFailure(target, "it is a directory", 0);
  }
  if (auto problem = CheckReplaceable(target)) {
    return problem;
  }
  const std::string directory = DirectoryOf(target);
  if (CanCreateIn(directory)) {
    return std::nullopt;
  }
  return DescribeFailure(target, "no file can be created in " + Quoted(directory), errno);
}

std::string NearestExistingDirectory(const std::string& directory) {
  std::filesystem::path at = directory;
  struct stat status {};
  // lstat, so a dangling link counts as existing. A relative path with no existing part ends empty
  // and gives ".".
  while (!at.empty() && ::lstat(at.c_str(), &status) != 0) {
    const std::filesystem::path parent = at.parent_path();
    if (parent == at) {
      break;
    }
    at = parent;
  }
  return at.empty() ? std::string(".") : at.string();
}

WriteError CheckFolderWritable(const std::string& directory) {
  errno = 0;
  struct stat status {};
  if (::lstat(directory.c_str(), &status) == 0 && !IsDirectory(directory)) {
    return DescribeFailure(directory, "it is not a directory", 0);
  }
  const std::string parent = NearestExistingDirectory(directory);
  if (CanCreateIn(parent)) {
    return std::nullopt;
  }
  return DescribeFailure(directory, "no folder can be made in " + Quoted(parent), errno);
}

bool NameFits(const std::string& target) {
  const std::string name = std::filesystem::path(target).filename().string();
  const std::string parent = NearestExistingDirectory(DirectoryOf(target));
  // The directory may not exist yet, so its nearest existing ancestor is asked. A limit that is
  // not positive (an error, or no limit) falls back to NAME_MAX.
  const long limit = ::pathconf(parent.c_str(), _PC_NAME_MAX);
  return name.size() <= static_cast<std::size_t>(limit > 0 ? limit : NAME_MAX);
}

std::string NormalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If resolving fails, the plain absolute path is used, and lexically_normal then drops "." and
  // "..".
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) {
    resolved = absolute;
  }
  std::string text = resolved.lexically_normal().string();
  // Trailing slashes go, but "/" itself stays, so "/a/b/" becomes "/a/b".
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

}  // namespace chaosplane::files
