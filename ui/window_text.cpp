// SPDX-License-Identifier: MIT
#include "ui/window_text.h"

namespace chaosplane {

// The image must already be at least ImageSurface::Size square and 32 bits per pixel, since each
// scan line is written as QRgb without checks.
void CopyToImage(const ImageSurface& surface, QImage& image) {
  for (std::int32_t y = 0; y < ImageSurface::Size; ++y) {
    const TColor* pixels = surface.Row(y);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (std::int32_t x = 0; x < ImageSurface::Size; ++x) {
      const TColor color = pixels[x];
      // qRgb sets alpha to 255, so every written pixel is opaque.
      line[x] = qRgb(static_cast<int>(RedOf(color)), static_cast<int>(GreenOf(color)),
                     static_cast<int>(BlueOf(color)));
    }
  }
}

}  // namespace chaosplane
