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
#include "render/palette_look.h"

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

// The same with 16 bits a channel: the rows hold width * 6 bytes, each
// sample's high byte first.
std::string WritePng16(std::int32_t width, std::int32_t height, const RowSource& rows,
                       const std::vector<PngText>& texts, const ByteSink& sink);
EncodedPng EncodePng16(std::int32_t width, std::int32_t height, const RowSource& rows,
                       const std::vector<PngText>& texts);

// A side x side picture of the palette look, rgb in image order (row by row,
// three values a pixel): at depth 8 an 8-bit RGB PNG of the values 0..255, at
// depth 16 a 16-bit one of the values 0..65535. Refused for another depth, a
// size that does not match, or an 8-bit value above 255.
std::string WriteLookPng(std::int32_t side, std::int32_t depth, std::span<const std::uint16_t> rgb,
                         const std::vector<PngText>& texts, const ByteSink& sink);
EncodedPng EncodeLookPng(std::int32_t side, std::int32_t depth, std::span<const std::uint16_t> rgb,
                         const std::vector<PngText>& texts);
std::string WritePng(const LookPicture& picture, const std::vector<PngText>& texts,
                     const ByteSink& sink);
EncodedPng EncodePng(const LookPicture& picture, const std::vector<PngText>& texts);

// The picture as a PNG file of its side: the plot's 500 x 500 (an
// ImageSurface) or one of any other side, row by row through PixelsToRgb.
EncodedPng EncodePng(const PictureSurface& picture, const std::vector<PngText>& texts);
std::string WritePng(const PictureSurface& picture, const std::vector<PngText>& texts,
                     const ByteSink& sink);

}  // namespace chaosplane::files
