// SPDX-License-Identifier: MIT
#include "cli/option_values.h"

#include <gtest/gtest.h>

#include <limits>

#include "session/file_kind.h"
#include "session/number_text.h"

namespace chaosplane::cli {
namespace {

// Each case pairs a command-line text with the point ParseVertex must return, or nullopt where the
// text must be refused.
struct VertexCase {
  const char* text;
  std::optional<VertexPoint> expected;
};

// Lets gtest name a failing case by its text in quotes instead of dumping the struct's bytes.
void PrintTo(const VertexCase& vertexCase, std::ostream* out) {
  *out << '"' << vertexCase.text << '"';
}

class VertexTextTest : public ::testing::TestWithParam<VertexCase> {};

TEST_P(VertexTextTest, ReadsExactlyTwoSigned32BitWholeNumbers) {
  EXPECT_EQ(ParseVertex(GetParam().text), GetParam().expected) << GetParam().text;
}

// Leading zeros are accepted, and so are both int32 limits, while one past either limit is
// refused. A fractional coordinate keeps its exact value in an ExactPoint beside a whole point
// rounded down, so -0.25 gives -1 and 499.75 gives 499. Whole values written as "2.0" or "1e2"
// carry no ExactPoint. Spaces, plus signs, other separators, empty halves and hex are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, VertexTextTest,
    ::testing::Values(
        VertexCase{"10,400", VertexPoint{10, 400}}, VertexCase{"-5,-3", VertexPoint{-5, -3}},
        VertexCase{"0,0", VertexPoint{0, 0}}, VertexCase{"007,08", VertexPoint{7, 8}},
        VertexCase{"2147483647,-2147483648", VertexPoint{std::numeric_limits<std::int32_t>::max(),
                                                         std::numeric_limits<std::int32_t>::min()}},
        VertexCase{"2147483648,0", std::nullopt}, VertexCase{"0,-2147483649", std::nullopt},
        VertexCase{"1,2,3", std::nullopt},
        VertexCase{"1.5,2", VertexPoint{1, 2, ExactPoint{1.5, 2.0}}},
        VertexCase{"-0.25,499.75", VertexPoint{-1, 499, ExactPoint{-0.25, 499.75}}},
        VertexCase{"1,2.0", VertexPoint{1, 2}}, VertexCase{"1e2,2", VertexPoint{100, 2}},
        VertexCase{"2147483647.5,0", std::nullopt}, VertexCase{"1.5,nan", std::nullopt},
        VertexCase{"1, 2", std::nullopt}, VertexCase{" 1,2", std::nullopt},
        VertexCase{"1,2 ", std::nullopt}, VertexCase{"+1,2", std::nullopt},
        VertexCase{"1;2", std::nullopt}, VertexCase{"12", std::nullopt},
        VertexCase{",2", std::nullopt}, VertexCase{"1,", std::nullopt},
        VertexCase{"", std::nullopt}, VertexCase{"0x10,2", std::nullopt}));

// EXPECT_EQ on doubles is exact, so each text must give exactly the double its literal names. For
// example, "1e-3" must equal the literal 0.001.
TEST(RealTextTest, ReadsDecimalNumbersAsTheNearestDouble) {
  EXPECT_EQ(ParseReal("0.5"), 0.5);
  EXPECT_EQ(ParseReal("2.00"), 2.0);
  EXPECT_EQ(ParseReal("1e-3"), 0.001);
  EXPECT_EQ(ParseReal(".25"), 0.25);
  EXPECT_EQ(ParseReal("-0.75"), -0.75);
  // The same double the window's slider gives for position 57.
  EXPECT_EQ(ParseReal("0.57"), 57 / 100.0);
}

// Refused texts include surrounding spaces, a plus sign, a comma as decimal mark, infinities and
// NaN in any spelling, hex floats, a lone dot or sign, and "1e999", which overflows a double.
TEST(RealTextTest, RefusesEverythingElse) {
  for (const char* text : {"", "abc", "0.5x", " 0.5", "0.5 ", "+0.5", "0,5", "inf", "-inf", "nan",
                           "infinity", "0x1p-1", ".", "-", "1e999"}) {
    EXPECT_EQ(ParseReal(text), std::nullopt) << text;
  }
}

// Any fraction or exponent is refused even when it names a whole value ("1.0", "1e3"), and so is
// 2147483648, one past the int32 maximum.
TEST(WholeTextTest, ReadsSigned32BitNumbersOnly) {
  EXPECT_EQ(ParseWhole("1000"), 1000);
  EXPECT_EQ(ParseWhole("-1"), -1);
  for (const char* text : {"", "1.0", "1e3", "2147483648", " 1", "1 ", "+1", "one"}) {
    EXPECT_EQ(ParseWhole(text), std::nullopt) << text;
  }
}

// Only letter case may differ. "png" is shorter than the ending and "picturepng" lacks the dot, so
// both are false.
TEST(FileEndingTest, IgnoresLetterCaseOnly) {
  using session::EndsWithIgnoringCase;
  EXPECT_TRUE(EndsWithIgnoringCase("picture.png", ".png"));
  EXPECT_TRUE(EndsWithIgnoringCase("PICTURE.PNG", ".png"));
  EXPECT_TRUE(EndsWithIgnoringCase("dir.d/counts.Npy", ".npy"));
  EXPECT_FALSE(EndsWithIgnoringCase("picture.png.txt", ".png"));
  EXPECT_FALSE(EndsWithIgnoringCase("picturepng", ".png"));
  EXPECT_FALSE(EndsWithIgnoringCase("png", ".png"));
}

using session::FormatShortest;

// The text has the fewest digits that read back as the same double. 0.1 + 0.2 needs 17 digits
// because it is not the double nearest 0.3, while a whole value such as 2.0 drops its ".0".
TEST(ShortestTextTest, ReadsBackAsTheSameDouble) {
  EXPECT_EQ(FormatShortest(0.5 + 0.001), "0.501");
  EXPECT_EQ(FormatShortest(0.6000000000000001), "0.6000000000000001");
  EXPECT_EQ(FormatShortest(2.0), "2");
  EXPECT_EQ(FormatShortest(0.1 + 0.2), "0.30000000000000004");
}

}  // namespace
}  // namespace chaosplane::cli
