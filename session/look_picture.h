// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/color_walk.h"
#include "core/count_grid.h"
#include "files/file_writer.h"
#include "files/png_text.h"
#include "render/palette_look.h"
#include "session/look.h"
#include "session/session_model.h"

namespace chaosplane::session {

// The painter's settings of the look.
LookSettings PainterSettings(const LookValues& look);

// The text chunks that name a picture's palette and tone.
std::vector<files::PngText> LookTexts(const LookValues& look);

// Bytes a fine grid of side K * N costs for the look: its counts, and the
// colour sums too under colour by vertex.
std::size_t LookGridBytes(const LookValues& look, std::int32_t side);

// Paints a fine grid (side K * N, K the look's supersample) and, under
// colour by vertex, its colour sums in the look: the N x N picture.
LookPicture PaintGridLook(const LookValues& look, const CountGrid& grid, const ColorSums* sums);

// The PNG file of a picture painted in the look, at its depth, with the
// session's text chunks at the picture's side and those of LookTexts.
// The picture must outlive the writer.
files::FileWriter LookPictureFile(const SessionModel& model, const LookPicture& picture,
                                  std::string_view software);

}  // namespace chaosplane::session
