// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace chaosplane::session {

// The shortest decimal text that reads back as the same double: "0.501",
// "2", "0.30000000000000004" (std::to_chars without a format).
std::string FormatShortest(double value);

}  // namespace chaosplane::session
