// SPDX-License-Identifier: MIT
#include "session/number_text.h"

#include <array>
#include <charconv>

namespace chaosplane::session {

// With no format given, to_chars writes the shortest form that reads back as the same double.
// result.ptr marks where it ends, so the string takes exactly those characters.
std::string FormatShortest(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace chaosplane::session
