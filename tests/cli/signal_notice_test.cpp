// SPDX-License-Identifier: MIT
// SignalNotice puts back what it found, also when notices nest.
#include "cli/signal_notice.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace chaosplane::cli {
namespace {

extern "C" void OwnHandler(int) {}

using Handler = void (*)(int);

Handler HandlerOf(int number) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current.sa_handler;
}

void SetHandler(int number, Handler handler) {
  struct sigaction wanted {};
  wanted.sa_handler = handler;
  sigemptyset(&wanted.sa_mask);
  sigaction(number, &wanted, nullptr);
}

struct Before {
  std::string name;
  Handler handler;
  bool noted;  // whether a notice takes the signal over
};

// Every noticed signal, with each kind of handling the process may have had.
TEST(SignalNoticeTest, NestedNoticesPutBackTheHandlingFoundBefore) {
  const std::vector<Before> cases = {
      {"default", SIG_DFL, true}, {"ignored", SIG_IGN, false}, {"own handler", OwnHandler, true}};
  for (const int number : SignalNotice::kNoticed) {
    const Handler original = HandlerOf(number);
    for (const auto& before : cases) {
      SCOPED_TRACE(std::to_string(number) + ", " + before.name);
      SetHandler(number, before.handler);
      {
        const SignalNotice outer;
        const Handler noting = HandlerOf(number);
        EXPECT_EQ(noting != before.handler, before.noted);
        {
          const SignalNotice inner;
          EXPECT_EQ(HandlerOf(number), noting);
        }
        EXPECT_EQ(HandlerOf(number), noting);  // the outer notice still notes
        {
          const SignalNotice again;  // a second inner notice, after the first
          EXPECT_EQ(HandlerOf(number), noting);
        }
      }
      EXPECT_EQ(HandlerOf(number), before.handler);
    }
    SetHandler(number, original);
  }
}

}  // namespace
}  // namespace chaosplane::cli
