// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>

#include <array>

namespace chaosplane::cli {

// While it exists, SIGINT, SIGTERM, SIGHUP and SIGPIPE only note their
// arrival (the handler stores the number and nothing else), so that the files
// being written can be removed before the process ends. A signal the process
// was started with ignored stays ignored. Notices nest: each keeps the
// handling it found and puts it back when it goes, so once the outermost one
// has gone the signals act as before it.
class SignalNotice {
 public:
  SignalNotice();
  ~SignalNotice();  // Restores the handling found at construction.
  SignalNotice(const SignalNotice&) = delete;
  SignalNotice& operator=(const SignalNotice&) = delete;

  // The first signal noted, or 0. Safe to ask from any thread.
  static int Arrived();
  // Ends the process by the signal noted, with its default action, so that
  // the parent sees it (a shell reports 128 + the signal number).
  [[noreturn]] static void EndBySignal();

  static constexpr std::array<int, 4> kNoticed = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

 private:
  std::array<struct sigaction, kNoticed.size()> previous_{};
};

}  // namespace chaosplane::cli
