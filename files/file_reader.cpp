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
  // The system's message for the error number is appended only when one was given.
  if (error != 0) {
    message += ": " + std::error_code(error, std::generic_category()).message();
  }
  return message;
}

std::string TooLarge(const std::string& path, std::size_t limit) {
  return Failure(path, "it is larger than " + std::to_string(limit) + " bytes");
}

}  // namespace

// The open does not block, so a named pipe without a writer or a device is
// refused instead of waited on.
FileInPieces::FileInPieces(const std::string& path, std::size_t limit)
    : path_(path),
      limit_(limit),
      descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
  // Every failure is kept in error_, and NextPiece then returns nothing.
  if (descriptor_ < 0) {
    error_ = Failure(path, "it cannot be opened", errno);
    return;
  }
  struct stat status {};
  // Directories, pipes and devices are refused here.
  if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
    error_ = Failure(path, "it is not a regular file");
    return;
  }
  const int flags = ::fcntl(descriptor_, F_GETFL);
  // O_NONBLOCK is cleared again, so that the reads that follow wait for data as usual.
  if (flags < 0 || ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error_ = Failure(path, "it cannot be opened", errno);
    return;
  }
  // Refused from its size before any of it is read; the reading still stops
  // at the limit, since the file may grow meanwhile.
  size_ = static_cast<std::uintmax_t>(status.st_size);
  // The descriptor stays open after this refusal and is closed by the destructor.
  if (size_ > limit) {
    error_ = TooLarge(path, limit);
  }
}

FileInPieces::~FileInPieces() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

// An empty view stands for both the end of the file and an error, which the caller tells apart
// through Error(); a view points into buffer_, which the next call overwrites.
std::string_view FileInPieces::NextPiece() {
  constexpr std::size_t kPieceSize = 65536;
  if (!error_.empty()) {
    return {};
  }
  buffer_.resize(kPieceSize);
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer_.data(), buffer_.size());
    // A read cut short by a signal is retried.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error_ = Failure(path_, "reading failed", errno);
      return {};
    }
    read_ += static_cast<std::size_t>(got);
    // The count runs over all pieces since the open or the last Rewind, so growth after the size
    // check is caught too.
    if (read_ > limit_) {
      error_ = TooLarge(path_, limit_);
      return {};
    }
    return {buffer_.data(), static_cast<std::size_t>(got)};
  }
}

void FileInPieces::Rewind() {
  // lseek returns the new offset, so 0 means success; after an error no seek is tried, and read_
  // is reset either way, so the limit applies afresh.
  if (error_.empty() && ::lseek(descriptor_, 0, SEEK_SET) != 0) {
    error_ = Failure(path_, "reading failed", errno);
  }
  read_ = 0;
}

FileContent ReadWholeFile(const std::string& path, std::size_t limit) {
  FileInPieces file(path, limit);
  return ReadRest(file);
}

FileContent ReadRest(FileInPieces& file) {
  std::string bytes;
  if (file.Error().empty()) {
    // The reported size is only a hint for the reservation, taken only when the file was opened
    // without error.
    bytes.reserve(static_cast<std::size_t>(file.Size()));
  }
  for (std::string_view piece = file.NextPiece(); !piece.empty(); piece = file.NextPiece()) {
    bytes.append(piece);
  }
  // Any error drops what was read and returns only the message.
  if (!file.Error().empty()) {
    return {std::nullopt, file.Error()};
  }
  return {std::move(bytes), {}};
}

}  // namespace chaosplane::files
