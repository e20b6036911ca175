// SPDX-License-Identifier: MIT
#pragma once

// Frames rendered and encoded on threads of their own while the sweep goes
// on, and handed back in the order they were made.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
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

// Starts encode on a thread of its own and gives its frame's future; throws
// std::system_error when no thread can start.
using FrameThreadStart =
    std::function<std::future<EncodedFrame>(std::function<EncodedFrame()> encode)>;

// std::async on a new thread.
std::future<EncodedFrame> StartFrameThread(std::function<EncodedFrame()> encode);

// Holds up to `held` frames at once, encoded or being encoded: up to
// held - 1 on threads of their own, and, while those are busy, the next one
// here, so that the calling thread encodes too. A frame whose thread cannot
// start is encoded here as well. Frames are handed back in the order they
// were pushed, the same wherever they were made.
class FramePipeline {
 public:
  using Commit = std::function<void(EncodedFrame)>;

  explicit FramePipeline(std::size_t held, FrameThreadStart start = StartFrameThread)
      : held_(held < 1 ? 1 : held), start_(std::move(start)) {}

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
  // Starts the job on a thread of its own; false when none could start.
  bool StartOnThread(const std::shared_ptr<const FrameJob>& job);
  void EncodeHere(const FrameJob& job);

  std::size_t held_;
  FrameThreadStart start_;
  std::deque<Held> frames_;
};

}  // namespace chaosplane::session
