// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace chaosplane::files {

// The largest width and height of a picture the PNG code writes or reads:
// 8192 x 8192 RGB is 192 MiB of pixels.
inline constexpr std::int32_t MaxPngSide = 8192;

// One PNG text chunk: a keyword (1 to 79 Latin-1 characters) and its text.
// Plain text is Latin-1 and goes into a tEXt chunk (zTXt when compressed);
// UTF-8 text goes into an iTXt chunk, compressed or not.
struct PngText {
  std::string keyword;
  std::string text;
  bool utf8 = false;
  bool compressed = false;
  friend bool operator==(const PngText&, const PngText&) = default;
};

}  // namespace chaosplane::files
