// SPDX-License-Identifier: MIT
#include "cli/signal_notice.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace chaosplane::cli {
namespace {

// The one piece of state a signal handler may touch: lock-free, so storing to
// it is safe inside the handler.
std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteSignal(int number) {
  int none = 0;
  arrived.compare_exchange_strong(none, number);
}

}  // namespace

SignalNotice::SignalNotice() {
  for (std::size_t i = 0; i < kNoticed.size(); ++i) {
    sigaction(kNoticed[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction notice {};
    notice.sa_handler = NoteSignal;
    sigemptyset(&notice.sa_mask);
    notice.sa_flags = SA_RESTART;
    sigaction(kNoticed[i], &notice, nullptr);
  }
}

SignalNotice::~SignalNotice() {
  for (std::size_t i = 0; i < kNoticed.size(); ++i) {
    sigaction(kNoticed[i], &previous_[i], nullptr);
  }
}

int SignalNotice::Arrived() { return arrived.load(); }

void SignalNotice::EndBySignal() {
  const int number = arrived.load();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(number, &fallback, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  _exit(128 + number);  // should the signal not end the process after all
}

}  // namespace chaosplane::cli
