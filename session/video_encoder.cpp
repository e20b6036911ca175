// SPDX-License-Identifier: MIT
#include "session/video_encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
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

extern char** environ;

namespace chaosplane::session {
namespace {

std::string SystemError(int error) { return std::strerror(error); }

std::size_t RgbBytes(std::int32_t side) {
  return static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3;
}

// An unnamed read-write file in the target's directory (mkstemp, then unlink).
int UnnamedFile(const std::string& target, std::string& error) {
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
  ::unlink(pattern.c_str());
  return descriptor;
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
      arguments.insert(arguments.end(), {"-f", "webm"});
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

struct Child {
  pid_t pid = -1;
  int error = 0;
};

// Starts ffmpeg with the arguments; its standard input, standard error and
// descriptor 3 are the given descriptors (-1: /dev/null for the input).
Child Spawn(const std::vector<std::string>& arguments, int input, int messages, int output) {
  std::vector<char*> argv;
  std::vector<std::string> copies = arguments;
  for (auto& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, messages, 2);
  posix_spawn_file_actions_adddup2(&actions, output, 3);
  Child child;
  child.error = ::posix_spawnp(&child.pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

bool ExitedCleanly(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The last line ffmpeg wrote to its error file.
std::string LastMessage(int messages) {
  std::string text;
  std::array<char, 4096> buffer{};
  ::lseek(messages, 0, SEEK_SET);
  for (ssize_t got; (got = ::read(messages, buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  const auto start = text.rfind('\n');
  text = start == std::string::npos ? text : text.substr(start + 1);
  return text.empty() ? std::string("no message") : files::PrintableText(text);
}

// How long ffmpeg may go without reading before it counts as stuck: 60 s, or
// the seconds in CHAOSPLANE_FFMPEG_TIMEOUT (read here only, for tests).
int StallMilliseconds() {
  const std::string_view given = std::getenv("CHAOSPLANE_FFMPEG_TIMEOUT") != nullptr
                                     ? std::getenv("CHAOSPLANE_FFMPEG_TIMEOUT")
                                     : "";
  int seconds = 0;
  const auto [end, problem] = std::from_chars(given.data(), given.data() + given.size(), seconds);
  const bool whole = problem == std::errc() && end == given.data() + given.size();
  return whole && seconds > 0 && seconds <= 3600 ? seconds * 1000 : 60000;
}

enum class Sent { Done, Failed, Stalled };

Sent WriteAll(int descriptor, const char* data, std::size_t size) {
  static const int stall = StallMilliseconds();
  while (size > 0) {
    pollfd ready{descriptor, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, stall);
    if (polled == 0) {
      return Sent::Stalled;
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
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return Sent::Done;
}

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
                        int messages, int output) {
  const Child probe = Spawn(TrialArguments(codec, side, fps), -1, messages, output);
  if (probe.error != 0) {
    return "cannot start ffmpeg (" + SystemError(probe.error) +
           "); install it or put it on the PATH";
  }
  if (!ExitedCleanly(probe.pid)) {
    return "ffmpeg refuses the settings: " + LastMessage(messages);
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
  std::vector<std::string> arguments = RawInput(side, fps, "pipe:0");
  arguments.insert(arguments.end(), codec.begin(), codec.end());
  arguments.push_back("/dev/fd/3");
  const Child child = Spawn(arguments, pipe[0], messages, output);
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

VideoEncoder::VideoEncoder(std::int32_t side, int output, int messages)
    : side_(side), output_(output), messages_(messages) {}

VideoEncoder::~VideoEncoder() {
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
    ::kill(child_, SIGTERM);
    ExitedCleanly(child_);
    child_ = -1;
  }
}

std::unique_ptr<VideoEncoder> VideoEncoder::Start(const std::string& target, std::int32_t side,
                                                  double fps, bool loop, std::string& error) {
  const std::vector<std::string> codec = CodecArguments(*VideoFormatOf(target), side);
  const int output = UnnamedFile(target, error);
  if (output < 0) {
    return nullptr;
  }
  const int messages = UnnamedFile(target, error);
  if (messages < 0) {
    ::close(output);
    return nullptr;
  }
  std::unique_ptr<VideoEncoder> encoder(new VideoEncoder(side, output, messages));
  if (loop) {
    try {
      const auto directory = std::filesystem::path(target).parent_path().string();
      encoder->spool_ = std::make_unique<FrameSpool>(directory, RgbBytes(side));
    } catch (const std::runtime_error& problem) {
      error = problem.what();
      return nullptr;
    }
  }
  error = TrialEncode(codec, side, fps, messages, output);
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
  const Sent sent = input_ < 0
                        ? Sent::Failed
                        : WriteAll(input_, reinterpret_cast<const char*>(rgb.data()), rgb.size());
  if (sent == Sent::Stalled) {
    Stop();
    throw VideoError("ffmpeg stopped reading frames for " +
                     std::to_string(StallMilliseconds() / 1000) + " s; it was stopped");
  }
  if (sent == Sent::Failed) {
    throw VideoError("ffmpeg stopped taking frames: " + LastMessage(messages_));
  }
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
  const bool clean = ExitedCleanly(child_);
  child_ = -1;
  if (!clean) {
    return "ffmpeg failed: " + LastMessage(messages_);
  }
  struct stat status {};
  if (::fstat(output_, &status) != 0 || status.st_size == 0) {
    return std::string("ffmpeg reported success but wrote no video");
  }
  return std::nullopt;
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
