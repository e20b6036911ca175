// SPDX-License-Identifier: MIT
#include "session/frame_pipeline.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "files/png_writer.h"
#include "render/picture_surface.h"
#include "render/scheme_renderer.h"
#include "session/session_model.h"

namespace chaosplane::session {

EncodedFrame EncodeFrame(const FrameJob& job) {
  PictureSurface picture(job.side, session::WindowGray);
  RenderCounts({job.cells.data(), job.side, job.maxHits, job.colorMultiplier}, picture, job.scheme);
  EncodedFrame frame;
  const auto width = static_cast<std::size_t>(job.side);
  if (job.rgb) {
    frame.rgb.resize(width * width * 3);
    PixelsToRgb(picture.Row(0), width * width, frame.rgb.data());
  }
  if (job.png) {
    const auto rows = [&picture, width](std::int32_t y, std::span<std::uint8_t> row) {
      PixelsToRgb(picture.Row(y), width, row.data());
    };
    files::EncodedPng encoded = files::EncodePng(job.side, job.side, rows, job.texts);
    frame.png = std::move(encoded.bytes);
    frame.error = std::move(encoded.error);
  }
  return frame;
}

void FramePipeline::Push(FrameJob job, const Commit& commit) {
  while (!frames_.empty() && Done(frames_.front())) {
    CommitOldest(commit);
  }
  while (frames_.size() >= held_) {
    CommitOldest(commit);
  }
  const auto busy =
      static_cast<std::size_t>(std::count_if(frames_.begin(), frames_.end(), [](const Held& held) {
        return held.onThread && !Done(held);
      }));
  if (busy + 1 < held_) {
    frames_.push_back(
        {std::async(std::launch::async, [job = std::move(job)] { return EncodeFrame(job); }),
         true});
    return;
  }
  std::promise<EncodedFrame> here;
  here.set_value(EncodeFrame(job));
  frames_.push_back({here.get_future(), false});
}

void FramePipeline::Drain(const Commit& commit) {
  while (!frames_.empty()) {
    CommitOldest(commit);
  }
}

bool FramePipeline::Done(const Held& held) {
  return held.frame.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void FramePipeline::CommitOldest(const Commit& commit) {
  std::future<EncodedFrame> oldest = std::move(frames_.front().frame);
  frames_.pop_front();
  commit(oldest.get());
}

}  // namespace chaosplane::session
