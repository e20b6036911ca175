// SPDX-License-Identifier: MIT
// Fractint .ifs files from outside: the entries a program draws, and the
// one-line refusals of the files and entries it cannot draw.
#include "files/ifs_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_name.h"

namespace chaosplane::files {
namespace {

constexpr const char* kFern =
    "fern {\n"
    "   0    0    0  .16 0   0 .01\n"
    "  .85  .04 -.04 .85 0 1.6 .85\n"
    "  .2  -.26  .23 .22 0 1.6 .07\n"
    " -.15  .28  .26 .24 0 .44 .07\n"
    "  }\n";

// The six coefficients a to f come first, then the probability p.
IfsMap Map(double a, double b, double c, double d, double e, double f, double p) {
  return {{a, b, c, d, e, f}, p};
}

// entry is the name asked for, or nullopt for the first entry. foundName is the name as spelled in
// the file.
struct GoodCase {
  const char* name;
  std::string text;
  std::optional<std::string> entry;
  std::string foundName;
  std::vector<IfsMap> maps;
};

class GoodIfsTest : public ::testing::TestWithParam<GoodCase> {};

// A found entry comes with an empty error and is never 3-D.
TEST_P(GoodIfsTest, ReadsTheEntry) {
  const GoodCase& c = GetParam();
  const IfsRead read = FindIfsEntry(c.text, "test.ifs", c.entry);
  ASSERT_TRUE(read.entry) << read.error;
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.entry->name, c.foundName);
  EXPECT_FALSE(read.entry->threeD);
  EXPECT_EQ(read.entry->maps, c.maps);
}

const std::vector<IfsMap> kFernMaps = {
    Map(0, 0, 0, .16, 0, 0, .01), Map(.85, .04, -.04, .85, 0, 1.6, .85),
    Map(.2, -.26, .23, .22, 0, 1.6, .07), Map(-.15, .28, .26, .24, 0, .44, .07)};
// Two half-scale maps, the second shifted by e = 1, each with probability .5.
const std::vector<IfsMap> kTwo = {Map(.5, 0, 0, .5, 0, 0, .5), Map(.5, 0, 0, .5, 1, 0, .5)};

// Cases cover choosing the first entry or one by name, names matched without regard to case,
// separators and comments, and the probability ends.
INSTANTIATE_TEST_SUITE_P(
    Files, GoodIfsTest,
    ::testing::Values(
        GoodCase{"fern", kFern, std::nullopt, "fern", kFernMaps},
        // The first entry, when none is named, even a 3-D one after it.
        GoodCase{"first", std::string(kFern) + "3dfern (3D) {\n 1 2 3 4 5 6 7 8 9 10 11 12 1\n}\n",
                 std::nullopt, "fern", kFernMaps},
        // By name, without regard to case, past entries that cannot be drawn.
        GoodCase{"by_name",
                 "3dfern (3D) {\n 1 2 3\n}\nbroken { 1 2 }\n" + std::string(kFern) +
                     "two {.5 0 0 .5 0 0 .5 .5 0 0 .5 1 0 .5}\n",
                 "FeRn", "fern", kFernMaps},
        GoodCase{"first_of_the_same_name",
                 "Two {.5 0 0 .5 0 0 .5 .5 0 0 .5 1 0 .5}\ntwo { 1 0 0 1 0 0 1 }\n", "two", "Two",
                 kTwo},
        // Blanks, tabs, commas and line breaks separate; ';' comments to the
        // line's end, the numbers on the name's line and beside the braces.
        GoodCase{"separators",
                 "; a file of maps\n\n  two\t{ ; the first map\n.5,0,0,.5\t0 0\r\n.5 ; p\n"
                 "+.5 , 0 ,, 0 .5 1 0 5e-1}\n",
                 std::nullopt, "two", kTwo},
        // After '}', the line may open the next entry.
        GoodCase{"two_on_a_line", "a { 1 0 0 1 0 0 1 } two { .5 0 0 .5 0 0 .5\n.5 0 0 .5 1 0 .5 }",
                 "two", "two", kTwo},
        // A probability of 0 and one of 1 are kept.
        GoodCase{"probability_ends",
                 "z { 1 0 0 1 0 0 0 .5 0 0 .5 0 0 1 }",
                 std::nullopt,
                 "z",
                 {Map(1, 0, 0, 1, 0, 0, 0), Map(.5, 0, 0, .5, 0, 0, 1)}}),
    chaosplane::testing::CaseName());

// 100 maps are accepted and a 101st is refused. The error gives the entry's opening line, 1.
TEST(IfsFileTest, HoldsAtMostOneHundredMaps) {
  std::string most = "most {\n";
  for (int i = 0; i < 100; ++i) {
    most += ".5 0 0 .5 1 2 .01\n";
  }
  const IfsRead read = FindIfsEntry(most + "}\n", "m.ifs", std::nullopt);
  ASSERT_TRUE(read.entry) << read.error;
  EXPECT_EQ(read.entry->maps.size(), 100U);
  EXPECT_EQ(read.entry->maps[99], Map(.5, 0, 0, .5, 1, 2, .01));
  // The same hundred maps with one more added.
  const IfsRead over = FindIfsEntry(most + ".5 0 0 .5 1 2 .01\n}\n", "m.ifs", std::nullopt);
  EXPECT_EQ(over.error,
            "cannot read 'm.ifs': entry 'most' at line 1: it holds 101 maps, more than 100");
}

// " 1 1 ... 1", count ones.
std::string Ones(int count) {
  // Builds count numbers, each a separating blank and 1, for entries of a chosen size.
  std::string ones;
  for (int i = 0; i < count; ++i) {
    ones += " 1";
  }
  return ones;
}

// The file text, the entry asked for, and the single-line error expected.
struct BadCase {
  const char* name;
  std::string text;
  std::optional<std::string> entry;
  std::string error;
};

class BadIfsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadIfsTest, IsRefusedInOneLine) {
  const BadCase& c = GetParam();
  const IfsRead read = FindIfsEntry(c.text, "bad.ifs", c.entry);
  // A refusal carries no entry.
  EXPECT_FALSE(read.entry);
  EXPECT_EQ(read.error, c.error);
}

// The first cases fault an entry and name it with its line. The later cases, from missing_name on,
// fault the file whichever entry is asked for. 701 numbers is 100 maps plus one, so the count is
// reported even past the most maps kept.
INSTANTIATE_TEST_SUITE_P(
    Files, BadIfsTest,
    ::testing::Values(
        BadCase{
            "three_d", "ok { 1 0 0 1 0 0 1 }\n\n3dfern (3d) {\n 1 2 3 4 5 6 7 8 9 10 11 12 1\n}",
            "3DFERN",
            "cannot read 'bad.ifs': entry '3dfern' at line 3: a 3-D entry, which cannot be drawn"},
        BadCase{
            "three_d_first", "solid (3D) { 1 2 3 4 5 6 7 8 9 10 11 12 1 }\nok { 1 0 0 1 0 0 1 }",
            std::nullopt,
            "cannot read 'bad.ifs': entry 'solid' at line 1: a 3-D entry, which cannot be drawn"},
        BadCase{
            "count", "\n\nsix {\n .5 0 0 .5 0 0\n}\n", std::nullopt,
            "cannot read 'bad.ifs': entry 'six' at line 3: it holds 6 numbers, not a multiple of 7 "
            "(a b c d e f p for each map)"},
        // Numbers past the most maps are counted, not kept.
        BadCase{"count_past_the_limit", "many {" + Ones(701) + "}", std::nullopt,
                "cannot read 'bad.ifs': entry 'many' at line 1: it holds 701 numbers, not a "
                "multiple of 7 "
                "(a b c d e f p for each map)"},
        BadCase{"empty", "hollow {\n ; nothing here\n}\n", std::nullopt,
                "cannot read 'bad.ifs': entry 'hollow' at line 1: it holds no numbers"},
        BadCase{
            "infinite", "a {\n 1 0 0 1 0 0 1\n 1 inf 0 1 0 0 1\n}", std::nullopt,
            "cannot read 'bad.ifs': entry 'a' at line 1: line 3 has 'inf', not a finite number"},
        BadCase{
            "not_a_number_value", "a { 1 0 0 1 0 0 1 1 nan 0 1 0 0 1 }", std::nullopt,
            "cannot read 'bad.ifs': entry 'a' at line 1: line 1 has 'nan', not a finite number"},
        BadCase{
            "overflow", "a {\n1e999 0 0 1 0 0 1 }", std::nullopt,
            "cannot read 'bad.ifs': entry 'a' at line 1: line 2 has '1e999', beyond the range of a "
            "double-precision number"},
        BadCase{"word", "a {\n1 0 0 1 0 zero 1 }", std::nullopt,
                "cannot read 'bad.ifs': entry 'a' at line 1: line 2 has 'zero', not a number"},
        BadCase{"brace_inside", "a {\n1 0 0 1 0 0 1 {\n}", std::nullopt,
                "cannot read 'bad.ifs': entry 'a' at line 1: line 2 has '{', not a number"},
        BadCase{"probability", "a {\n1 0 0 1 0 0 1\n.5 0 0 .5 0 0 -0.1 }", std::nullopt,
                "cannot read 'bad.ifs': entry 'a' at line 1: line 3: map 2's probability must be "
                "from 0 to 1"},
        // Faults of the file as a whole, whichever entry is asked for.
        BadCase{"missing_name", "ok { 1 0 0 1 0 0 1 }\n  { 1 0 0 1 0 0 1 }", "ok",
                "cannot read 'bad.ifs': line 2 has a '{' without an entry name before it"},
        BadCase{"missing_name_of_3d", "(3D) { 1 }", std::nullopt,
                "cannot read 'bad.ifs': line 1 has a '{' without an entry name before it"},
        BadCase{
            "brace_on_the_next_line", "fern\n{ 1 0 0 1 0 0 1 }", std::nullopt,
            "cannot read 'bad.ifs': line 1 has 'fern' outside an entry; an entry starts with its "
            "name and '{' on one line"},
        BadCase{
            "two_words", "my fern { 1 0 0 1 0 0 1 }", std::nullopt,
            "cannot read 'bad.ifs': line 1 names an entry 'my fern'; a name is one word, followed "
            "by '{' or '(3D) {'"},
        BadCase{"unclosed", "ok { 1 0 0 1 0 0 1 }\nopen {\n 1 0 0 1 0 0 1\n", "ok",
                "cannot read 'bad.ifs': entry 'open' at line 2 has no closing '}'"},
        BadCase{"no_entry", "; only a comment\n\n", std::nullopt,
                "cannot read 'bad.ifs': it holds no entry"},
        BadCase{"no_such_name", kFern, "leaf",
                "cannot read 'bad.ifs': it has no entry named 'leaf'"},
        // A control character in a name is written as an escape.
        BadCase{"printable", "a\x1b { }", std::nullopt,
                "cannot read 'bad.ifs': entry 'a\\x1b' at line 1: it holds no numbers"}),
    chaosplane::testing::CaseName());

// The same temporary-directory fixture as for the file reader, for tests that read from disk.
class IfsFileOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ifs-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = directory_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string directory_;
};

// The file is found by name past an earlier entry. The error for a missing name gives the real
// path.
TEST_F(IfsFileOnDiskTest, ReadsAFileByName) {
  const std::string path = Write("maps.ifs", "x { 1 0 0 1 0 0 1 }\n" + std::string(kFern));
  const IfsRead read = ReadIfsEntry(path, "fern");
  ASSERT_TRUE(read.entry) << read.error;
  EXPECT_EQ(read.entry->maps, kFernMaps);
  EXPECT_EQ(ReadIfsEntry(path, "leaf").error,
            "cannot read '" + path + "': it has no entry named 'leaf'");
}

// The file is one byte past the limit, so the message shows MaxIfsBytes as 16777216. Listing
// refuses the same file with the same message.
TEST_F(IfsFileOnDiskTest, RefusesAFileTooLargeOrOfAnotherKind) {
  // One byte past the limit, all of it a comment.
  const std::string large = Write("large.ifs", ";" + std::string(MaxIfsBytes, 'x'));
  EXPECT_EQ(ReadIfsEntry(large, std::nullopt).error,
            "cannot read '" + large + "': it is larger than 16777216 bytes");
  EXPECT_EQ(ListIfsFile(large).error,
            "cannot read '" + large + "': it is larger than 16777216 bytes");
  EXPECT_EQ(ReadIfsEntry(directory_, std::nullopt).error,
            "cannot read '" + directory_ + "': it is not a regular file");
  const std::string pipe = directory_ + "/pipe.ifs";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(ReadIfsEntry(pipe, std::nullopt).error,
            "cannot read '" + pipe + "': it is not a regular file");
  const std::string missing = directory_ + "/missing.ifs";
  EXPECT_EQ(ReadIfsEntry(missing, std::nullopt).error,
            "cannot read '" + missing + "': it cannot be opened: No such file or directory");
}

// The listing gives each entry its map count, "3-D", or "refused:" with the reason and no file
// prefix.
TEST_F(IfsFileOnDiskTest, ListsEveryEntryWithItsMaps) {
  const std::string path =
      Write("list.ifs", std::string(kFern) +
                            "3dfern (3D) {\n 1 2 3 4 5 6 7 8 9 10 11 12 1\n}\nsix { 1 2 3 4 5 6 }\n"
                            "Two {.5 0 0 .5 0 0 .5 .5 0 0 .5 1 0 .5}\n");
  const IfsListing listing = ListIfsFile(path);
  ASSERT_TRUE(listing.text) << listing.error;
  EXPECT_EQ(*listing.text,
            "fern 4\n"
            "3dfern 3-D\n"
            "six refused: it holds 6 numbers, not a multiple of 7 (a b c d e f p for each map)\n"
            "Two 2\n");
  const std::string broken = Write("broken.ifs", std::string(kFern) + "{ 1 }\n");
  EXPECT_EQ(ListIfsFile(broken).error,
            "cannot read '" + broken + "': line 7 has a '{' without an entry name before it");
}

}  // namespace
}  // namespace chaosplane::files
