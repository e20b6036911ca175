// SPDX-License-Identifier: MIT
#include "session/look_picture.h"

#include <new>
#include <string>

#include "files/png_writer.h"
#include "session/picture_export.h"
#include "session/recipe.h"

namespace chaosplane::session {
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

std::vector<files::PngText> LookTexts(const LookValues& look) {
  return {{"palette", look.palette}, {"tone", std::string(ToneName(look.tone))}};
}

std::size_t LookGridBytes(const LookValues& look, std::int32_t side) {
  const std::size_t cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  return cells *
         (CountBytesPerCell + (look.colorBy == LookColorBy::Vertex ? ColorBytesPerCell : 0));
}

LookPicture PaintGridLook(const LookValues& look, const CountGrid& grid, const ColorSums* sums) {
  return PaintLook(grid.Cells(), look.colorBy == LookColorBy::Vertex ? sums->Sums() : nullptr,
                   grid.Side(), PaletteOf(look), PainterSettings(look));
}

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
    if (!unopenable.empty()) {
      return unopenable;
    }
    try {
      return files::WritePng(picture, texts, sink);
    } catch (const std::bad_alloc&) {
      return "out of memory: no room for the PNG encoding of the picture";
    }
  };
}

}  // namespace chaosplane::session
