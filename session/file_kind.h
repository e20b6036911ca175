// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chaosplane::session {

// Why the content of a file from outside cannot be a picture or a recipe at
// all: it is empty, or it starts neither with the PNG signature nor, past
// blanks, with the "{" of a JSON recipe. Nothing when it may be either; the
// parser then says what is wrong in it.
std::optional<std::string> UnknownFileKind(std::string_view bytes);

// Whether a file name ends in the given suffix, ignoring ASCII letter case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace chaosplane::session
