// SPDX-License-Identifier: MIT
#include "child_streams.h"

#include <fcntl.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "scratch_directory.h"

namespace chaosplane::testing {
namespace {

std::string NewDirectory() {
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string
  // passed by data().
  std::string pattern = (std::filesystem::temp_directory_path() / "child-streams-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    // Throwing here means a ChildStreams is never constructed without its directory.
    throw std::runtime_error("cannot create a directory for a child's streams");
  }
  return pattern;
}

}  // namespace

ChildStreams::ChildStreams(const std::string& outPath)
    : directory_(NewDirectory()), outPath_(outPath.empty() ? directory_ + "/out" : outPath) {
  const std::string errPath = directory_ + "/err";
  posix_spawn_file_actions_init(&actions_);
  // The spawned child's descriptors 1 and 2 are opened on these files, truncated, with owner-only
  // 0600 permissions.
  posix_spawn_file_actions_addopen(&actions_, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions_, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
}

ChildStreams::~ChildStreams() {
  posix_spawn_file_actions_destroy(&actions_);
  std::error_code ignored;
  // Removes the directory with err and the default out. A caller-given outPath elsewhere is left
  // in place, and errors are ignored so the destructor does not throw.
  std::filesystem::remove_all(directory_, ignored);
}

std::string ChildStreams::Out() const { return ReadFile(outPath_); }
std::string ChildStreams::Err() const { return ReadFile(directory_ + "/err"); }

std::vector<char*> ArgumentPointers(std::vector<std::string>& words) {
  // The pointers point into words, so words must outlive them and not change. The trailing nullptr
  // ends the list as an argv.
  std::vector<char*> pointers;
  for (auto& word : words) {
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace chaosplane::testing
