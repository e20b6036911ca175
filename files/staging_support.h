// SPDX-License-Identifier: MIT
#pragma once

// Small pieces shared by the staged file, the checks made before writing and
// the writing of several files at once. For files/ only.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/printable_text.h"

namespace chaosplane::files {

inline constexpr const char* kInterrupted = "interrupted";

inline std::string Quoted(const std::string& path) { return QuotedText(path); }

inline std::string DirectoryOf(const std::string& target) {
  const std::filesystem::path parent = std::filesystem::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// "cannot write '<target>': <what>: <system error>", the last part only when
// the system reported one.
inline std::string DescribeFailure(const std::string& target, const std::string& what, int error) {
  std::string message = "cannot write " + Quoted(target) + ": " + what;
  if (error != 0) {
    message += ": " + std::error_code(error, std::generic_category()).message();
  }
  return message;
}

inline bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the file system lacks a rename flag (so the plain form is used).
inline bool Unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace chaosplane::files
