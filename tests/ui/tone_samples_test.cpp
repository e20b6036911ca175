// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ui/pulse_tone.h"

namespace chaosplane {
namespace {

TEST(ToneSamplesTest, HasTheLengthAndPitchAsked) {
  // 50 ms at 48000 samples per second is 2400 samples, and 1000 Hz over 50 ms is 50 cycles. Sign
  // changes count the zero crossings, and a peak above 10000 shows that the tone is not near
  // silence.
  const auto samples = ToneSamples(1000, 50, 48000);
  ASSERT_EQ(samples.size(), 2400U);
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
  }
  // 50 cycles of 1,000 Hz cross zero about twice each.
  EXPECT_NEAR(crossings, 100, 2);
  const auto loudest = *std::max_element(samples.begin(), samples.end());
  EXPECT_GT(loudest, 10000);
}

TEST(ToneSamplesTest, FadesInAndOut) {
  const auto samples = ToneSamples(1000, 50, 48000);
  // First and last samples near zero show that the tone ramps up at the start and down at the end
  // instead of jumping.
  EXPECT_LT(std::abs(samples.front()), 100);
  EXPECT_LT(std::abs(samples.back()), 100);
}

TEST(ToneSamplesTest, NothingForNoDuration) {
  // Zero and negative durations give no samples.
  EXPECT_TRUE(ToneSamples(1000, 0, 48000).empty());
  EXPECT_TRUE(ToneSamples(1000, -5, 48000).empty());
}

}  // namespace
}  // namespace chaosplane
