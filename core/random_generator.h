// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace chaosplane {

// The program's pseudo-random source: a permuted congruential generator
// (PCG32, XSH-RR output) whose 32-bit output is shifted right by one to give
// non-negative 31-bit values. Unlike the low bits of a plain power-of-two
// congruential generator, every output bit is well mixed, so r mod 2, 4, 8 ...
// has no short period. Always starts from the same fixed seed.
class RandomGenerator {
 public:
  static constexpr std::uint64_t DefaultSeed = 0x853C49E6748FEA9BULL;

  constexpr RandomGenerator() : RandomGenerator(DefaultSeed) {}
  constexpr explicit RandomGenerator(std::uint64_t seed) : state_(0) {
    Advance();
    state_ += seed;
    Advance();
  }

  // Next value in 0 .. 2,147,483,647.
  constexpr std::int32_t Next() { return static_cast<std::int32_t>(NextRaw() >> 1); }

  // Takes back the last value drawn: the next Next() yields it again.
  constexpr void StepBack() { state_ = (state_ - kIncrement) * kInverseMultiplier; }
  // Moves on as far as draws calls of Next() would, in O(log draws) steps:
  // the congruential step's multiplier and increment compose, so the doubled
  // steps are squared and the ones that draws has are applied.
  constexpr void Discard(std::uint64_t draws) {
    std::uint64_t multiplier = kMultiplier;
    std::uint64_t increment = kIncrement;
    std::uint64_t totalMultiplier = 1;
    std::uint64_t totalIncrement = 0;
    for (; draws > 0; draws >>= 1U) {
      if ((draws & 1U) != 0) {
        totalMultiplier *= multiplier;
        totalIncrement = totalIncrement * multiplier + increment;
      }
      increment = (multiplier + 1) * increment;
      multiplier *= multiplier;
    }
    state_ = totalMultiplier * state_ + totalIncrement;
  }

  // Generators compare equal when they will yield the same sequence.
  friend constexpr bool operator==(const RandomGenerator&, const RandomGenerator&) = default;

 private:
  static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
  static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
  // kMultiplier * kInverseMultiplier = 1 mod 2^64.
  static constexpr std::uint64_t kInverseMultiplier = 0xC097EF87329E28A5ULL;
  static_assert(kMultiplier * kInverseMultiplier == 1U);

  constexpr void Advance() { state_ = state_ * kMultiplier + kIncrement; }

  constexpr std::uint32_t NextRaw() {
    const std::uint64_t old = state_;
    Advance();
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<std::uint32_t>(old >> 59U);
    return (xorshifted >> rotation) | (xorshifted << ((0U - rotation) & 31U));
  }

  std::uint64_t state_;
};

// Exact r mod n for r >= 0 and a fixed n >= 1 without a division: Lemire's
// multiply-shift remainder, exact for all 32-bit r and n.
class FastRemainder {
 public:
  constexpr explicit FastRemainder(std::uint32_t divisor)
      : divisor_(divisor), magic_(UINT64_C(0xFFFFFFFFFFFFFFFF) / divisor + 1) {}

  constexpr std::uint32_t Of(std::uint32_t value) const {
    return static_cast<std::uint32_t>(WideOf(value));
  }

  // The same remainder as a 64-bit value, for use as an index.
  constexpr std::uint64_t WideOf(std::uint32_t value) const {
    __extension__ using Wide = unsigned __int128;
    const std::uint64_t fraction = magic_ * value;
    return static_cast<std::uint64_t>((static_cast<Wide>(fraction) * divisor_) >> 64U);
  }

 private:
  std::uint64_t divisor_;
  std::uint64_t magic_;
};

// 0 when n is 0 (or negative), otherwise the next generator value mod n.
// Only a non-zero n consumes a value.
std::int32_t RandomIndex(RandomGenerator& generator, std::int32_t n);

}  // namespace chaosplane
