// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files/file_writer.h"
#include "files/png_text.h"
#include "render/image_surface.h"

namespace chaosplane::files {

// Fills row y (from the top) of a picture as width * 3 bytes: red, green and
// blue of each pixel from the left.
using RowSource = std::function<void(std::int32_t y, std::span<std::uint8_t> row)>;

struct EncodedPng {
  std::string bytes;  // the whole file; empty when encoding failed
  std::string error;  // why encoding failed
};

// Streams an 8-bit RGB PNG file of width x height pixels (both from 1 to
// MaxPngSide) with the given text chunks into the sink, row by row. Returns
// why encoding failed, or an empty text. Stops early when the sink refuses.
std::string WritePng(std::int32_t width, std::int32_t height, const RowSource& rows,
                     const std::vector<PngText>& texts, const ByteSink& sink);

// The same file as a whole.
EncodedPng EncodePng(std::int32_t width, std::int32_t height, const RowSource& rows,
                     const std::vector<PngText>& texts);

// The picture as a PNG file of its side: the plot's 500 x 500 (an
// ImageSurface) or one of any other side, row by row through PixelsToRgb.
EncodedPng EncodePng(const PictureSurface& picture, const std::vector<PngText>& texts);
std::string WritePng(const PictureSurface& picture, const std::vector<PngText>& texts,
                     const ByteSink& sink);

}  // namespace chaosplane::files
