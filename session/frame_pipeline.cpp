// SPDX-License-Identifier: MIT
#include "session/frame_pipeline.h"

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
  while (running_.size() >= inFlight_) {
    CommitOldest(commit);
  }
  running_.push_back(
      std::async(std::launch::async, [job = std::move(job)] { return EncodeFrame(job); }));
}

void FramePipeline::Drain(const Commit& commit) {
  while (!running_.empty()) {
    CommitOldest(commit);
  }
}

void FramePipeline::CommitOldest(const Commit& commit) {
  std::future<EncodedFrame> oldest = std::move(running_.front());
  running_.pop_front();
  commit(oldest.get());
}

}  // namespace chaosplane::session
