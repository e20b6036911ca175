// SPDX-License-Identifier: MIT
#pragma once

#include <spawn.h>

#include <string>
#include <vector>

namespace chaosplane::testing {

// The file actions of a child process whose standard output and error go to
// files, read back once it has ended. Standard output goes to outPath when
// one is given, else to a scratch file as standard error does.
class ChildStreams {
 public:
  explicit ChildStreams(const std::string& outPath = {});
  ~ChildStreams();
  ChildStreams(const ChildStreams&) = delete;
  ChildStreams& operator=(const ChildStreams&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const std::string& Directory() const { return directory_; }
  std::string Out() const;
  std::string Err() const;

 private:
  std::string directory_;
  std::string outPath_;
  posix_spawn_file_actions_t actions_;
};

// The words as the null-ended pointer list that exec takes; the words must
// outlive it.
std::vector<char*> ArgumentPointers(std::vector<std::string>& words);

}  // namespace chaosplane::testing
