// SPDX-License-Identifier: MIT
#pragma once

// Frames rendered and encoded on threads of their own while the sweep goes
// on, and handed back in the order they were made.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "files/png_text.h"

namespace chaosplane::session {

// A kept frame: its counts, copied so that the sweep may go on, and its look.
struct FrameJob {
  std::vector<std::int32_t> cells;
  std::int32_t side = 0;
  double maxHits = 1.0;
  std::int32_t colorMultiplier = 1;
  std::string scheme;
  std::vector<files::PngText> texts;  // the PNG file's texts
  bool rgb = false;                   // the RGB bytes are wanted (a video)
  bool png = false;                   // the PNG file's bytes are wanted
};

// The frame rendered: its RGB bytes, its PNG file's bytes, or why the file
// could not be made.
struct EncodedFrame {
  std::vector<std::uint8_t> rgb;
  std::string png;
  std::string error;
};

// Renders the job's counts in its scheme on the window's gray, as the frame
// recorder does, and encodes what it asks for.
EncodedFrame EncodeFrame(const FrameJob& job);

// Encodes up to inFlight frames at once, each on a thread of its own.
class FramePipeline {
 public:
  using Commit = std::function<void(EncodedFrame)>;

  explicit FramePipeline(std::size_t inFlight) : inFlight_(inFlight < 1 ? 1 : inFlight) {}

  // Starts the job; while inFlight are running, waits for the oldest and
  // hands it to commit.
  void Push(FrameJob job, const Commit& commit);
  // Hands every frame still running to commit, oldest first.
  void Drain(const Commit& commit);

 private:
  void CommitOldest(const Commit& commit);

  std::size_t inFlight_;
  std::deque<std::future<EncodedFrame>> running_;
};

}  // namespace chaosplane::session
