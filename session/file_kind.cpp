// SPDX-License-Identifier: MIT
#include "session/file_kind.h"

namespace chaosplane::session {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// JSON's four whitespace characters, and the only ones skipped before the brace.
constexpr std::string_view kJsonBlanks = " \t\r\n";

// Folds A to Z only; all other bytes, non-ASCII ones included, compare as they are.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> UnknownFileKind(std::string_view bytes) {
  if (bytes.empty()) {
    return "the file is empty: neither a PNG picture nor a JSON recipe";
  }
  // Only the signature is checked, so a truncated PNG passes here and is left to the parser.
  if (bytes.starts_with(kPngSignature)) {
    return std::nullopt;
  }
  const std::size_t first = bytes.find_first_not_of(kJsonBlanks);
  // npos means the bytes are all blanks, e.g. " \n", which falls through to the refusal.
  if (first != std::string_view::npos && bytes[first] == '{') {
    return std::nullopt;
  }
  return std::string("the file is neither a PNG picture nor a JSON recipe");
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) {
    return false;
  }
  // An empty suffix always matches.
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (LowerAscii(tail[i]) != LowerAscii(suffix[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace chaosplane::session
