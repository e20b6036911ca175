// SPDX-License-Identifier: MIT
#include "session/file_kind.h"

namespace chaosplane::session {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::string_view kJsonBlanks = " \t\r\n";

}  // namespace

std::optional<std::string> UnknownFileKind(std::string_view bytes) {
  if (bytes.empty()) {
    return "the file is empty: neither a PNG picture nor a JSON recipe";
  }
  if (bytes.starts_with(kPngSignature)) {
    return std::nullopt;
  }
  const std::size_t first = bytes.find_first_not_of(kJsonBlanks);
  if (first != std::string_view::npos && bytes[first] == '{') {
    return std::nullopt;
  }
  return std::string("the file is neither a PNG picture nor a JSON recipe");
}

}  // namespace chaosplane::session
