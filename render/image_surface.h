#pragma once

#include <array>
#include <cstdint>

#include "render/drawing_surface.h"

namespace chaosplane {

// A 500 x 500 drawing surface held in memory, row by row (y outer, x inner).
class ImageSurface final : public DrawingSurface {
 public:
  static constexpr std::int32_t Size = 500;
  using PixelArray = std::array<TColor, static_cast<std::size_t>(Size) * Size>;

  explicit ImageSurface(TColor background = Black) { Fill(background); }

  void SetPixel(std::int32_t x, std::int32_t y, TColor color) override {
    if (x >= 0 && x < Size && y >= 0 && y < Size) {
      pixels_[Offset(x, y)] = color;
    }
  }
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;

  void Fill(TColor color) { pixels_.fill(color); }
  // The pixel at (x, y); both must lie in 0..499.
  TColor Pixel(std::int32_t x, std::int32_t y) const { return pixels_[Offset(x, y)]; }
  const PixelArray& Pixels() const { return pixels_; }
  static constexpr std::int32_t Side() { return Size; }
  // Row y, Size pixels from x = 0; y must lie in 0..499.
  TColor* MutableRow(std::int32_t y) { return pixels_.data() + Offset(0, y); }
  std::int32_t PenX() const { return penX_; }
  std::int32_t PenY() const { return penY_; }

 private:
  static std::size_t Offset(std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * Size + static_cast<std::size_t>(x);
  }

  PixelArray pixels_{};
  std::int32_t penX_ = 0;
  std::int32_t penY_ = 0;
};

}  // namespace chaosplane
