// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "files/file_writer.h"

namespace chaosplane::cli {

// The container and codec a video file's name asks for.
enum class VideoFormat { Mp4, WebM, Gif };

// The format for a name ending in .mp4, .webm or .gif (any case), if any.
std::optional<VideoFormat> VideoFormatOf(const std::string& path);

// Frames encoded into a video by an ffmpeg child process, started with an
// argument vector (no shell) from the PATH: raw RGB frames go down a pipe,
// and ffmpeg writes into an unnamed temporary file beside the target, so an
// encode that fails or is interrupted leaves nothing behind. Once finished,
// the video is copied into the target through the staged writer like the
// other outputs.
class VideoEncoder {
 public:
  ~VideoEncoder();  // Stops an unfinished encode.
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Checks that ffmpeg is there and accepts the settings (a one-frame trial
  // encode), then starts the real encode. Returns the encoder, or sets error.
  static std::unique_ptr<VideoEncoder> Start(const std::string& target, std::int32_t side,
                                             double fps, std::string& error);

  // Sends one frame of side x side pixels as red, green, blue bytes, row by
  // row; throws FrameError when ffmpeg no longer takes frames.
  void AddFrame(std::span<const std::uint8_t> rgb);
  // Ends the input and waits for ffmpeg. Returns why the encode failed.
  files::WriteError Finish();
  // The finished video into the sink (the staged target's content).
  std::string CopyTo(const files::ByteSink& sink) const;

 private:
  VideoEncoder(std::int32_t side, int output, int messages);
  void Stop();

  std::int32_t side_;
  int output_;    // the unnamed file ffmpeg writes the video into
  int messages_;  // the unnamed file that takes ffmpeg's error messages
  int input_ = -1;
  pid_t child_ = -1;
};

}  // namespace chaosplane::cli
