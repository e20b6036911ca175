// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "render/drawing_surface.h"

namespace chaosplane {

// A square drawing surface of any side held in memory, row by row (y outer,
// x inner): the plot's picture and pictures larger than it. Drawing is
// clipped to side x side. The pixels are allocated once, by the constructor.
class PictureSurface : public DrawingSurface {
 public:
  // Pixels handed over with the function that frees them.
  using Release = void (*)(TColor* pixels);
  using OwnedPixels = std::unique_ptr<TColor[], Release>;

  // Throws std::bad_alloc when the memory is not there.
  PictureSurface(std::int32_t side, TColor background);
  // Takes over side * side pixels and fills them.
  PictureSurface(std::int32_t side, TColor background, OwnedPixels pixels);

  static std::size_t BytesFor(std::int32_t side);

  void SetPixel(std::int32_t x, std::int32_t y, TColor color) final {
    if (x >= 0 && x < side_ && y >= 0 && y < side_) {
      pixels_[Offset(x, y)] = color;
    }
  }
  void MoveTo(std::int32_t x, std::int32_t y) final;
  void LineTo(std::int32_t x, std::int32_t y) final;

  void Fill(TColor color);
  std::int32_t Side() const { return side_; }
  // The pixel at (x, y); both must lie in 0 .. Side() - 1.
  TColor Pixel(std::int32_t x, std::int32_t y) const { return pixels_[Offset(x, y)]; }
  // All Side() * Side() pixels, row by row.
  std::span<const TColor> Pixels() const { return {pixels_.get(), PixelCount()}; }
  // Row y, Side() pixels from x = 0.
  const TColor* Row(std::int32_t y) const { return pixels_.get() + Offset(0, y); }
  TColor* MutableRow(std::int32_t y) { return pixels_.get() + Offset(0, y); }
  std::int32_t PenX() const { return penX_; }
  std::int32_t PenY() const { return penY_; }

 private:
  std::size_t PixelCount() const { return BytesFor(side_) / sizeof(TColor); }
  std::size_t Offset(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(side_) +
           static_cast<std::size_t>(x);
  }

  std::int32_t side_;
  OwnedPixels pixels_;
  std::int32_t penX_ = 0;
  std::int32_t penY_ = 0;
};

// Memory for side * side pixels on transparent huge pages where the system
// offers them: a render writes all of a picture at once, and fresh small
// pages would each fault. Throws std::bad_alloc when there is no memory.
PictureSurface::OwnedPixels HugePagePixels(std::int32_t side);

// A side x side picture filled with background, its pixels from
// HugePagePixels: a picture larger than the plot's. Throws std::bad_alloc.
std::unique_ptr<PictureSurface> MakePictureOnHugePages(std::int32_t side, TColor background);

}  // namespace chaosplane
