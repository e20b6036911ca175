// SPDX-License-Identifier: MIT
// Frames made while the sweep goes on come back in the order they were
// pushed and the same as made in turn, also when no thread can start.
#include "session/frame_pipeline.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <future>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace chaosplane::session {
namespace {

constexpr std::int32_t kSide = 24;

// A frame whose counts and texts differ from number to number.
FrameJob Job(int number) {
  FrameJob job;
  job.side = kSide;
  job.cells.resize(static_cast<std::size_t>(kSide) * kSide);
  for (std::size_t i = 0; i < job.cells.size(); ++i) {
    job.cells[i] = static_cast<std::int32_t>((i * 7 + static_cast<std::size_t>(number) * 13) % 11);
  }
  job.maxHits = 10.0;
  job.scheme = "Blue to Red";
  job.texts = {{"pass", std::to_string(number + 1)}};
  job.rgb = true;
  job.png = true;
  return job;
}

// How threads are started: every nth start fails as a system without threads
// to spare fails it, the others start as usual.
struct StartCase {
  const char* name;
  int failEvery;  // 0: none fails
};

// Named by its name alone, so that the test's name stays the same run to run.
void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class FramePipelineTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(FramePipelineTest, HandsBackEveryFrameInOrderAsMadeInTurn) {
  int starts = 0;
  int failed = 0;
  const int failEvery = GetParam().failEvery;
  FramePipeline pipeline(3, [&](std::function<EncodedFrame()> encode) {
    ++starts;
    if (failEvery != 0 && starts % failEvery == 0) {
      ++failed;
      throw std::system_error(EAGAIN, std::generic_category(), "no thread");
    }
    return StartFrameThread(std::move(encode));
  });
  std::vector<EncodedFrame> committed;
  const auto commit = [&committed](EncodedFrame frame) { committed.push_back(std::move(frame)); };
  constexpr int kFrames = 9;
  for (int number = 0; number < kFrames; ++number) {
    pipeline.Push(Job(number), commit);
  }
  pipeline.Drain(commit);

  ASSERT_EQ(committed.size(), static_cast<std::size_t>(kFrames));
  for (int number = 0; number < kFrames; ++number) {
    const EncodedFrame expected = EncodeFrame(Job(number));
    ASSERT_FALSE(expected.png.empty());
    EXPECT_EQ(committed[static_cast<std::size_t>(number)].error, "") << number;
    EXPECT_EQ(committed[static_cast<std::size_t>(number)].png, expected.png) << number;
    EXPECT_EQ(committed[static_cast<std::size_t>(number)].rgb, expected.rgb) << number;
  }
  EXPECT_GT(starts, 0);
  if (failEvery != 0) {
    EXPECT_GT(failed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, FramePipelineTest,
                         ::testing::Values(StartCase{"EveryThreadStarts", 0},
                                           StartCase{"NoThreadStarts", 1},
                                           StartCase{"EverySecondFails", 2}),
                         [](const ::testing::TestParamInfo<StartCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace chaosplane::session
