// SPDX-License-Identifier: MIT
// A file over the limit is refused from its size, before any of it is read:
// a process that cannot hold even a part of it still refuses it with the
// reason, where reading it up to the limit would run out of memory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/file_reader.h"

namespace chaosplane::files {
namespace {

constexpr std::size_t kMebibyte = std::size_t{1024} * 1024;

// Lets the process map only `more` bytes beyond what it has mapped now.
void LimitAddressSpace(std::size_t more) {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const auto mapped = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const rlimit limit{mapped + more, mapped + more};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) {
    std::_Exit(3);
  }
}

class OversizedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "oversized-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // A file of the given size that holds no data on disk.
  std::string Sparse(std::size_t size) const {
    const std::string path = directory_ + "/sparse";
    std::ofstream(path, std::ios::binary).flush();
    std::filesystem::resize_file(path, size);
    return path;
  }

  std::string directory_;
};

TEST_F(OversizedFileTest, IsRefusedWithoutBeingRead) {
  const std::size_t limit = 512 * kMebibyte;
  const std::string path = Sparse(2 * limit);
  const std::string expected = "cannot read '" + path + "': it is larger than 536870912 bytes";
  EXPECT_EXIT(
      {
        LimitAddressSpace(64 * kMebibyte);
        const FileContent read = ReadWholeFile(path, limit);
        std::_Exit(!read.bytes && read.error == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace chaosplane::files
