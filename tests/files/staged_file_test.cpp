// SPDX-License-Identifier: MIT
// A target is either left as it was or replaced by a complete file; no
// temporary stays behind.
#include "files/staged_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "files/file_transaction.h"
#include "files/write_checks.h"
#include "scratch_directory.h"

namespace chaosplane::files {
namespace {

namespace fs = std::filesystem;
using chaosplane::testing::ReadFile;
using chaosplane::testing::ScratchDirectory;
using chaosplane::testing::WriteFile;

// Each PendingFile built here hands its whole content to the sink in one call and returns an empty
// string. The half-way writer below shows that a non-empty return becomes the reason after "cannot
// write '<path>': ".
PendingFile Pending(const std::string& path, const std::string& content) {
  // The content is captured by value, so the writer keeps its own copy after Pending returns.
  return {path, [content](const ByteSink& sink) {
            sink(content);
            return std::string();
          }};
}

TEST(StagedFileTest, UncommittedStageLeavesTheTargetAsItWas) {
  const ScratchDirectory directory;
  const std::string target = directory.File("picture.png");
  WriteFile(target, "old");
  {
    // Stage writes into a temporary while the target keeps its old bytes, and this block ends
    // without Commit.
    StagedFile staged(target);
    ASSERT_EQ(staged.Stage("new content"), std::nullopt);
    EXPECT_EQ(ReadFile(staged.TemporaryPath()), "new content");
    // The temporary sits in the target's own directory, so the later rename into place stays
    // within that directory.
    EXPECT_EQ(fs::path(staged.TemporaryPath()).parent_path(), fs::path(directory.Path()));
    EXPECT_EQ(ReadFile(target), "old");
  }
  // Leaving the scope without Commit has removed the temporary, so only picture.png is left in the
  // directory.
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"picture.png"});
}

// The target vanishes after the swap, so the old content cannot be swapped
// back and stays beside it; a moved object still says where.
TEST(StagedFileTest, MovedFileStillNamesTheOldContentItKept) {
  const ScratchDirectory directory;
  const std::string target = directory.File("picture.png");
  WriteFile(target, "old");
  StagedFile staged(target);
  ASSERT_EQ(staged.Stage("new"), std::nullopt);
  ASSERT_EQ(staged.Commit(), std::nullopt);
  fs::remove(target);
  // A true result from Restore means the old content was linked back at the target, so there is no
  // kept file to check.
  if (staged.Restore()) {
    GTEST_SKIP() << "the file system cannot swap files, so the old content went back by a link";
  }
  const std::string kept = staged.KeptOldPath();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(ReadFile(kept), "old");

  // The move must carry both the kept path and the target into the new object.
  const StagedFile moved(std::move(staged));
  EXPECT_EQ(moved.KeptOldPath(), kept);
  EXPECT_EQ(moved.Target(), target);
}

TEST(StagedFileTest, FailureOfOneFileLeavesEveryTargetUntouched) {
  const ScratchDirectory directory;
  WriteFile(directory.File("a.png"), "old a");
  // b.npy is made a directory, so only the second of the two files cannot be written.
  fs::create_directory(directory.File("b.npy"));
  // a.png is listed first and could be staged, yet it keeps its old content when the second file
  // fails.
  const WriteError error = WriteFilesInPlace(
      {Pending(directory.File("a.png"), "new a"), Pending(directory.File("b.npy"), "new b")});

  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "cannot write '" + directory.File("b.npy") + "': it is a directory");
  EXPECT_EQ(ReadFile(directory.File("a.png")), "old a");
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"a.png", "b.npy"}));
}

TEST(StagedFileTest, AllFilesAreWrittenWhenAllCanBe) {
  const ScratchDirectory directory;
  WriteFile(directory.File("a.png"), "old a");
  // b.csv did not exist and gets empty content, yet it is still created as a regular file.
  ASSERT_EQ(WriteFilesInPlace(
                {Pending(directory.File("a.png"), "new a"), Pending(directory.File("b.csv"), "")}),
            std::nullopt);
  EXPECT_EQ(ReadFile(directory.File("a.png")), "new a");
  EXPECT_TRUE(fs::is_regular_file(directory.File("b.csv")));
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"a.png", "b.csv"}));
}

// A writer that gives up half-way, after part of its file is on the disk.
TEST(StagedFileTest, WriterFailingHalfWayLeavesNoPartialFile) {
  const ScratchDirectory directory;
  WriteFile(directory.File("a.npy"), "old a");
  // The second writer has already sent 100000 bytes to its sink when it returns its reason, and
  // none of those bytes may survive.
  const WriteError error =
      WriteFilesInPlace({Pending(directory.File("a.npy"), "new a"),
                         PendingFile{directory.File("b.png"), [](const ByteSink& sink) {
                                       sink(std::string(100000, 'x'));
                                       return std::string("PNG encoding failed: test");
                                     }}});

  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "cannot write '" + directory.File("b.png") + "': PNG encoding failed: test");
  EXPECT_EQ(ReadFile(directory.File("a.npy")), "old a");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"a.npy"});
}

TEST(StagedFileTest, CheckFindsUnwritableTargetsWithoutLeavingFiles) {
  const ScratchDirectory directory;
  // A new name in an existing directory passes. A missing parent directory and a path that is
  // itself a directory are each refused, and none of the three checks creates a file.
  EXPECT_EQ(CheckWritable(directory.File("fine.png")), std::nullopt);
  EXPECT_TRUE(CheckWritable(directory.File("none/such.png")));
  EXPECT_TRUE(CheckWritable(directory.Path()));
  EXPECT_TRUE(directory.Entries().empty());
}

// A rename that fails after others succeeded: the directory of the second
// target moves away just before the renames, which no check beforehand can see.
struct LateFailureCase {
  // Whether a.png exists before the write.
  bool firstExists;
  // Whether sub/b.npy exists before the write.
  bool secondExists;
};

class LateRenameFailureTest : public ::testing::TestWithParam<LateFailureCase> {};

TEST_P(LateRenameFailureTest, PutsBackWhatWasAlreadyReplaced) {
  const ScratchDirectory directory;
  fs::create_directory(directory.File("sub"));
  if (GetParam().firstExists) {
    WriteFile(directory.File("a.png"), "old a");
  }
  if (GetParam().secondExists) {
    WriteFile(directory.File("sub/b.npy"), "old b");
  }
  WriteControl control;
  // beforeCommit runs just before the renames. Moving sub away then makes the rename into
  // sub/b.npy fail.
  control.beforeCommit = [&directory]() -> WriteError {
    fs::rename(directory.File("sub"), directory.File("moved"));
    return std::nullopt;
  };
  const WriteError error = WriteFilesInPlace(
      {Pending(directory.File("a.png"), "new a"), Pending(directory.File("sub/b.npy"), "new b")},
      control);

  ASSERT_TRUE(error);
  // The reason ends with the system's text for a missing path.
  EXPECT_EQ(*error, "cannot write '" + directory.File("sub/b.npy") +
                        "': renaming into place failed: No such file or directory");
  // a.png, renamed into place before the failure, is put back to "old a" when it existed and
  // removed when it did not. "moved" is the renamed sub.
  if (GetParam().firstExists) {
    EXPECT_EQ(ReadFile(directory.File("a.png")), "old a");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"a.png", "moved"}));
  } else {
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"moved"});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LateRenameFailureTest,
                         ::testing::Values(LateFailureCase{true, true},
                                           LateFailureCase{true, false},
                                           LateFailureCase{false, true}));

TEST(StagedFileTest, RefusalJustBeforeTheRenamesChangesNothing) {
  const ScratchDirectory directory;
  WriteFile(directory.File("a.png"), "old a");
  WriteControl control;
  control.beforeCommit = []() -> WriteError { return "summary failed"; };
  const WriteError error = WriteFilesInPlace(
      {Pending(directory.File("a.png"), "new a"), Pending(directory.File("b.csv"), "new b")},
      control);

  // A hook's error comes back as it is, without the "cannot write" prefix, and b.csv is never
  // created.
  EXPECT_EQ(error, "summary failed");
  EXPECT_EQ(ReadFile(directory.File("a.png")), "old a");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"a.png"});
}

// Cancelled while the content is produced, or only once it is staged.
TEST(StagedFileTest, CancelledWriteLeavesNothingBehind) {
  // The counter decides where the write stops. With 0, the first call gives 1 > 0 and cancels at
  // once. With 1, the first call gives 1 > 1, which is false, so the write goes on, and the second
  // call gives 2 > 1 and cancels.
  for (const int askedBeforeStop : {0, 1}) {
    const ScratchDirectory directory;
    WriteFile(directory.File("a.png"), "old a");
    // std::atomic cannot be copied and the std::function in control needs a copyable lambda, so
    // the counter is held through a shared_ptr that every copy of the lambda shares.
    auto asked = std::make_shared<std::atomic<int>>(0);
    WriteControl control;
    control.cancelled = [asked, askedBeforeStop] { return ++*asked > askedBeforeStop; };
    const WriteError error =
        WriteFilesInPlace({Pending(directory.File("a.png"), "new a")}, control);

    ASSERT_TRUE(error) << askedBeforeStop;
    // Both stopping points give the same "interrupted" reason and leave a.png and the directory as
    // they were.
    EXPECT_EQ(*error, "cannot write '" + directory.File("a.png") + "': interrupted");
    EXPECT_EQ(ReadFile(directory.File("a.png")), "old a");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"a.png"});
  }
}

// The staging name must fit where the target's name only just does.
TEST(StagedFileTest, NamesUpToTheLongestAllowedAreWritten) {
  for (const std::size_t length : {240U, 247U, 248U, 254U, 255U}) {
    const ScratchDirectory directory;
    // The whole name is length characters long: for 255 that is 251 letters followed by ".png".
    const std::string name = std::string(length - 4, 'n') + ".png";
    WriteFile(directory.File(name), "old");
    ASSERT_EQ(WriteFilesInPlace({Pending(directory.File(name), "new")}), std::nullopt) << length;
    EXPECT_EQ(ReadFile(directory.File(name)), "new");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{name});
  }
}

TEST(StagedFileTest, ImmutableTargetIsRefusedBeforeAnyRename) {
  const ScratchDirectory directory;
  WriteFile(directory.File("a.png"), "old a");
  WriteFile(directory.File("b.npy"), "old b");
  if (std::system(("chattr +i '" + directory.File("b.npy") + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +i needs root and a file system with attributes";
  }
  const WriteError error = WriteFilesInPlace(
      {Pending(directory.File("a.png"), "new a"), Pending(directory.File("b.npy"), "new b")});
  // The attribute is cleared before any ASSERT can return early, so the scratch directory can
  // still remove b.npy afterwards.
  EXPECT_EQ(std::system(("chattr -i '" + directory.File("b.npy") + "'").c_str()), 0);

  ASSERT_TRUE(error);
  EXPECT_EQ(*error,
            "cannot write '" + directory.File("b.npy") + "': it is immutable or append-only");
  // a.png comes first yet is unchanged too, so the immutable target was refused before any rename.
  EXPECT_EQ(ReadFile(directory.File("a.png")), "old a");
  EXPECT_EQ(ReadFile(directory.File("b.npy")), "old b");
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"a.png", "b.npy"}));
}

}  // namespace
}  // namespace chaosplane::files
