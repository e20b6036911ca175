// SPDX-License-Identifier: MIT
#include "session/frame_pipeline.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

#include "files/png_writer.h"
#include "render/picture_surface.h"
#include "render/scheme_renderer.h"
#include "session/session_model.h"

namespace chaosplane::session {

EncodedFrame EncodeFrame(const FrameJob& job) {
  // The picture is filled with the window's gray before the counts are rendered onto it.
  PictureSurface picture(job.side, session::WindowGray);
  RenderCounts({job.cells.data(), job.side, job.maxHits, job.colorMultiplier}, picture, job.scheme);
  EncodedFrame frame;
  const auto width = static_cast<std::size_t>(job.side);
  if (job.rgb) {
    frame.rgb.resize(width * width * 3);
    // Reads width * width pixels, starting at row 0, as one run.
    PixelsToRgb(picture.Row(0), width * width, frame.rgb.data());
  }
  if (job.png) {
    files::EncodedPng encoded = files::EncodePng(picture, job.texts);
    frame.png = std::move(encoded.bytes);
    frame.error = std::move(encoded.error);
  }
  return frame;
}

std::future<EncodedFrame> StartFrameThread(std::function<EncodedFrame()> encode) {
  return std::async(std::launch::async, std::move(encode));
}

void FramePipeline::Push(FrameJob job, const Commit& commit) {
  // Commits only from the front and stops at the first unfinished frame, so a later finished frame
  // waits and the order holds.
  while (!frames_.empty() && Done(frames_.front())) {
    CommitOldest(commit);
  }
  // Blocks on the oldest frame until a slot is free for the new job.
  while (frames_.size() >= held_) {
    CommitOldest(commit);
  }
  const auto busy =
      static_cast<std::size_t>(std::count_if(frames_.begin(), frames_.end(), [](const Held& held) {
        return held.onThread && !Done(held);
      }));
  // e.g. held_ 3: with two threads busy, 2 + 1 < 3 fails and this thread encodes the job, so at
  // most held_ - 1 threads run at once.
  if (busy + 1 < held_) {
    // Shared, so that the job is still here when its thread cannot start.
    const auto shared = std::make_shared<const FrameJob>(std::move(job));
    if (!StartOnThread(shared)) {
      EncodeHere(*shared);
    }
    return;
  }
  EncodeHere(job);
}

bool FramePipeline::StartOnThread(const std::shared_ptr<const FrameJob>& job) {
  std::future<EncodedFrame> frame;
  try {
    frame = start_([job] { return EncodeFrame(*job); });
  } catch (const std::system_error&) {
    return false;  // no thread could start (EAGAIN): the frame is made here
  }
  frames_.push_back({std::move(frame), true});
  return true;
}

void FramePipeline::EncodeHere(const FrameJob& job) {
  std::promise<EncodedFrame> here;
  // Encoded at once and wrapped in a ready future, so it queues behind the threaded frames and is
  // committed in order.
  here.set_value(EncodeFrame(job));
  frames_.push_back({here.get_future(), false});
}

void FramePipeline::Drain(const Commit& commit) {
  while (!frames_.empty()) {
    CommitOldest(commit);
  }
}

bool FramePipeline::Done(const Held& held) {
  // A zero wait only polls and never blocks.
  return held.frame.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void FramePipeline::CommitOldest(const Commit& commit) {
  // Popped before commit runs, so a throwing commit leaves no stale entry; get() blocks until the
  // frame is ready and rethrows an exception from its encoding thread.
  std::future<EncodedFrame> oldest = std::move(frames_.front().frame);
  frames_.pop_front();
  commit(oldest.get());
}

}  // namespace chaosplane::session
