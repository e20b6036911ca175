// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace chaosplane::session {

// True once the encode is to stop (a signal, the window's Cancel).
using EncodeStopped = std::function<bool()>;

// How long ffmpeg may go without progress before it counts as stuck: 60 s,
// or the seconds in CHAOSPLANE_FFMPEG_TIMEOUT (read here only, for tests).
int StallMilliseconds();

// The descriptor moved to 3 or above, the original closed.
int AboveStandardStreams(int descriptor);

struct FfmpegChild {
  pid_t pid = -1;
  int error = 0;  // why it could not be started
};

// Starts ffmpeg from the PATH in a process group of its own; its standard
// input, standard error and descriptor 3 are the given descriptors (-1:
// /dev/null for the input), its standard output /dev/null.
FfmpegChild SpawnFfmpeg(const std::vector<std::string>& arguments, int input, int messages,
                        int output);

enum class ChildEnding { Exited, Stalled, Stopped };
struct ChildEnd {
  ChildEnding ending = ChildEnding::Exited;
  int status = 0;  // the wait status, once it has exited
};

// Waits for ffmpeg to end, asking stopped every few milliseconds, for at most
// the stall limit without progress; the growth of the file behind growing
// (-1: none) counts as progress. A child that stalled or was stopped is still
// running: EndProcessGroup ends it.
ChildEnd WaitForFfmpeg(pid_t pid, const EncodeStopped& stopped, int growing = -1);

// Ends ffmpeg's whole process group: SIGTERM, then SIGKILL once graceMs
// have passed; reaps ffmpeg.
void EndProcessGroup(pid_t pid, int graceMs);

// The last line of ffmpeg's messages, at most a few hundred bytes of it,
// made printable; empty when there is none.
std::string LastMessage(int messages);

// Why an ffmpeg that ended with the wait status failed, in words, with its
// last message quoted: killed by a signal, no space for the video, the
// file-size limit, no memory; otherwise the prefix ("ffmpeg failed") and the
// message.
std::string FailureCause(int status, int messages, int output, const std::string& prefix);

}  // namespace chaosplane::session
