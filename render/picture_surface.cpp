// SPDX-License-Identifier: MIT
#include "render/picture_surface.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/huge_pages.h"
#include "render/line_drawing.h"

namespace chaosplane {
namespace {

// Builds square pictures whose pixels come from new[] or from huge-page memory, each paired with
// the function that frees them, fills them with a background, and draws clipped black lines from a
// pen. BytesFor sizes both allocations and the fill.
void DeletePixels(TColor* pixels) { delete[] pixels; }

// The release paired with HugePagePixels' memory.
void FreeHugePagePixels(TColor* pixels) { std::free(pixels); }

}  // namespace

// Delegates to the taking-over constructor, so both paths fill with background.
PictureSurface::PictureSurface(std::int32_t side, TColor background)
    : PictureSurface(side, background,
                     OwnedPixels(new TColor[BytesFor(side) / sizeof(TColor)], DeletePixels)) {}

PictureSurface::PictureSurface(std::int32_t side, TColor background, OwnedPixels pixels)
    : side_(side), pixels_(std::move(pixels)) {
  Fill(background);
}

PictureSurface::OwnedPixels HugePagePixels(std::int32_t side) {
  return {static_cast<TColor*>(AllocateOnHugePages(PictureSurface::BytesFor(side))),
          FreeHugePagePixels};
}

std::unique_ptr<PictureSurface> MakePictureOnHugePages(std::int32_t side, TColor background) {
  return std::make_unique<PictureSurface>(side, background, HugePagePixels(side));
}

std::size_t PictureSurface::BytesFor(std::int32_t side) {
  // A negative side counts as 0, giving 0 bytes.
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
  // (x, y) itself is left unpainted; the pen then moves there.
  DrawLine(side_, penX_, penY_, x, y, [this](std::int64_t px, std::int64_t py) {
    pixels_[Offset(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py))] = Black;
  });
  penX_ = x;
  penY_ = y;
}

}  // namespace chaosplane
