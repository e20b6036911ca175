// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/color_walk.h"
#include "core/count_grid.h"
#include "files/file_writer.h"
#include "files/png_text.h"
#include "render/image_surface.h"
#include "render/palette_look.h"
#include "session/look.h"
#include "session/picture_export.h"
#include "session/session_model.h"

namespace chaosplane::session {

// The look that paints a recipe's picture: its last "look" action, unless a
// scheme is chosen after it.
std::optional<LookValues> FinalLook(const Recipe& recipe);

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

// Paints the plot's counts (side PlaneSize) in the look into the plot, at
// K = 1 and 8 bits, as the window shows it; without sums, colour by vertex
// paints by density.
void PaintLookOnPlot(const LookValues& look, const std::int32_t* counts, const std::uint64_t* sums,
                     ImageSurface& plot);

// What a run in the palette look counts into: the fine grid of side K * N
// (K the look's supersample) and, under colour by vertex, its colour sums.
struct LookGrids {
  std::unique_ptr<CountGrid> grid;
  std::unique_ptr<ColorSums> sums;
};

// Allocates the look's grids for pictures of side N counting view, or gives
// the exit-1 message that says the bytes they need: refused up front when
// they are more than the machine's memory, or when they cannot be had.
std::optional<std::string> MakeLookGrids(const LookValues& look, std::int32_t side,
                                         const PlotView& view, LookGrids& grids);

// Replays the recipe on a fresh session counting on the look's grids,
// paints them and writes the PNG file as ExportPicture does.
files::WriteError ExportLookPicture(const Recipe& recipe, const LookValues& look, std::int32_t side,
                                    const std::string& path, std::string_view software,
                                    ExportProgress& progress);

// The PNG file of a picture painted in the look, at its depth, with the
// session's text chunks at the picture's side and those of LookTexts.
// The picture must outlive the writer.
files::FileWriter LookPictureFile(const SessionModel& model, const LookPicture& picture,
                                  std::string_view software);

}  // namespace chaosplane::session
