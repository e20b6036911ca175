// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace chaosplane::files {

// The text as one printable line: control characters, DEL, the C1 controls and
// bytes that are not valid UTF-8 become escapes ("\n", "\t", "\x1b"), and a
// backslash becomes "\\", so a raw value cannot break a message into lines or
// reach the terminal as a control sequence. Valid UTF-8 letters stay as they are.
std::string PrintableText(std::string_view text);

// PrintableText in single quotes, with a quote inside written as "\'".
std::string QuotedText(std::string_view text);

}  // namespace chaosplane::files
