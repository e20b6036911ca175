// SPDX-License-Identifier: MIT
#include "session/video_encoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/printable_text.h"

// Handed to posix_spawnp so that ffmpeg runs with this process's environment.
extern char** environ;

namespace chaosplane::session {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSliceMilliseconds = 10;

// A poll on no descriptors only sleeps for the slice; this sets how finely every wait here checks
// on the child and on stopped.
void Pause() { ::poll(nullptr, 0, kSliceMilliseconds); }

// A negative descriptor or a failed fstat reads as size 0, so a wait given no file to watch sees
// no growth and is bounded by time alone.
off_t SizeOf(int descriptor) {
  struct stat status {};
  return descriptor >= 0 && ::fstat(descriptor, &status) == 0 ? status.st_size : 0;
}

// The wait status once the child has ended, reaping it; -1 while it runs.
int Reaped(pid_t pid) {
  int status = 0;
  pid_t done = 0;
  do {
    done = ::waitpid(pid, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done < 0) {
    return 0;  // not ours any more: nothing to wait for
  }
  // waitpid returns 0 while the child still runs, which becomes -1 here; any reaped status is
  // returned as is.
  return done == pid ? status : -1;
}

// Compares byte by byte after tolower, so strerror texts are found in ffmpeg's quote whatever
// their case.
bool Contains(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

std::string WithQuote(std::string cause, const std::string& quote) {
  return quote.empty() ? cause : cause + " (ffmpeg: " + quote + ")";
}

// Reports a limit only when getrlimit succeeds and the soft limit is finite.
bool Limited(int resource, rlim_t& limit) {
  struct rlimit value {};
  if (::getrlimit(resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) {
    return false;
  }
  limit = value.rlim_cur;
  return true;
}

// Little enough room left on the video's file system that a write failed for it.
bool OutOfSpace(int output, const std::string& quote) {
  // Free space counts the blocks available to unprivileged writers times the fragment size; for
  // example 10 blocks of 4096 bytes give 40960 bytes, under 64 KiB, so the device counts as full.
  constexpr unsigned long long kNearlyFull = 64 * 1024;
  struct statvfs space {};
  const bool nearlyFull =
      ::fstatvfs(output, &space) == 0 &&
      static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < kNearlyFull;
  return nearlyFull || Contains(quote, std::strerror(ENOSPC));
}

}  // namespace

int StallMilliseconds() {
  const char* variable = std::getenv("CHAOSPLANE_FFMPEG_TIMEOUT");
  const std::string_view given = variable != nullptr ? variable : "";
  int seconds = 0;
  const auto [end, problem] = std::from_chars(given.data(), given.data() + given.size(), seconds);
  const bool whole = problem == std::errc() && end == given.data() + given.size();
  // Whole seconds from 1 to 3600 are taken: "90" gives 90000 ms, while "", "0", "90s" or "4000"
  // all fall back to 60000 ms.
  return whole && seconds > 0 && seconds <= 3600 ? seconds * 1000 : 60000;
}

int AboveStandardStreams(int descriptor) {
  if (descriptor < 0 || descriptor > 2) {
    return descriptor;
  }
  // The descriptor moves to the lowest free number from 3 up, keeping close-on-exec, so the
  // spawn's dup2 onto 0 to 3 cannot overwrite a source before it is copied; if fcntl fails, -1 is
  // returned and the original is closed all the same.
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  ::close(descriptor);
  return moved;
}

FfmpegChild SpawnFfmpeg(const std::vector<std::string>& arguments, int input, int messages,
                        int output) {
  // argv needs non-const char pointers, and these copies stay alive until the spawn has finished
  // with them.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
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
  // The child's 0 is the frame pipe or /dev/null, 1 is /dev/null, 2 takes messages and 3 is the
  // output that the arguments name as /dev/fd/3; dup2 clears close-on-exec on these targets only.
  posix_spawn_file_actions_adddup2(&actions, output, 3);
  // A group of its own, so that ffmpeg and whatever it started stop together.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Process group 0 makes the group id equal to the child's pid, which is what kill(-pid) in
  // EndProcessGroup relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  FfmpegChild child;
  // posix_spawnp searches the PATH and returns an error number instead of setting errno.
  child.error = ::posix_spawnp(&child.pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

ChildEnd WaitForFfmpeg(pid_t pid, const EncodeStopped& stopped, int growing) {
  const auto limit = std::chrono::milliseconds(StallMilliseconds());
  auto progressed = Clock::now();
  off_t size = SizeOf(growing);
  for (;;) {
    // An ended child is reported before stopped is asked, so an encode that finished just as a
    // stop came still counts as exited.
    if (const int status = Reaped(pid); status >= 0) {
      return {ChildEnding::Exited, status};
    }
    if (stopped && stopped()) {
      return {ChildEnding::Stopped};
    }
    // Each growth of the watched file restarts the stall clock: with a 60 s limit and growth at 5
    // s, the wait can last until 65 s.
    if (const off_t now = SizeOf(growing); now != size) {
      size = now;
      progressed = Clock::now();
    } else if (Clock::now() - progressed >= limit) {
      return {ChildEnding::Stalled};
    }
    Pause();
  }
}

void EndProcessGroup(pid_t pid, int graceMs) {
  ::kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::milliseconds(graceMs);
  // After SIGTERM the child gets graceMs to end; past that deadline the group is killed and the
  // child reaped with a blocking waitpid.
  while (Reaped(pid) < 0) {
    if (Clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    Pause();
  }
  // What ffmpeg left running in its group goes with it.
  ::kill(-pid, SIGKILL);
}

std::string LastMessage(int messages) {
  constexpr off_t kTail = 4096;
  constexpr std::size_t kQuoted = 300;
  const off_t size = SizeOf(messages);
  // Only the last 4 KiB are read: a 10000-byte file is read from offset 5904.
  const off_t from = size > kTail ? size - kTail : 0;
  std::string text(static_cast<std::size_t>(size - from), '\0');
  const ssize_t got = ::pread(messages, text.data(), text.size(), from);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  // Trailing line breaks are already gone, so the text after the last remaining newline is
  // ffmpeg's final line.
  const auto start = text.rfind('\n');
  if (start != std::string::npos) {
    text.erase(0, start + 1);
  }
  if (text.size() > kQuoted) {
    text = "..." + text.substr(text.size() - kQuoted);
  }
  return files::PrintableText(text);
}

std::string FailureCause(int status, int messages, int output, const std::string& prefix) {
  const std::string quote = LastMessage(messages);
  // Causes are tried in a fixed order: signal, no space, file-size limit, out of memory, then any
  // finite address-space limit; the prefix and exit status are used only when none of them
  // applies.
  if (WIFSIGNALED(status)) {
    const int number = WTERMSIG(status);
    return WithQuote(
        "ffmpeg was killed by signal " + std::to_string(number) + " (" + strsignal(number) + ")",
        quote);
  }
  if (OutOfSpace(output, quote)) {
    return WithQuote("no space left on the device for the video", quote);
  }
  rlim_t limit = 0;
  if (Limited(RLIMIT_FSIZE, limit) &&
      (Contains(quote, std::strerror(EFBIG)) || static_cast<rlim_t>(SizeOf(output)) >= limit ||
       static_cast<rlim_t>(SizeOf(messages)) >= limit)) {
    return WithQuote(
        "the video reached the file-size limit of " + std::to_string(limit) + " bytes (ulimit -f)",
        quote);
  }
  if (Contains(quote, std::strerror(ENOMEM)) || Contains(quote, "out of memory")) {
    return WithQuote("ffmpeg ran out of memory", quote);
  }
  if (Limited(RLIMIT_AS, limit)) {
    return WithQuote("ffmpeg failed under the address-space limit of " +
                         std::to_string(limit / (1024 * 1024)) +
                         " MB (ulimit -v), most likely for want of memory",
                     quote);
  }
  // A status that is not a normal exit reports the exit status as -1.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return prefix + ": " +
         (quote.empty() ? "no message, exit status " + std::to_string(code) : quote);
}

}  // namespace chaosplane::session
