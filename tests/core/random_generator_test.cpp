// SPDX-License-Identifier: MIT
#include "core/random_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace chaosplane {
namespace {

// A default-constructed generator always starts from the same state, so two of them agree on every
// draw.
TEST(RandomGeneratorTest, FreshGeneratorsRepeatTheSameSequence) {
  RandomGenerator first;
  RandomGenerator second;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(first.Next(), second.Next());
  }
}

TEST(RandomGeneratorTest, ValuesCoverThe31BitRange) {
  RandomGenerator generator;
  std::int32_t lowest = 2147483647;
  std::int32_t highest = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::int32_t value = generator.Next();
    // The ASSERT_GE requires every draw to be non-negative. The later checks require 200000 draws
    // to reach within 2^20 of both 0 and 2^31 - 1.
    ASSERT_GE(value, 0);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  EXPECT_LT(lowest, 1 << 20);
  EXPECT_GT(highest, 2147483647 - (1 << 20));
}

// Small residues must neither cycle with a short period nor favour a value:
// the low bits of a power-of-two congruential generator fail both.
class ResidueTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ResidueTest, HasNoShortPeriod) {
  const std::int32_t n = GetParam();
  RandomGenerator generator;
  std::vector<std::int32_t> residues(8192);
  for (auto& residue : residues) {
    residue = generator.Next() % n;
  }
  // Each residue is compared with the one period draws earlier, for every lag up to 2048. With n =
  // 2 the match share may reach 0.6 at most.
  for (std::size_t period = 1; period <= 2048; ++period) {
    std::size_t repeats = 0;
    for (std::size_t i = period; i < residues.size(); ++i) {
      repeats += residues[i] == residues[i - period] ? 1U : 0U;
    }
    // A random sequence repeats about 1/n of the time at any lag.
    const double share =
        static_cast<double>(repeats) / static_cast<double>(residues.size() - period);
    ASSERT_LT(share, 1.0 / n + 0.1) << "period " << period;
  }
}

// 800000 draws split over n residues. For n = 8 each count must be within 2000 of 100000, a 2%
// band. The eight counters cover the largest n.
TEST_P(ResidueTest, IsEvenlySpread) {
  const std::int32_t n = GetParam();
  RandomGenerator generator;
  std::array<int, 8> counts{};
  constexpr int kDraws = 800000;
  for (int i = 0; i < kDraws; ++i) {
    ++counts[static_cast<std::size_t>(generator.Next() % n)];
  }
  for (std::int32_t r = 0; r < n; ++r) {
    EXPECT_NEAR(counts[static_cast<std::size_t>(r)], kDraws / n, kDraws / n / 50) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, ResidueTest, ::testing::Values(2, 4, 8),
                         ::testing::PrintToStringParamName());

// A count of 0 returns 0 without drawing: the next value of used still equals the first value of
// untouched.
TEST(RandomIndexTest, ZeroCountGivesZeroAndDrawsNothing) {
  RandomGenerator used;
  RandomGenerator untouched;
  EXPECT_EQ(RandomIndex(used, 0), 0);
  EXPECT_EQ(used.Next(), untouched.Next());
}

// The two generators stay in lockstep, which shows each RandomIndex call consumes exactly one draw
// and equals Next() % n.
TEST(RandomIndexTest, IsTheNextValueModuloN) {
  RandomGenerator used;
  RandomGenerator copy;
  for (std::int32_t n = 1; n <= 100; ++n) {
    const std::int32_t index = RandomIndex(used, n);
    EXPECT_EQ(index, copy.Next() % n);
  }
}

// Every divisor from 1 to 100 is compared with the % operator. The fixed edge values sit at 0,
// 2^16, 2^31 and 2^32 - 1.
TEST(FastRemainderTest, MatchesTheRemainderOperator) {
  const std::uint32_t edges[] = {0U,          1U,          2U,          99U,
                                 100U,        101U,        65535U,      65536U,
                                 2147483646U, 2147483647U, 2147483648U, 4294967295U};
  RandomGenerator generator;
  for (std::uint32_t divisor = 1; divisor <= 100; ++divisor) {
    const FastRemainder remainder(divisor);
    for (const std::uint32_t value : edges) {
      ASSERT_EQ(remainder.Of(value), value % divisor) << value << " mod " << divisor;
    }
    // Next() gives only non-negative 31-bit values, so values of 2^31 and above are reached only
    // through the edge list.
    for (int i = 0; i < 20000; ++i) {
      const auto value = static_cast<std::uint32_t>(generator.Next());
      ASSERT_EQ(remainder.Of(value), value % divisor) << value << " mod " << divisor;
    }
  }
}

TEST(RandomGeneratorTest, DiscardJumpsAsFarAsThatManyDraws) {
  // Discard(k) must leave the same state as k calls to Next. This is checked with operator== and
  // again by the following output.
  for (const std::uint64_t draws : {0ULL, 1ULL, 2ULL, 3ULL, 1000ULL, 65537ULL, 1234567ULL}) {
    RandomGenerator stepped;
    for (std::uint64_t i = 0; i < draws; ++i) {
      stepped.Next();
    }
    RandomGenerator jumped;
    jumped.Discard(draws);
    EXPECT_TRUE(jumped == stepped) << draws;
    EXPECT_EQ(jumped.Next(), stepped.Next()) << draws;
  }
  // Jumps compose, and a full period of 2^64 draws comes back to the start.
  RandomGenerator twice;
  twice.Discard(1000);
  twice.Discard(234567);
  RandomGenerator once;
  // The two earlier jumps sum to this one: 1000 + 234567 = 235567.
  once.Discard(235567);
  EXPECT_TRUE(twice == once);
  RandomGenerator around;
  // ~0ULL is 2^64 - 1 draws. The single Next after it completes 2^64 draws.
  around.Discard(~0ULL);
  around.Next();
  EXPECT_TRUE(around == RandomGenerator());
}

}  // namespace
}  // namespace chaosplane
