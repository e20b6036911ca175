// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_writer.h"
#include "session/frame_recorder.h"
#include "session/frame_spool.h"
#include "session/video_encoder_process.h"

namespace chaosplane::session {

// The container and codec a video file's name asks for.
enum class VideoFormat { Mp4, WebM, Gif };

// The format for a name ending in .mp4, .webm or .gif (any case), if any.
std::optional<VideoFormat> VideoFormatOf(const std::string& path);

// The video no longer takes frames; ends the sweep. Its message does not
// name the option or command that asked for the video.
class VideoError : public FrameError {
 public:
  using FrameError::FrameError;
};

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
  // Every wait for ffmpeg (the trial, each frame, its end) lasts at most the
  // stall limit without progress, and asks stopped as it goes: once it is
  // true, ffmpeg is stopped and the error is "interrupted".
  static std::unique_ptr<VideoEncoder> Start(const std::string& target, std::int32_t side,
                                             double fps, bool loop, std::string& error,
                                             const EncodeStopped& stopped = {});

  // Sends one frame of side x side pixels as red, green, blue bytes, row by
  // row; throws VideoError when ffmpeg no longer takes frames.
  void AddFrame(std::span<const std::uint8_t> rgb);
  // Sends the way back of a looped video, asking goOn after each of its
  // frames (false stops the encode), then ends the input and waits for
  // ffmpeg. Returns why the encode failed or was stopped.
  files::WriteError Finish(const std::function<bool()>& goOn = {});
  // The frames Finish sends on the way back.
  std::int64_t FramesBack() const;
  // The finished video into the sink (the staged target's content).
  std::string CopyTo(const files::ByteSink& sink) const;
  // Removes the names of the encoder's files that could not be removed at
  // once (they are unnamed otherwise); returns those that still stay.
  std::vector<std::string> CleanUp();

 private:
  VideoEncoder(std::int32_t side, int output, int messages, EncodeStopped stopped);
  void Stop();
  std::string WhyNoFrames();
  void Send(std::span<const std::uint8_t> rgb);
  files::WriteError SendWayBack(const std::function<bool()>& goOn);

  std::int32_t side_;
  int output_;    // the unnamed file ffmpeg writes the video into
  int messages_;  // the unnamed file that takes ffmpeg's error messages
  int input_ = -1;
  pid_t child_ = -1;
  std::unique_ptr<FrameSpool> spool_;  // the frames so far, when looped
  EncodeStopped stopped_;
  std::vector<std::string> named_;  // temporary names that could not be removed
};

}  // namespace chaosplane::session
