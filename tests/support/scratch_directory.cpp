// SPDX-License-Identifier: MIT
#include "scratch_directory.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace chaosplane::testing {

// mkdtemp overwrites the trailing XXXXXX of the pattern in place and creates the directory, so the
// pattern must be a writable copy that ends in those six characters. On failure the constructor
// throws, so no object and no destructor exist for a directory that was never made.
ScratchDirectory::ScratchDirectory() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "chaosplane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch directory");
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code overload stops remove_all from throwing out of a destructor; a directory that
  // cannot be removed is left behind without notice.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no set order, so the names are sorted before a test compares them.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty string, the same as an empty file.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  // The temporary stream is flushed and closed at the end of this statement; a failed write goes
  // unreported.
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace chaosplane::testing
