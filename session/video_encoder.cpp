// SPDX-License-Identifier: MIT
#include "session/video_encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "files/printable_text.h"
#include "session/file_kind.h"
#include "session/frame_recorder.h"
#include "session/number_text.h"
#include "session/video_encoder_process.h"

namespace chaosplane::session {
namespace {

std::string SystemError(int error) { return std::strerror(error); }

std::size_t RgbBytes(std::int32_t side) {
  return static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3;
}

// An unnamed read-write file in the target's directory (mkstemp, then
// unlink); the name joins named when it could not be removed.
int UnnamedFile(const std::string& target, std::string& error, std::vector<std::string>& named) {
  const std::filesystem::path directory = std::filesystem::path(target).parent_path();
  std::string pattern = (directory.empty() ? std::filesystem::path(".") : directory).string() +
                        "/.chaosplane-video-XXXXXX";
  // Close-on-exec, so that ffmpeg inherits only the descriptors it is given.
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    error = "cannot make a temporary file beside " + files::QuotedText(target) + ": " +
            SystemError(errno);
    return -1;
  }
  if (::unlink(pattern.c_str()) != 0) {
    named.push_back(pattern);
  }
  return AboveStandardStreams(descriptor);
}

std::vector<std::string> CodecArguments(VideoFormat format, std::int32_t side) {
  // H.264 and VP9 in 4:2:0 need even sides; an odd side gets one more row and column.
  const std::vector<std::string> even =
      side % 2 == 0 ? std::vector<std::string>{}
                    : std::vector<std::string>{"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"};
  std::vector<std::string> arguments;
  switch (format) {
    case VideoFormat::Mp4:
      // The sweep's frames are mostly scattered single points, costly to code
      // and blurred by the 4:2:0 chroma anyway: the fastest preset at CRF 20
      // keeps them as close as "veryfast" at CRF 18 did, in a third of the time,
      // for a file about a quarter larger.
      arguments = {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p"};
      arguments.insert(arguments.end(), even.begin(), even.end());
      arguments.insert(arguments.end(), {"-f", "mp4"});
      break;
    case VideoFormat::WebM:
      arguments = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used",
                   "8",    "-row-mt",    "1",         "-b:v",     "0",
                   "-crf", "30",         "-pix_fmt",  "yuv420p"};
      arguments.insert(arguments.end(), even.begin(), even.end());
      // Without these the muxer writes a random segment UID and the date, so
      // that the same frames would give other bytes on every run.
      arguments.insert(arguments.end(), {"-fflags", "+bitexact", "-flags:v", "+bitexact",
                                         "-map_metadata", "-1", "-f", "webm"});
      break;
    case VideoFormat::Gif:
      arguments = {"-c:v", "gif", "-f", "gif"};
      break;
  }
  return arguments;
}

std::vector<std::string> RawInput(std::int32_t side, double fps, const std::string& input) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  const std::string rate = session::FormatShortest(fps);
  return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
          "rgb24",  "-s",           size,        "-r",    rate, "-i", input};
}

enum class Sent { Done, Failed, Stalled, Stopped };

// Writes everything, waiting for ffmpeg to take it at most the stall limit at
// a time, and asking stopped between short waits.
Sent WriteAll(int descriptor, const char* data, std::size_t size, const EncodeStopped& stopped) {
  constexpr int kSlice = 50;
  static const int stall = StallMilliseconds();
  int waited = 0;
  while (size > 0) {
    if (stopped && stopped()) {
      return Sent::Stopped;
    }
    pollfd ready{descriptor, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, std::min(kSlice, stall - waited));
    if (polled == 0) {
      waited += kSlice;
      if (waited >= stall) {
        return Sent::Stalled;
      }
      continue;
    }
    if (polled < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Sent::Failed;
    }
    const ssize_t written = ::send(descriptor, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      return Sent::Failed;
    }
    waited = 0;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return Sent::Done;
}

// How long a stopped ffmpeg gets to end on SIGTERM before its group is
// killed: a few seconds, or one when the program itself is asked to stop.
int GraceMilliseconds(const EncodeStopped& stopped) { return stopped && stopped() ? 1000 : 3000; }

std::string MessageOrNone(const std::string& message) {
  return message.empty() ? std::string("no message") : message;
}

std::string Seconds(int milliseconds) { return std::to_string(milliseconds / 1000) + " s"; }

// The command line of a trial encode of one gray frame with the codec's settings.
std::vector<std::string> TrialArguments(const std::vector<std::string>& codec, std::int32_t side,
                                        double fps) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  std::vector<std::string> trial = {"ffmpeg",
                                    "-hide_banner",
                                    "-loglevel",
                                    "error",
                                    "-y",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "color=c=gray:s=" + size + ":d=1",
                                    "-frames:v",
                                    "1",
                                    "-r",
                                    session::FormatShortest(fps)};
  trial.insert(trial.end(), codec.begin(), codec.end());
  trial.push_back("/dev/fd/3");
  return trial;
}

// Is ffmpeg there, does it take these settings? A trial of one gray frame,
// whose frame and messages are then emptied out of the two files so that they
// do not stay in front of the real ones. Returns why it failed, or nothing.
std::string TrialEncode(const std::vector<std::string>& codec, std::int32_t side, double fps,
                        int messages, int output, const EncodeStopped& stopped) {
  const FfmpegChild probe = SpawnFfmpeg(TrialArguments(codec, side, fps), -1, messages, output);
  if (probe.error != 0) {
    return "cannot start ffmpeg (" + SystemError(probe.error) +
           "); install it or put it on the PATH";
  }
  const ChildEnd end = WaitForFfmpeg(probe.pid, stopped);
  if (end.ending != ChildEnding::Exited) {
    EndProcessGroup(probe.pid, GraceMilliseconds(stopped));
    return end.ending == ChildEnding::Stopped
               ? std::string("interrupted")
               : "ffmpeg's trial encode did not end within " + Seconds(StallMilliseconds()) +
                     "; it was stopped";
  }
  if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0) {
    return FailureCause(end.status, messages, output, "ffmpeg refuses the settings");
  }
  if (::ftruncate(output, 0) != 0 || ::ftruncate(messages, 0) != 0) {
    return "cannot empty the trial encode: " + SystemError(errno);
  }
  return {};
}

// The real encode: ffmpeg and the end of the pipe its frames go into.
struct RunningEncode {
  pid_t pid = -1;
  int input = -1;
  std::string error;  // why it did not start
};

// Starts ffmpeg reading raw frames from a socket rather than a pipe, so that a
// write after ffmpeg has gone fails with an error instead of raising SIGPIPE.
RunningEncode StartEncode(const std::vector<std::string>& codec, std::int32_t side, double fps,
                          int messages, int output) {
  std::array<int, 2> pipe{};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe.data()) != 0) {
    return {-1, -1, "cannot make a pipe to ffmpeg: " + SystemError(errno)};
  }
  pipe[0] = AboveStandardStreams(pipe[0]);
  pipe[1] = AboveStandardStreams(pipe[1]);
  std::vector<std::string> arguments = RawInput(side, fps, "pipe:0");
  arguments.insert(arguments.end(), codec.begin(), codec.end());
  arguments.push_back("/dev/fd/3");
  const FfmpegChild child = SpawnFfmpeg(arguments, pipe[0], messages, output);
  ::close(pipe[0]);
  ::shutdown(pipe[1], SHUT_RD);
  if (child.error != 0) {
    ::close(pipe[1]);
    return {-1, -1, "cannot start ffmpeg (" + SystemError(child.error) + ")"};
  }
  return {child.pid, pipe[1], {}};
}

}  // namespace

std::optional<VideoFormat> VideoFormatOf(const std::string& path) {
  if (EndsWithIgnoringCase(path, ".mp4")) return VideoFormat::Mp4;
  if (EndsWithIgnoringCase(path, ".webm")) return VideoFormat::WebM;
  if (EndsWithIgnoringCase(path, ".gif")) return VideoFormat::Gif;
  return std::nullopt;
}

VideoEncoder::VideoEncoder(std::int32_t side, int output, int messages, EncodeStopped stopped)
    : side_(side), output_(output), messages_(messages), stopped_(std::move(stopped)) {}

VideoEncoder::~VideoEncoder() {
  CleanUp();
  Stop();
  ::close(output_);
  ::close(messages_);
}

void VideoEncoder::Stop() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  if (child_ > 0) {
    EndProcessGroup(child_, GraceMilliseconds(stopped_));
    child_ = -1;
  }
}

std::unique_ptr<VideoEncoder> VideoEncoder::Start(const std::string& target, std::int32_t side,
                                                  double fps, bool loop, std::string& error,
                                                  const EncodeStopped& stopped) {
  const std::vector<std::string> codec = CodecArguments(*VideoFormatOf(target), side);
  std::vector<std::string> named;
  const int output = UnnamedFile(target, error, named);
  if (output < 0) {
    return nullptr;
  }
  const int messages = UnnamedFile(target, error, named);
  if (messages < 0) {
    ::close(output);
    return nullptr;
  }
  std::unique_ptr<VideoEncoder> encoder(new VideoEncoder(side, output, messages, stopped));
  encoder->named_ = std::move(named);
  if (loop) {
    try {
      const auto directory = std::filesystem::path(target).parent_path().string();
      encoder->spool_ = std::make_unique<FrameSpool>(directory, RgbBytes(side));
    } catch (const std::runtime_error& problem) {
      error = problem.what();
      return nullptr;
    }
  }
  error = TrialEncode(codec, side, fps, messages, output, stopped);
  if (!error.empty()) {
    return nullptr;
  }
  const RunningEncode running = StartEncode(codec, side, fps, messages, output);
  if (!running.error.empty()) {
    error = running.error;
    return nullptr;
  }
  encoder->child_ = running.pid;
  encoder->input_ = running.input;
  return encoder;
}

void VideoEncoder::AddFrame(std::span<const std::uint8_t> rgb) {
  if (rgb.size() != RgbBytes(side_)) {
    throw VideoError("a frame of the wrong size");
  }
  Send(rgb);
  if (spool_) {
    try {
      spool_->Append(rgb);
    } catch (const std::runtime_error& problem) {
      throw VideoError(problem.what());
    }
  }
}

void VideoEncoder::Send(std::span<const std::uint8_t> rgb) {
  // The whole frame in one call: the kernel passes it on as ffmpeg reads.
  const Sent sent = input_ < 0 ? Sent::Failed
                               : WriteAll(input_, reinterpret_cast<const char*>(rgb.data()),
                                          rgb.size(), stopped_);
  if (sent == Sent::Stopped) {
    Stop();
    throw VideoError("interrupted");
  }
  if (sent == Sent::Stalled) {
    Stop();
    throw VideoError("ffmpeg stopped reading frames for " + Seconds(StallMilliseconds()) +
                     "; it was stopped");
  }
  if (sent == Sent::Failed) {
    throw VideoError(WhyNoFrames());
  }
}

// ffmpeg has closed its input, most likely on its way out: how it ended says why.
std::string VideoEncoder::WhyNoFrames() {
  ::close(input_);
  input_ = -1;
  const ChildEnd end = WaitForFfmpeg(child_, stopped_);
  if (end.ending != ChildEnding::Exited) {
    Stop();
    return end.ending == ChildEnding::Stopped
               ? std::string("interrupted")
               : "ffmpeg stopped taking frames: " + MessageOrNone(LastMessage(messages_));
  }
  child_ = -1;
  return FailureCause(end.status, messages_, output_, "ffmpeg stopped taking frames");
}

std::int64_t VideoEncoder::FramesBack() const {
  return spool_ && spool_->Count() > 2 ? static_cast<std::int64_t>(spool_->Count()) - 2 : 0;
}

// Frames n - 1 down to 2 after frames 1 to n.
files::WriteError VideoEncoder::SendWayBack(const std::function<bool()>& goOn) {
  std::vector<std::uint8_t> frame(RgbBytes(side_));
  try {
    for (std::int64_t index = FramesBack(); index >= 1; --index) {
      spool_->Read(static_cast<std::size_t>(index), frame);
      Send(frame);
      if (goOn && !goOn()) {
        Stop();
        return std::string("interrupted");
      }
    }
  } catch (const std::runtime_error& problem) {
    Stop();
    return std::string(problem.what());
  }
  return std::nullopt;
}

files::WriteError VideoEncoder::Finish(const std::function<bool()>& goOn) {
  if (spool_) {
    if (files::WriteError error = SendWayBack(goOn)) {
      return error;
    }
  }
  ::close(input_);
  input_ = -1;
  const ChildEnd end = WaitForFfmpeg(child_, stopped_, output_);
  if (end.ending != ChildEnding::Exited) {
    Stop();
    return end.ending == ChildEnding::Stopped
               ? std::string("interrupted")
               : "ffmpeg did not end within " + Seconds(StallMilliseconds()) +
                     " of the last frame; it was stopped";
  }
  child_ = -1;
  if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0) {
    return FailureCause(end.status, messages_, output_, "ffmpeg failed");
  }
  struct stat status {};
  if (::fstat(output_, &status) != 0 || status.st_size == 0) {
    return std::string("ffmpeg reported success but wrote no video");
  }
  return std::nullopt;
}

std::vector<std::string> VideoEncoder::CleanUp() {
  std::vector<std::string> left;
  for (const auto& name : named_) {
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
      left.push_back(name);
    }
  }
  named_.clear();
  return left;
}

std::string VideoEncoder::CopyTo(const files::ByteSink& sink) const {
  std::array<char, 64 * 1024> buffer{};
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(output_, buffer.data(), buffer.size(), at);
    if (got < 0) {
      return "cannot read the encoded video back: " + SystemError(errno);
    }
    if (got == 0 || !sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      return {};
    }
    at += got;
  }
}

}  // namespace chaosplane::session
