// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_writer.h"
#include "files/png_text.h"
#include "render/picture_surface.h"
#include "session/recipe.h"
#include "session/replay.h"
#include "session/session_model.h"

namespace chaosplane::session {

// The recipe a large picture is made from: the work so far, then the scheme
// and colour multiplier chosen for the picture (where they differ from the
// work's) and as many further Runs.
// A view counts only its square of the plot; a quality chooses the further
// Runs as the renderer's --quality does, in place of runs.
struct ExportSettings {
  std::int32_t side = 500;
  std::uint8_t scheme = 0;           // index into SchemeNames
  std::int32_t colorMultiplier = 1;  // 1-1000
  std::int32_t runs = 0;             // further Runs, 0 to RunsControl.highest
  std::optional<PlotView> view{};
  std::optional<double> quality{};  // moving steps per picture pixel
  // The palette look's supersample (1-4) and bits per channel (8 or 16);
  // nothing keeps the work's own. Only for a work in the palette look.
  std::optional<std::int32_t> supersample{};
  std::optional<std::int32_t> depth{};
};
// Why the settings cannot make a picture of the work (a view outside the
// plot, a quality out of range or asking for more than 100,000 Runs, a
// quality for a sweep without a pass, or a supersample or depth out of range
// or for a work not in the palette look), or nothing.
std::optional<std::string> ExportProblem(const Recipe& work, const ExportSettings& settings);
// The recipe of the picture; the settings must have no ExportProblem. A
// supersample or depth other than the work's look's is recorded as a look
// action with them, before the further Runs.
Recipe ExportRecipe(const Recipe& work, const ExportSettings& settings);

// The text chunks of a picture of the session at that side: PictureTexts,
// and "size" when the side is not the plot's.
std::vector<files::PngText> PictureTextsAtSide(const SessionModel& model, std::int32_t side,
                                               std::string_view software);

// Renders the counts of grid (of another side or view than the plane's) into
// picture, in the session's scheme and colour multiplier and as the plane's
// picture is drawn: every cell, then the frame. Gives the writer of its PNG
// file, with PictureTextsAtSide at the grid's side; the picture must outlive it.
files::FileWriter GridPictureFile(const SessionModel& model, const CountGrid& grid,
                                  PictureSurface& picture, std::string_view software);

// The error of an export stopped by its progress's cancelled flag.
inline constexpr const char* kExportCancelled = "the export was cancelled";

// How far an export has got, in the units of ReplayWork, shared with the
// thread that shows it.
struct ExportProgress {
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
  std::atomic<bool> cancelled{false};
};

// The hooks of an export's replay: each pass and each action is one unit of
// progress, progress.cancelled stops it, and its jobs are short enough for a
// cancel to be seen soon.
ReplayHooks ExportHooks(ExportProgress& progress);

// The last unit of an export: writes the file staged beside path, stopping
// with kExportCancelled once progress.cancelled is set, renames it into place
// and counts the unit done. Returns why it failed or was stopped.
files::WriteError WriteExport(const std::string& path, const files::FileWriter& writer,
                              ExportProgress& progress);

// Replays the recipe on a fresh session counting on a side x side grid (the
// plane's own at 500), renders it as the renderer does and writes it as a PNG
// with the session's text chunks ("size" too when side is not 500), staged
// beside path and renamed into place. Stops, leaving nothing behind, once
// progress.cancelled is set. Returns why it failed or was stopped.
files::WriteError ExportPicture(const Recipe& recipe, std::int32_t side, const std::string& path,
                                std::string_view software, ExportProgress& progress);

}  // namespace chaosplane::session
