// SPDX-License-Identifier: MIT
// The program's output targets: a target it cannot write fails the whole run
// and leaves every file as it was; a replaced file keeps its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "program_runner.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
namespace {

namespace fs = std::filesystem;
using namespace chaosplane::testing;

// Masking with 07777 keeps only permission, setuid, setgid and sticky bits and drops the file-type
// bits. A failed stat is recorded as a non-fatal failure and returns 0 from the zeroed struct.
mode_t PermissionsOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The mask can be read only by setting it, so it is set to 0 and put back at once.
mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A '@' in either field is replaced by the scratch path, which is known only once the test runs.
struct UnwritableCase {
  std::string target;   // "@" stands for the scratch directory
  std::string message;  // here too
};

void PrintTo(const UnwritableCase& unwritable, std::ostream* out) { *out << unwritable.target; }

// Only the first '@' is replaced, and text without one comes back unchanged. For example,
// "@/missing" in "/tmp/x" becomes "/tmp/x/missing".
std::string InDirectory(const std::string& text, const ScratchDirectory& directory) {
  const std::size_t at = text.find('@');
  return at == std::string::npos ? text
                                 : text.substr(0, at) + directory.Path() + text.substr(at + 1);
}

class UnwritableTargetTest : public ::testing::TestWithParam<UnwritableCase> {};

// A .png target goes to --output and anything else (here .csv) to --grid. The other option names a
// file the program could write, which must still not appear.
TEST_P(UnwritableTargetTest, FailsWithExitOneAndWritesNothing) {
  const ScratchDirectory directory;
  WriteFile(directory.File("keep.png"), "old picture");
  const std::string target = InDirectory(GetParam().target, directory);
  const std::string option = target.ends_with(".png") ? "--output" : "--grid";
  // The good output named beside the bad one must not be written either.
  const std::string other = option == "--output" ? "--grid" : "--output";
  const std::string otherFile = option == "--output" ? "keep.npy" : "keep.png";
  const ProgramResult result =
      RunProgram({option, target, other, otherFile, "--vertex", "1,1"}, directory.Path());

  // Exit status 1 marks a run that failed while writing, unlike status 2, which the option tests
  // expect for bad command lines.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "chaosplane-render: cannot write '" + target +
                            "': " + InDirectory(GetParam().message, directory) + "\n");
  EXPECT_EQ(ReadFile(directory.File("keep.png")), "old picture");
  // Only the file created before the run remains, so neither the other output nor any temporary
  // file was left.
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"keep.png"});
}

// Each case's parent directory either does not exist or, as with /proc, takes no new files.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableTargetTest,
    ::testing::Values(
        UnwritableCase{"@/missing/dir/picture.png",
                       "no file can be created in '@/missing/dir': No such file or directory"},
        UnwritableCase{"/proc/picture.png",
                       "no file can be created in '/proc': No such file or directory"},
        UnwritableCase{"/proc/counts.csv",
                       "no file can be created in '/proc': No such file or directory"}));

// A directory whose name ends in .png must be refused, with both it and its contents left as they
// were.
TEST(TargetDirectoryTest, DirectoryTargetIsRefusedAndLeftAlone) {
  const ScratchDirectory directory;
  fs::create_directory(directory.File("sub.png"));
  WriteFile(directory.File("sub.png/inside"), "contents");
  const ProgramResult result = RunProgram({"--output", "sub.png"}, directory.Path());

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "chaosplane-render: cannot write 'sub.png': it is a directory\n");
  EXPECT_TRUE(fs::is_directory(directory.File("sub.png")));
  EXPECT_EQ(ReadFile(directory.File("sub.png/inside")), "contents");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"sub.png"});
}

// The replaced file keeps its 0640 mode, while a new file gets 0666 less the current umask.
TEST(TargetReplacementTest, ExistingFileIsReplacedWholeAndKeepsItsPermissions) {
  const ScratchDirectory directory;
  WriteFile(directory.File("old.csv"), "stale");
  fs::permissions(directory.File("old.csv"), fs::perms(0640));
  const ProgramResult result =
      RunProgram({"--grid", "old.csv", "--output", "new.png"}, directory.Path());

  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string grid = ReadFile(directory.File("old.csv"));
  // The CSV holds one line per row of the 500-row grid.
  EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 500);
  EXPECT_EQ(PermissionsOf(directory.File("old.csv")), 0640U);
  EXPECT_EQ(PermissionsOf(directory.File("new.png")), 0666U & ~CurrentUmask());
  // No temporary file remains beside the two outputs.
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"new.png", "old.csv"}));
}

}  // namespace
}  // namespace chaosplane::cli::testing
