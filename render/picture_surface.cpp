// SPDX-License-Identifier: MIT
#include "render/picture_surface.h"

#include <algorithm>

#include "render/line_drawing.h"

namespace chaosplane {
namespace {

void DeletePixels(TColor* pixels) { delete[] pixels; }

}  // namespace

PictureSurface::PictureSurface(std::int32_t side, TColor background)
    : PictureSurface(side, background, new TColor[BytesFor(side) / sizeof(TColor)], DeletePixels) {}

PictureSurface::PictureSurface(std::int32_t side, TColor background, TColor* pixels,
                               Release release)
    : side_(side), pixels_(pixels, release) {
  Fill(background);
}

std::size_t PictureSurface::BytesFor(std::int32_t side) {
  const auto count = static_cast<std::size_t>(std::max(side, 0));
  return count * count * sizeof(TColor);
}

void PictureSurface::Fill(TColor color) {
  std::fill(pixels_.get(), pixels_.get() + PixelCount(), color);
}

void PictureSurface::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

void PictureSurface::LineTo(std::int32_t x, std::int32_t y) {
  DrawLine(side_, penX_, penY_, x, y, [this](std::int64_t px, std::int64_t py) {
    pixels_[Offset(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py))] = Black;
  });
  penX_ = x;
  penY_ = y;
}

}  // namespace chaosplane
