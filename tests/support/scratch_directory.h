// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace chaosplane::testing {

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }
  // The path of an entry inside the directory.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The names of the entries, hidden ones included, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace chaosplane::testing
