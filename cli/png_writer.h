#pragma once

#include <string>
#include <vector>

#include "cli/render_options.h"
#include "render/image_surface.h"

namespace chaosplane::cli {

// One PNG text chunk: a keyword and its text.
struct PngText {
  std::string keyword;
  std::string text;
};

// The settings that made a picture, for the picture to carry: vertices, from,
// to, step, runs, scheme, color-multiplier and the program that wrote it.
std::vector<PngText> SettingsText(const RenderOptions& options);

struct EncodedPng {
  std::string bytes;  // the whole file; empty when encoding failed
  std::string error;  // why encoding failed
};

// The surface as an 8-bit RGB PNG file with the given text chunks.
EncodedPng EncodePng(const ImageSurface& surface, const std::vector<PngText>& texts);

}  // namespace chaosplane::cli
