// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>

namespace chaosplane::session {

// A sink told until it or another sink holding the same failure throws; from
// then on it is told nothing more, and the exception waits in failure.
template <typename... Told>
std::function<void(Told...)> Held(const std::function<void(Told...)>& sink,
                                  std::exception_ptr& failure) {
  if (!sink) {
    return {};
  }
  return [&sink, &failure](Told... told) {
    if (failure) {
      return;
    }
    try {
      sink(told...);
    } catch (...) {
      failure = std::current_exception();
    }
  };
}

}  // namespace chaosplane::session
