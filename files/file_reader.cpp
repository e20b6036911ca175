// SPDX-License-Identifier: MIT
#include "files/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "files/printable_text.h"

namespace chaosplane::files {
namespace {

std::string Failure(const std::string& path, const std::string& what, int error = 0) {
  std::string message = "cannot read " + QuotedText(path) + ": " + what;
  if (error != 0) {
    message += ": " + std::error_code(error, std::generic_category()).message();
  }
  return message;
}

std::string TooLarge(const std::string& path, std::size_t limit) {
  return Failure(path, "it is larger than " + std::to_string(limit) + " bytes");
}

// Closes the descriptor when the reading is done. The open does not block, so
// a named pipe without a writer or a device is refused instead of waited on.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  ~OpenFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

FileContent ReadWholeFile(const std::string& path, std::size_t limit) {
  const OpenFile file(path);
  if (file.Descriptor() < 0) {
    return {std::nullopt, Failure(path, "it cannot be opened", errno)};
  }
  struct stat status {};
  if (::fstat(file.Descriptor(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {std::nullopt, Failure(path, "it is not a regular file")};
  }
  const int flags = ::fcntl(file.Descriptor(), F_GETFL);
  if (flags < 0 || ::fcntl(file.Descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return {std::nullopt, Failure(path, "it cannot be opened", errno)};
  }
  // Refused from its size before any of it is read; the reading below still
  // stops at the limit, since the file may grow meanwhile.
  if (static_cast<std::uintmax_t>(status.st_size) > limit) {
    return {std::nullopt, TooLarge(path, limit)};
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.Descriptor(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return {std::nullopt, Failure(path, "reading failed", errno)};
    }
    if (got == 0) {
      return {std::move(bytes), {}};
    }
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      return {std::nullopt, TooLarge(path, limit)};
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace chaosplane::files
