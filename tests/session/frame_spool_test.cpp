// SPDX-License-Identifier: MIT
// The frames kept for a video's way back read back as they were kept, in any
// order; what cannot be kept is refused with the reason.
#include "session/frame_spool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace chaosplane::session {
namespace {

constexpr std::size_t kFrameBytes = 30 * 30 * 3;

// A frame of scattered bytes that differs from frame to frame, and a plain one.
std::vector<std::uint8_t> Frame(int number) {
  std::vector<std::uint8_t> frame(kFrameBytes, 0);
  std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(number);
  const auto stride = static_cast<std::size_t>(1 + number % 7);
  for (std::size_t i = 0; i < frame.size(); i += stride) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    frame[i] = static_cast<std::uint8_t>(state);
  }
  return frame;
}

TEST(FrameSpoolTest, ReadsBackEveryFrameInAnyOrder) {
  FrameSpool spool(std::filesystem::temp_directory_path().string(), kFrameBytes);
  for (int number = 0; number < 12; ++number) {
    spool.Append(Frame(number));
  }
  EXPECT_EQ(spool.Count(), 12u);
  std::vector<std::uint8_t> frame(kFrameBytes);
  for (const int number : {11, 0, 5, 5, 10, 1}) {
    spool.Read(static_cast<std::size_t>(number), frame);
    EXPECT_EQ(frame, Frame(number)) << number;
  }
  EXPECT_THROW(spool.Read(12, frame), std::out_of_range);
}

TEST(FrameSpoolTest, RefusesWhatItCannotKeep) {
  FrameSpool spool(std::filesystem::temp_directory_path().string(), kFrameBytes);
  EXPECT_THROW(spool.Append(std::vector<std::uint8_t>(kFrameBytes - 1)), std::runtime_error);
  EXPECT_EQ(spool.Count(), 0u);
  try {
    FrameSpool missing("/nonexistent-\xb7/frames", kFrameBytes);
    ADD_FAILURE() << "a spool in a missing directory was made";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot make a file for the frames of the way back in "
              "'/nonexistent-\\xb7/frames': No such file or directory");
  }
}

}  // namespace
}  // namespace chaosplane::session
