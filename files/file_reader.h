// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chaosplane::files {

struct FileContent {
  std::optional<std::string> bytes;
  std::string error;  // one line naming the file and the reason; empty on success
};

// The whole content of a file from outside, refused when it is not a
// regular file, cannot be read or holds more than limit bytes.
FileContent ReadWholeFile(const std::string& path, std::size_t limit);

// A file from outside, opened with ReadWholeFile's checks and read a piece
// at a time, so that a reader need not keep all of it.
class FileInPieces {
 public:
  FileInPieces(const std::string& path, std::size_t limit);
  ~FileInPieces();
  FileInPieces(const FileInPieces&) = delete;
  FileInPieces& operator=(const FileInPieces&) = delete;

  // Why the file cannot be read, naming it; empty while all is well.
  const std::string& Error() const { return error_; }
  std::uintmax_t Size() const { return size_; }
  // The next piece; empty at the end, and empty with Error() set when the
  // reading fails or passes the limit.
  std::string_view NextPiece();
  // Back to the start, for another reading.
  void Rewind();

 private:
  std::string path_;
  std::size_t limit_;
  int descriptor_ = -1;
  std::uintmax_t size_ = 0;
  std::size_t read_ = 0;
  std::vector<char> buffer_;
  std::string error_;
};

// The rest of the file, from where its reading is.
FileContent ReadRest(FileInPieces& file);

}  // namespace chaosplane::files
