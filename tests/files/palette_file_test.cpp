// SPDX-License-Identifier: MIT
// GIMP palettes and .map files: the colours of good files, and each fault
// refused with a message that names the file and the line.
#include "files/palette_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "scratch_directory.h"

namespace chaosplane::files {
namespace {

// One text that must parse, the file name it is parsed under, and the colours expected from it in
// file order.
struct GoodCase {
  std::string name;
  std::string file;  // the name the file goes by
  std::string text;
  std::vector<PaletteColor> colors;
};

// gtest prints a test parameter through PrintTo; printing only the case name keeps failure output
// short instead of dumping the whole text and colour list.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

// The cases show the rules the parser keeps. A first line "GIMP Palette" lets header lines, '#'
// comments, blank lines and CRLF endings through, even in a file named plain.txt. Leading zeros
// such as 004 read as 4, and a name after the blue channel is dropped. A .map file may end without
// a newline and may carry text after its third number, as in '30;x'.
const GoodCase GoodCases[] = {
    {"gimp_with_header_lines",
     "sunset.gpl",
     "GIMP Palette\nName: Sunset\nColumns: 4\n# a comment\n\n255 0 0\tRed\n  0 128 255 Sky blue\n"
     "  7   8   9\n",
     {{255, 0, 0}, {0, 128, 255}, {7, 8, 9}}},
    {"gimp_crlf_and_comments_between",
     "a.gpl",
     "GIMP Palette\r\n#\r\n1 2 3\r\n# between\r\n\r\n004 005 006 name with spaces\r\n",
     {{1, 2, 3}, {4, 5, 6}}},
    {"gimp_without_name_lines",
     "plain.txt",
     "GIMP Palette\n0 0 0\n255 255 255",
     {{0, 0, 0}, {255, 255, 255}}},
    {"map_with_trailing_text",
     "fire.map",
     "0 0 0\n255 128 0 orange\n10 20 30;x\n\n1 1 1",
     {{0, 0, 0}, {255, 128, 0}, {10, 20, 30}, {1, 1, 1}}},
    {"map_one_colour", "one.map", "  12\t34 56\n", {{12, 34, 56}}},
};

class PaletteFileGoodTest : public ::testing::TestWithParam<GoodCase> {};

// Parses from memory, so only the text rules are checked here; a success must carry an empty error
// as well as the colours.
TEST_P(PaletteFileGoodTest, ReadsTheColoursInOrder) {
  const GoodCase& good = GetParam();
  const PaletteFileContent read = ParsePaletteText(good.text, good.file);
  ASSERT_TRUE(read.colors) << read.error;
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(*read.colors, good.colors);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteFileGoodTest, ::testing::ValuesIn(GoodCases),
                         testing::CaseName());

// One text that must be refused, with the reason that follows the fixed prefix naming the file.
struct BadCase {
  std::string name;
  std::string file;
  std::string text;
  std::string message;  // after "cannot read '<file>': "
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

const BadCase BadCases[] = {
    {"empty", "e.map", "", "line 1: the file ends before its first colour"},
    {"gimp_without_colours", "g.gpl", "GIMP Palette\nName: x\n# only\n",
     "line 3: the file ends before its first colour"},
    {"gpl_without_header", "g.gpl", "255 0 0\n",
     "line 1: a GIMP palette starts with the line \"GIMP Palette\""},
    {"channel_above_255", "m.map", "0 0 0\n1 256 3\n",
     "line 2: '256' is not a channel value from 0 to 255"},
    {"long_number", "m.map", "0 0 0000000000000000000001x\n1 2 99999999999\n",
     "line 2: '99999999999' is not a channel value from 0 to 255"},
    {"negative", "g.gpl", "GIMP Palette\n-1 0 0\n",
     "line 2: '-1' is not a channel value from 0 to 255"},
    {"two_channels", "m.map", "1 2\n", "line 1: a colour needs three channels"},
    {"gimp_name_glued_to_blue", "g.gpl", "GIMP Palette\n1 2 3red\n",
     "line 2: '3red' is not a channel value from 0 to 255"},
    {"map_text_line", "m.map", "1 2 3\nhello world\n",
     "line 2: 'hello' is not a channel value from 0 to 255"},
    {"map_comment_is_not_allowed", "m.map", "# no\n1 2 3\n",
     "line 1: '#' is not a channel value from 0 to 255"},
    {"gimp_header_line_after_colours", "g.gpl", "GIMP Palette\n1 2 3\nName: late\n",
     "line 3: 'Name:' is not a channel value from 0 to 255"},
    {"nul_in_number", "m.map", std::string("1 2 3\n4 5\0 6\n", 12),
     "line 2: '5\\x00' is not a channel value from 0 to 255"},
    {"long_token_is_cut", "m.map", "1 2 " + std::string(100, 'z') + "\n",
     "line 1: '" + std::string(20, 'z') + "'... is not a channel value from 0 to 255"},
};

class PaletteFileBadTest : public ::testing::TestWithParam<BadCase> {};

// Each refusal yields no colours and exactly one message: the prefix with the file name in quotes,
// then the case's line and reason.
TEST_P(PaletteFileBadTest, RefusesNamingTheFileAndTheLine) {
  const BadCase& bad = GetParam();
  const PaletteFileContent read = ParsePaletteText(bad.text, bad.file);
  EXPECT_FALSE(read.colors);
  EXPECT_EQ(read.error, "cannot read '" + bad.file + "': " + bad.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteFileBadTest, ::testing::ValuesIn(BadCases),
                         testing::CaseName());

// Builds count .map lines whose red counts up, whose green counts the wraps of red and whose blue
// is always 0; colour 65535 comes out as 255 255 0.
std::string Colours(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += std::to_string(i % 256) + " " + std::to_string((i / 256) % 256) + " 0\n";
  }
  return text;
}

TEST(PaletteFileLimits, HoldsUpTo65536Colours) {
  const PaletteFileContent most = ParsePaletteText(Colours(65536), "most.map");
  ASSERT_TRUE(most.colors) << most.error;
  ASSERT_EQ(most.colors->size(), 65536U);
  EXPECT_EQ(most.colors->back(), (PaletteColor{255, 255, 0}));
  EXPECT_EQ(ParsePaletteText("GIMP Palette\n" + Colours(65537), "over.gpl").error,
            "cannot read 'over.gpl': line 65538: the palette has more than 65536 colours");
}

// Covers reading from disk, which adds checks on the file itself before its text is parsed.
class PaletteFileOnDisk : public ::testing::Test {
 protected:
  testing::ScratchDirectory scratch_;
};

TEST_F(PaletteFileOnDisk, ReadsAGoodFile) {
  const std::string path = scratch_.File("good.gpl");
  testing::WriteFile(path, "GIMP Palette\n1 2 3 one\n4 5 6 two\n");
  const PaletteFileContent read = ReadPaletteFile(path);
  ASSERT_TRUE(read.colors) << read.error;
  EXPECT_EQ(*read.colors, (std::vector<PaletteColor>{{1, 2, 3}, {4, 5, 6}}));
}

// Each failure before parsing gets its own wording after the same prefix. Opening failures carry
// the system's reason, a directory and a FIFO are both 'not a regular file', and a file one byte
// over MaxPaletteFileBytes is refused with the limit, shown as 16777216 bytes.
TEST_F(PaletteFileOnDisk, RefusesWhatIsNotAGoodRegularFile) {
  const std::string missing = scratch_.File("missing.map");
  EXPECT_EQ(ReadPaletteFile(missing).error,
            "cannot read '" + missing + "': it cannot be opened: No such file or directory");
  EXPECT_EQ(ReadPaletteFile(scratch_.Path()).error,
            "cannot read '" + scratch_.Path() + "': it is not a regular file");
  const std::string fifo = scratch_.File("fifo.map");
  // The FIFO must be refused from what it is, since opening a FIFO for reading waits for a writer
  // that never comes.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadPaletteFile(fifo).error, "cannot read '" + fifo + "': it is not a regular file");
  const std::string large = scratch_.File("large.map");
  testing::WriteFile(large, std::string(MaxPaletteFileBytes + 1, '1'));
  EXPECT_EQ(ReadPaletteFile(large).error,
            "cannot read '" + large + "': it is larger than 16777216 bytes");
  const std::string bad = scratch_.File("bad.map");
  testing::WriteFile(bad, "1 2 3\n4 5 x\n");
  // A parse failure from disk carries the same line-numbered message as ParsePaletteText gives for
  // the same text.
  EXPECT_EQ(ReadPaletteFile(bad).error,
            "cannot read '" + bad + "': line 2: 'x' is not a channel value from 0 to 255");
  EXPECT_FALSE(ReadPaletteFile(bad).colors);
}

}  // namespace
}  // namespace chaosplane::files
