#include "files/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <future>
#include <set>
#include <system_error>
#include <utility>

namespace chaosplane::files {
namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string DirectoryOf(const std::string& target) {
  const std::filesystem::path parent = std::filesystem::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string TemporaryPattern(const std::string& target) {
  const std::filesystem::path path(target);
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  return (path.parent_path() / name).string();
}

// "cannot write '<target>': <what>: <system error>", the last part only when
// the system reported one.
std::string DescribeFailure(const std::string& target, const std::string& what, int error) {
  std::string message = "cannot write " + Quoted(target) + ": " + what;
  if (error != 0) {
    message += ": " + std::error_code(error, std::generic_category()).message();
  }
  return message;
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The permissions the finished file gets: those of the file it replaces, or
// what a newly created file would get.
mode_t FinalMode(const std::string& target) {
  struct stat status {};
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

// Makes the rename itself durable. A failure here cannot be undone any more,
// and the file is complete either way, so it is not reported.
void SyncDirectory(const std::string& directory) {
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

}  // namespace

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      descriptor_(std::exchange(other.descriptor_, -1)) {}

StagedFile::~StagedFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
}

WriteError StagedFile::Fail(const std::string& what) {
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

WriteError StagedFile::Stage(const FileWriter& writer) {
  errno = 0;
  if (IsDirectory(target_)) {
    return Fail("it is a directory");
  }
  std::string pattern = TemporaryPattern(target_);
  descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor_ < 0) {
    return Fail("no file can be created in " + Quoted(DirectoryOf(target_)));
  }
  temporary_ = pattern;
  int writeError = 0;
  const std::string problem = writer([this, &writeError](std::string_view bytes) {
    if (writeError == 0 && !WriteAll(descriptor_, bytes)) {
      writeError = errno != 0 ? errno : EIO;
    }
    return writeError == 0;
  });
  if (writeError != 0) {
    errno = writeError;
    return Fail("writing failed");
  }
  if (!problem.empty()) {
    errno = 0;
    return Fail(problem);
  }
  if (::fchmod(descriptor_, FinalMode(target_)) != 0 || ::fsync(descriptor_) != 0) {
    return Fail("flushing to disk failed");
  }
  const int descriptor = std::exchange(descriptor_, -1);
  if (::close(descriptor) != 0) {
    return Fail("closing failed");
  }
  return std::nullopt;
}

WriteError StagedFile::Commit() {
  errno = 0;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    const bool directory = IsDirectory(target_);
    errno = directory ? 0 : error;
    return Fail(directory ? "it is a directory" : "renaming into place failed");
  }
  temporary_.clear();
  return std::nullopt;
}

WriteError CheckWritable(const std::string& target) {
  errno = 0;
  std::string problem;
  if (IsDirectory(target)) {
    problem = "it is a directory";
  } else {
    std::string pattern = TemporaryPattern(target);
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor >= 0) {
      ::close(descriptor);
      ::unlink(pattern.c_str());
      return std::nullopt;
    }
    problem = "no file can be created in " + Quoted(DirectoryOf(target));
  }
  return DescribeFailure(target, problem, errno);
}

WriteError WriteFilesInPlace(const std::vector<PendingFile>& files) {
  std::vector<StagedFile> staged;
  staged.reserve(files.size());
  for (const auto& file : files) {
    staged.emplace_back(file.path);
  }
  // Each file is produced and flushed in its own thread, so that encoding
  // one overlaps waiting for the disk with another.
  std::vector<std::future<WriteError>> work;
  for (std::size_t i = 0; i < files.size(); ++i) {
    work.push_back(
        std::async(std::launch::async | std::launch::deferred,
                   [&file = files[i], &target = staged[i]] { return target.Stage(file.write); }));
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
  std::set<std::string> directories;
  for (auto& file : staged) {
    if (auto error = file.Commit()) {
      return error;
    }
    directories.insert(DirectoryOf(file.Target()));
  }
  for (const auto& directory : directories) {
    SyncDirectory(directory);
  }
  return std::nullopt;
}

}  // namespace chaosplane::files
