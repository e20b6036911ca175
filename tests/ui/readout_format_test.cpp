// SPDX-License-Identifier: MIT
#include "ui/readout_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace chaosplane {
namespace {

// The first string groups digits and the second marks decimals, as the swapped pair in the
// separator tests shows.
const ReadoutSeparators kPlainSeparators{",", "."};

struct CountCase {
  std::int64_t value;
  const char* text;
};

// INT64_MIN is included because its magnitude has no positive int64, yet every digit of it must
// still be written.
TEST(FormatCountTest, GroupsDigitsInThrees) {
  const std::vector<CountCase> cases = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {89994, "89,994"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"},
      {-1234, "-1,234"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FormatCount(value, kPlainSeparators), text) << value;
  }
}

TEST(FormatCountTest, UsesTheGivenSeparator) {
  EXPECT_EQ(FormatCount(1234567, {".", ","}), "1.234.567");
  // A separator may be several UTF-8 bytes, such as the no-break space here, and is inserted
  // whole.
  EXPECT_EQ(FormatCount(1234567, {"\u00a0", ","}), "1\u00a0234\u00a0567");
}

TEST(FormatPlainTest, WritesSignedDigitsWithoutGrouping) {
  EXPECT_EQ(FormatPlain(0), "0");
  EXPECT_EQ(FormatPlain(1000), "1000");
  EXPECT_EQ(FormatPlain(-42), "-42");
}

// The digits are the exact decimal value of the binary double, with no trailing zeros and the sign
// dropped: 0.1 is stored a little above 0.1 and 1.15 a little below, while 1.25 and -0.125 are
// exact.
TEST(ExpandExactlyTest, GivesEveryDigitOfTheStoredDouble) {
  struct Case {
    double value;
    const char* integer;
    const char* fraction;
  };
  const std::vector<Case> cases = {
      {0.0, "0", ""},
      {0.5, "0", "5"},
      {2.0, "2", ""},
      {0.1, "0", "1000000000000000055511151231257827021181583404541015625"},
      {1.15, "1", "149999999999999911182158029987476766109466552734375"},
      {1.25, "1", "25"},
      {-0.125, "0", "125"},
      {std::ldexp(1.0, 70), "1180591620717411303424", ""},
  };
  for (const auto& [value, integer, fraction] : cases) {
    const ExactDecimal exact = ExpandExactly(value);
    EXPECT_EQ(exact.IntegerDigits, integer) << value;
    EXPECT_EQ(exact.FractionDigits, fraction) << value;
  }
}

// Each halving adds one fraction digit, so 2^-1074 has exactly 1074 of them, 323 zeros followed by
// 494065.
TEST(ExpandExactlyTest, ReachesTheSmallestSubnormal) {
  const ExactDecimal exact = ExpandExactly(std::ldexp(1.0, -1074));
  EXPECT_EQ(exact.IntegerDigits, "0");
  ASSERT_EQ(exact.FractionDigits.size(), 1074U);
  EXPECT_EQ(exact.FractionDigits.substr(323, 6), "494065");
}

TEST(FormatSliderTest, RoundsHalfUpOnTheStoredValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.5, 2, "0.50"},   {0.55, 2, "0.55"},    {1.25, 2, "1.30"},   {1.15, 2, "1.10"},
      {2.0, 2, "2.00"},   {0.001, 3, "0.001"},  {0.012, 3, "0.012"}, {0.125, 3, "0.130"},
      {0.995, 2, "0.99"},  // stored just below 0.995
      {9.96, 2, "10.00"}, {123.0, 2, "120.00"}, {0.0, 2, "0.00"},    {0.001, 2, "0.00"},
      {0.006, 2, "0.01"}, {-1.25, 2, "-1.30"},  {0.25, 0, "0"},      {1.5, 0, "2"},
  };
  for (const auto& [value, decimals, text] : cases) {
    EXPECT_EQ(FormatSlider(value, decimals, kPlainSeparators), text) << value;
  }
}

TEST(FormatSliderTest, UsesTheGivenDecimalSeparator) {
  // With the pair swapped, the second string becomes the decimal mark.
  EXPECT_EQ(FormatSlider(1.25, 2, {".", ","}), "1,30");
}

// Rounds p / divisor to whole units of `quantum` positions, half up, deciding
// the exact halfway cases by the sign of stored value * divisor - p (an fma has
// one rounding, so its sign is exact).
int RoundedPosition(int position, double divisor, int quantum) {
  const int remainder = position % quantum;
  int lower = position - remainder;
  const double stored = position / divisor;
  // A tie is settled by the stored double, not by the integer. Position 125 over 1000 is 0.125
  // exactly, the fma gives 0 and the result rounds up to 130; 0.105 is stored below 0.105, the fma
  // is negative and 105 stays at 100. The remainder arithmetic assumes a non-negative position.
  const bool up = remainder * 2 > quantum ||
                  (remainder * 2 == quantum && std::fma(stored, divisor, -position) >= 0.0);
  return up ? lower + quantum : lower;
}

// units / 10^decimals written with a point and exactly `decimals` decimals.
std::string FixedText(int units, int decimals) {
  int scale = 1;
  for (int i = 0; i < decimals; ++i) {
    scale *= 10;
  }
  // Adding scale keeps leading zeros: units 7 at two decimals gives "107", so the fraction is "07"
  // and the text is "0.07". Only non-negative units are handled.
  const std::string fraction = std::to_string(scale + units % scale);
  return std::to_string(units / scale) + "." + fraction.substr(1);
}

TEST(FormatSliderTest, TravelPositionsReadAsTheirTable) {
  struct Range {
    int first;
    int last;
    const char* text;
  };
  const std::vector<Range> table = {
      {100, 104, "1.00"}, {105, 115, "1.10"}, {116, 124, "1.20"}, {125, 134, "1.30"},
      {135, 145, "1.40"}, {146, 154, "1.50"}, {155, 165, "1.60"}, {166, 174, "1.70"},
      {175, 184, "1.80"}, {185, 195, "1.90"}, {196, 200, "2.00"},
  };
  // From 0.01 to 0.99 two significant digits fit in two decimals, so each position reads as
  // itself. From 1.00 up each band is 0.1 wide, and its edges follow the stored value: 1.05 is
  // stored above and rounds to 1.10, 1.15 is stored below and stays 1.10, while 1.25 is exact and
  // goes to 1.30.
  for (int position = 1; position <= 99; ++position) {
    EXPECT_EQ(FormatSlider(position / 100.0, 2, kPlainSeparators), FixedText(position, 2))
        << position;
  }
  for (const auto& [first, last, text] : table) {
    for (int position = first; position <= last; ++position) {
      EXPECT_EQ(FormatSlider(position / 100.0, 2, kPlainSeparators), text) << position;
    }
  }
}

TEST(FormatSliderTest, StepPositionsKeepTwoSignificantDigits) {
  for (int position = 1; position <= 99; ++position) {
    EXPECT_EQ(FormatSlider(position / 1000.0, 3, kPlainSeparators), FixedText(position, 3))
        << position;
  }
  for (int position = 100; position <= 500; ++position) {
    // From 0.100 up, two significant digits mean whole tens of positions, with ties decided by
    // RoundedPosition.
    const std::string expected = FixedText(RoundedPosition(position, 1000.0, 10), 3);
    EXPECT_EQ(FormatSlider(position / 1000.0, 3, kPlainSeparators), expected) << position;
  }
}

TEST(FormatSliderTest, StepExamples) {
  struct Case {
    int first;
    int last;
    const char* text;
  };
  const std::vector<Case> cases = {{100, 105, "0.100"},
                                   {106, 114, "0.110"},
                                   {115, 124, "0.120"},
                                   {246, 254, "0.250"},
                                   {496, 500, "0.500"}};
  for (const auto& [first, last, text] : cases) {
    EXPECT_NE(FormatSlider((first - 1) / 1000.0, 3, kPlainSeparators), text) << first;
    // Each band's neighbours on both sides must read otherwise; the band that ends at 500 has no
    // upper neighbour checked.
    if (last < 500) {
      EXPECT_NE(FormatSlider((last + 1) / 1000.0, 3, kPlainSeparators), text) << last;
    }
    for (int position = first; position <= last; ++position) {
      EXPECT_EQ(FormatSlider(position / 1000.0, 3, kPlainSeparators), text) << position;
    }
  }
}

}  // namespace
}  // namespace chaosplane
