// SPDX-License-Identifier: MIT
#include "render/color_ramps.h"

#include <gtest/gtest.h>

namespace chaosplane {
namespace {

struct RampCase {
  std::int32_t a;
  std::int32_t b;
  // The colour that RainbowColor or GrayColor must return for a and b.
  TColor expected;
};

// gtest uses this PrintTo for a parameter, so a failing case is shown by its two inputs.
void PrintTo(const RampCase& c, std::ostream* out) { *out << "(" << c.a << ", " << c.b << ")"; }

class RainbowColorTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(RainbowColorTest, MapsValueModuloCycle) {
  EXPECT_EQ(RainbowColor(GetParam().a, GetParam().b), GetParam().expected);
}

// With b of 7, the values 1 to 6 step through six colours. An a of 0 or equal to b gives black, as
// does a cycle of 0. 1198372 * 1792 is 2,147,482,624, which fits a 32-bit int, while 1198373 *
// 1792 is 2,147,484,416, just past 2,147,483,647.
INSTANTIATE_TEST_SUITE_P(
    Values, RainbowColorTest,
    ::testing::Values(RampCase{0, 0, 0x000000}, RampCase{5, 0, 0x000000},
                      RampCase{100, 100, 0x000000}, RampCase{99, 100, 0xFFEEFF},
                      RampCase{1, 7, 0xFF0000}, RampCase{2, 7, 0xFFFF00}, RampCase{3, 7, 0x00FF00},
                      RampCase{4, 7, 0x00FFFF}, RampCase{5, 7, 0x0000FF}, RampCase{6, 7, 0xFF00FF},
                      RampCase{1, 2, 0x00FF80}, RampCase{255, 1792, 0xFF0000},
                      RampCase{1791, 1792, 0xFFFFFF},
                      // The product r * 1792 wraps past 1,198,372.
                      RampCase{1198372, 1198373, 0xFFFFFF}, RampCase{1198373, 1198374, 0x010000},
                      RampCase{1999999, 2000000, 0x9D0000},
                      // Negative values keep their sign through the remainder.
                      RampCase{-1, 7, 0x000000}, RampCase{-1, 1000, 0xFF0000},
                      RampCase{-2147483647 - 1, 7, 0x000000},
                      RampCase{-2147483647 - 1, -1, 0x000000}, RampCase{2147483647, -1, 0x000000},
                      RampCase{-2094967296, 2200000, 0x320000}));

class GrayColorTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(GrayColorTest, MapsValueModuloCycle) {
  EXPECT_EQ(GrayColor(GetParam().a, GetParam().b), GetParam().expected);
}

// For gray, 8421504 * 255 is 2,147,483,520, while 8421505 * 255 is 2,147,483,775, the first
// product past the largest 32-bit int. An a of -1 over a cycle of 2 gives 0x818181, against
// 0x7F7F7F for 1.
INSTANTIATE_TEST_SUITE_P(Values, GrayColorTest,
                         ::testing::Values(RampCase{5, 0, 0x000000}, RampCase{1, 2, 0x7F7F7F},
                                           RampCase{3, 3, 0x000000}, RampCase{999, 1000, 0xFEFEFE},
                                           RampCase{8421504, 8421505, 0xFEFEFE},
                                           // The product r * 255 wraps past 8,421,504.
                                           RampCase{8421505, 8421506, 0x020202},
                                           RampCase{-1, 2, 0x818181},
                                           RampCase{-2147483647 - 1, -1, 0x000000}));

}  // namespace
}  // namespace chaosplane
