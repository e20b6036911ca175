// SPDX-License-Identifier: MIT
// Whole files from outside: read as they are, refused with the reason when
// they are missing, not regular files or over the limit.
#include "files/file_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace chaosplane::files {
namespace {

// Each test gets a fresh temporary directory, removed afterwards.
class FileReaderTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX inside the buffer, so pattern becomes the created path. A failure
  // stops the test before it runs.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "file-reader-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  // remove_all also removes files and pipes a test made inside the directory.
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is returned. Binary mode keeps the bytes unchanged.
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = directory_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string directory_;
};

// The embedded NUL checks that every byte is read. A limit equal to the size is accepted, and an
// empty file with a limit of 0 gives an empty string.
TEST_F(FileReaderTest, ReadsEveryByteUpToTheLimit) {
  std::string content(200000, 'a');
  content[5] = '\0';
  const std::string path = Write("exact", content);
  const FileContent read = ReadWholeFile(path, content.size());
  ASSERT_TRUE(read.bytes) << read.error;
  EXPECT_EQ(*read.bytes, content);
  EXPECT_EQ(ReadWholeFile(Write("empty", ""), 0).bytes, std::string());
}

// A limit one byte below the size is refused. A directory is refused as not a regular file, with
// no bytes returned.
TEST_F(FileReaderTest, RefusesWithTheFileAndTheReason) {
  const std::string large = Write("large", std::string(70000, 'b'));
  EXPECT_EQ(ReadWholeFile(large, 69999).error,
            "cannot read '" + large + "': it is larger than 69999 bytes");
  const std::string missing = directory_ + "/missing";
  EXPECT_EQ(ReadWholeFile(missing, 10).error,
            "cannot read '" + missing + "': it cannot be opened: No such file or directory");
  EXPECT_EQ(ReadWholeFile(directory_, 10).error,
            "cannot read '" + directory_ + "': it is not a regular file");
  EXPECT_FALSE(ReadWholeFile(directory_, 10).bytes);
}

// A named pipe nobody writes to would block a plain open for ever.
TEST_F(FileReaderTest, RefusesANamedPipeAtOnce) {
  // mkfifo makes a pipe with no writer, which the reader must refuse without blocking.
  const std::string pipe = directory_ + "/pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const FileContent read = ReadWholeFile(pipe, 10);
  EXPECT_FALSE(read.bytes);
  EXPECT_EQ(read.error, "cannot read '" + pipe + "': it is not a regular file");
}

TEST_F(FileReaderTest, NamesAFileWithRawBytesEscaped) {
  // The name holds a non-ASCII byte, a newline and a quote, and each appears escaped in the
  // message.
  const std::string missing = directory_ + "/bad\xb7\n'name";
  EXPECT_EQ(ReadWholeFile(missing, 10).error,
            "cannot read '" + directory_ +
                "/bad\\xb7\\n\\'name': it cannot be opened: No such file or directory");
}

}  // namespace
}  // namespace chaosplane::files
