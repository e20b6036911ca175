#pragma once

#include <vector>

#include "cli/render_options.h"
#include "files/png_text.h"

namespace chaosplane::cli {

// The settings that made a picture, for the picture to carry: vertices, from,
// to, step, runs, scheme, color-multiplier and the program that wrote it.
std::vector<files::PngText> SettingsText(const RenderOptions& options);

}  // namespace chaosplane::cli
