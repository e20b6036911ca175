// SPDX-License-Identifier: MIT
#include "core/trunc_to_int.h"

#include <gtest/gtest.h>

#include <limits>

namespace chaosplane {
namespace {

// One input double and the 32-bit value TruncToInt must give for it.
struct TruncCase {
  double input;
  std::int32_t expected;
};

class TruncToIntTest : public ::testing::TestWithParam<TruncCase> {};

// The input is streamed so that a failing case names its value.
TEST_P(TruncToIntTest, TruncatesTowardZeroAndKeepsLow32Bits) {
  EXPECT_EQ(TruncToInt(GetParam().input), GetParam().expected) << GetParam().input;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// These cover truncation toward zero and the edges of the 32-bit range. 2^31 keeps only its low 32
// bits and gives -2^31. 4294967301.5 truncates to 2^32 + 5 and gives 5. -2^31 - 1 gives
// 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, TruncToIntTest,
    ::testing::Values(TruncCase{0.0, 0}, TruncCase{-0.0, 0}, TruncCase{1.9, 1}, TruncCase{-1.9, -1},
                      TruncCase{499.999, 499}, TruncCase{-0.0001, 0},
                      TruncCase{2147483647.9, 2147483647},
                      TruncCase{-2147483648.9, -2147483647 - 1},
                      // Past the 32-bit range only the low 32 bits remain.
                      TruncCase{2147483648.0, -2147483647 - 1}, TruncCase{4294967301.5, 5},
                      TruncCase{-2147483649.0, 2147483647},
                      // Largest double below 2^63 is 0x7FFFFFFFFFFFFC00.
                      TruncCase{9223372036854774784.0, -1024}, TruncCase{-9223372036854775808.0, 0},
                      // Outside the 64-bit range and non-numbers give the fixed 0.
                      TruncCase{9223372036854775808.0, 0}, TruncCase{1e300, 0},
                      TruncCase{-1e300, 0}, TruncCase{kInf, 0}, TruncCase{-kInf, 0},
                      TruncCase{std::numeric_limits<double>::quiet_NaN(), 0}));

}  // namespace
}  // namespace chaosplane
