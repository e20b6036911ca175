// SPDX-License-Identifier: MIT
#include "session/look_picture.h"

#include <unistd.h>

#include <new>
#include <string>

#include "files/png_writer.h"
#include "render/tcolor.h"
#include "session/picture_export.h"
#include "session/recipe.h"

namespace chaosplane::session {
namespace {

// The machine's memory in bytes, or 0 when it cannot be told.
std::size_t PhysicalMemory() {
  // sysconf returns -1 when it cannot answer. Any non-positive result makes this return 0, which
  // MakeLookGrids treats as no known limit.
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0
             ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
             : 0;
}

// Rounds up to whole mebibytes by adding 2^20 - 1 before shifting right by 20. So 1 byte gives "1
// MB", 1048577 bytes give "2 MB" and 0 gives "0 MB".
std::string Megabytes(std::size_t bytes) {
  return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MB";
}

}  // namespace

// The fine side is the picture side times the supersample. For side 1000 and supersample 2, the
// grid is 2000 x 2000 = 4,000,000 cells at the bytes per cell, plus 1000 * 1000 * 6 bytes for the
// painted picture.
std::optional<std::string> MakeLookGrids(const LookValues& look, std::int32_t side,
                                         const PlotView& view, LookGrids& grids) {
  const std::int32_t fine = side * look.supersample;
  const bool colored = look.colorBy == LookColorBy::Vertex;
  // The grids and the painted picture, 6 bytes a pixel.
  const std::size_t bytes = LookGridBytes(look, fine) +
                            static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 6;
  // The message is built before anything is allocated, so the same text serves both the up-front
  // refusal and a failed allocation.
  const std::string need =
      "out of memory: the " + std::to_string(fine) + " x " + std::to_string(fine) + " grid " +
      (colored ? "with its colour sums " : "") + "and the picture need " + Megabytes(bytes) + " (" +
      std::to_string(CountBytesPerCell + (colored ? ColorBytesPerCell : 0)) + " bytes a cell)";
  // When the machine's memory is unknown (0), the code skips the comparison and simply tries to
  // allocate.
  const std::size_t memory = PhysicalMemory();
  if (memory != 0 && bytes > memory) {
    return need + ", more than the machine's " + Megabytes(memory);
  }
  try {
    // The view is set right after the grid is made, so the replay counts only that part of the
    // plot.
    grids.grid = std::make_unique<CountGrid>(CountGrid::FineSide{fine});
    grids.grid->View = view;
    // The colour sums are allocated only under colour by vertex, matching what LookGridBytes
    // counted.
    if (colored) {
      grids.sums = std::make_unique<ColorSums>(fine);
    }
  } catch (const std::bad_alloc&) {
    // Resetting the grids frees a grid made before a later allocation failed, so the caller never
    // holds half a set.
    grids = {};
    return need;
  }
  return std::nullopt;
}

// Every action is scanned, and the last SetLook wins unless a ChooseScheme follows it. For
// example, [look A, scheme, look B] gives B, while [look A, scheme] gives nothing.
std::optional<LookValues> FinalLook(const Recipe& recipe) {
  std::optional<LookValues> look;
  for (const Action& action : recipe.actions) {
    if (const auto* set = std::get_if<SetLook>(&action)) {
      look = set->look;
    } else if (std::holds_alternative<ChooseScheme>(action)) {
      look.reset();
    }
  }
  return look;
}

// The painter's settings are copied field by field from the look. Any tone other than Linear or
// Log becomes EqHist.
LookSettings PainterSettings(const LookValues& look) {
  LookSettings settings;
  settings.colorBy = look.colorBy == LookColorBy::Vertex ? ColorBy::Vertex : ColorBy::Density;
  settings.tone = look.tone == LookTone::Linear ? ToneMap::Linear
                  : look.tone == LookTone::Log  ? ToneMap::Log
                                                : ToneMap::EqHist;
  settings.brightness = look.brightness;
  settings.gamma = look.gamma;
  settings.gammaThreshold = look.threshold;
  settings.vibrancy = look.vibrancy;
  settings.background = look.background;
  settings.supersample = look.supersample;
  settings.depth = look.depth;
  return settings;
}

// The palette text is the name as given, which is the file's name for a file palette.
std::vector<files::PngText> LookTexts(const LookValues& look) {
  return {{"palette", look.palette}, {"tone", std::string(ToneName(look.tone))}};
}

// Here side is the fine side. Cells are counted in size_t so that large sides don't overflow 32
// bits.
std::size_t LookGridBytes(const LookValues& look, std::int32_t side) {
  const std::size_t cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  return cells *
         (CountBytesPerCell + (look.colorBy == LookColorBy::Vertex ? ColorBytesPerCell : 0));
}

// The plot is painted at window resolution, so supersample is forced to 1 and depth to 8. Without
// sums the painter is switched to density, so it never gets null sums under colour by vertex.
void PaintLookOnPlot(const LookValues& look, const std::int32_t* counts, const std::uint64_t* sums,
                     ImageSurface& plot) {
  LookSettings settings = PainterSettings(look);
  settings.supersample = 1;
  settings.depth = 8;
  if (sums == nullptr) {
    settings.colorBy = ColorBy::Density;
  }
  const LookPicture painted = PaintLook(counts, sums, PlaneSize, PaletteOf(look), settings);
  for (std::int32_t y = 0; y < PlaneSize; ++y) {
    TColor* row = plot.MutableRow(y);
    // The painted RGB values are row-major with three 16-bit values a pixel. Row y therefore
    // starts y * PlaneSize * 3 values in, and MakeColor converts each pixel for the plot.
    const std::uint16_t* rgb = painted.rgb.data() + static_cast<std::size_t>(y) * PlaneSize * 3;
    for (std::int32_t x = 0; x < PlaneSize; ++x, rgb += 3) {
      row[x] = MakeColor(rgb[0], rgb[1], rgb[2]);
    }
  }
}

// The sums pointer is dereferenced only under colour by vertex. Callers must pass non-null sums
// then, as MakeLookGrids provides.
LookPicture PaintGridLook(const LookValues& look, const CountGrid& grid, const ColorSums* sums) {
  return PaintLook(grid.Cells(), look.colorBy == LookColorBy::Vertex ? sums->Sums() : nullptr,
                   grid.Side(), PaletteOf(look), PainterSettings(look));
}

// The texts and the unopenable-recipe check are worked out now and captured by value. The picture
// is captured only by reference. With no look in the model, the text chunks describe a default
// LookValues.
files::FileWriter LookPictureFile(const SessionModel& model, const LookPicture& picture,
                                  std::string_view software) {
  std::vector<files::PngText> texts = PictureTextsAtSide(model, picture.side, software);
  const LookValues look = model.Look().value_or(LookValues{});
  for (files::PngText& text : LookTexts(look)) {
    texts.push_back(std::move(text));
  }
  // A recipe that could not be opened again is not saved.
  return [&picture, unopenable = UnopenableRecipe(model.History()),
          texts = std::move(texts)](const files::ByteSink& sink) -> std::string {
    // A recipe that cannot be reopened turns the whole write into that error, and no PNG is
    // written.
    if (!unopenable.empty()) {
      return unopenable;
    }
    // A failed allocation while encoding becomes a message rather than an exception escaping the
    // writer.
    try {
      return files::WritePng(picture, texts, sink);
    } catch (const std::bad_alloc&) {
      return "out of memory: no room for the PNG encoding of the picture";
    }
  };
}

// The order of steps matters: allocate the grids, attach them to a fresh model before replaying so
// every Run counts into them, replay, then paint and write. A missing view counts the default
// PlotView.
files::WriteError ExportLookPicture(const Recipe& recipe, const LookValues& look, std::int32_t side,
                                    const std::string& path, std::string_view software,
                                    ExportProgress& progress) {
  LookGrids grids;
  if (auto error = MakeLookGrids(look, side, recipe.view.value_or(PlotView{}), grids)) {
    return error;
  }
  SessionModel model;
  model.CountInto(grids.grid.get());
  // The sums pointer is null under density, so no colour sums are gathered.
  model.ColorInto(grids.sums.get());
  // The replay returns false when the hooks report a cancellation, and the export then stops
  // unwritten.
  if (!ReplayActions(model, recipe, ExportHooks(progress))) {
    return kExportCancelled;
  }
  const LookPicture painted = PaintGridLook(look, *grids.grid, grids.sums.get());
  return WriteExport(path, LookPictureFile(model, painted, software), progress);
}

}  // namespace chaosplane::session
