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
  // Frees memory handed over with the second constructor.
  using Release = void (*)(TColor* pixels);

  // Throws std::bad_alloc when the memory is not there.
  PictureSurface(std::int32_t side, TColor background);
  // Takes over side * side pixels that release frees, and fills them.
  PictureSurface(std::int32_t side, TColor background, TColor* pixels, Release release);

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
  std::unique_ptr<TColor[], Release> pixels_;
  std::int32_t penX_ = 0;
  std::int32_t penY_ = 0;
};

}  // namespace chaosplane
