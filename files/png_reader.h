// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/png_text.h"

namespace chaosplane::files {

// A PNG file decoded to 8-bit RGB, whatever its own format: palette, gray,
// 16-bit and interlaced pictures are converted, and alpha is dropped.
struct DecodedPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;  // height rows of width * 3 bytes, top row first
  std::vector<PngText> texts;     // tEXt, zTXt and iTXt chunks in file order
};

// The most text a PNG file's text chunks may hold together, inflated: as
// much as the longest recipe.
inline constexpr std::size_t MaxPngTextBytes = std::size_t{256} * 1024 * 1024;

// The most text chunks a PNG file may hold: libpng keeps each one, and
// grows its list of them a few at a time.
inline constexpr std::size_t MaxPngTextChunks = 10000;

struct PngReadResult {
  std::optional<DecodedPicture> picture;
  std::string error;  // one line saying why the file was refused; empty on success
};

// Decodes a PNG file from outside. Refuses, with a one-line reason, what is
// not a PNG file, a file that ends early, a chunk with a bad checksum or bad
// content, a picture wider or higher than maxSide, which is refused before
// any memory is set aside for its pixels, and text chunks holding more than
// maxTextBytes of text together, which are refused as soon as their text
// inflates past it, and more than MaxPngTextChunks text chunks.
PngReadResult ReadPng(std::string_view bytes, std::int32_t maxSide = MaxPngSide,
                      std::size_t maxTextBytes = MaxPngTextBytes);

// The text of the first chunk with the keyword, if any.
std::optional<std::string> FindPngText(const std::vector<PngText>& texts, std::string_view keyword);

}  // namespace chaosplane::files
