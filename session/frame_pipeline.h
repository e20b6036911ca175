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

// Holds up to `held` frames at once, encoded or being encoded: up to
// held - 1 on threads of their own, and, while those are busy, the next one
// here, so that the calling thread encodes too. Frames are handed back in
// the order they were pushed.
class FramePipeline {
 public:
  using Commit = std::function<void(EncodedFrame)>;

  explicit FramePipeline(std::size_t held) : held_(held < 1 ? 1 : held) {}

  // Hands the frames that are done, oldest first, to commit, then starts the
  // job, waiting for the oldest while `held` are held.
  void Push(FrameJob job, const Commit& commit);
  // Hands every frame still held to commit, oldest first.
  void Drain(const Commit& commit);

 private:
  struct Held {
    std::future<EncodedFrame> frame;
    bool onThread;  // encoded on a thread of its own, else here
  };

  static bool Done(const Held& held);
  void CommitOldest(const Commit& commit);

  std::size_t held_;
  std::deque<Held> frames_;
};

}  // namespace chaosplane::session
