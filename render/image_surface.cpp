#include "render/image_surface.h"

#include <algorithm>
#include <cstdlib>

namespace chaosplane {
namespace {

bool Inside(std::int64_t x, std::int64_t y) {
  return x >= 0 && x < ImageSurface::Size && y >= 0 && y < ImageSurface::Size;
}

// Whether the box spanned by two points misses the surface entirely, so a line
// between them has nothing to draw.
bool MissesSurface(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  return std::max(x0, x1) < 0 || std::min(x0, x1) >= ImageSurface::Size || std::max(y0, y1) < 0 ||
         std::min(y0, y1) >= ImageSurface::Size;
}

}  // namespace

void ImageSurface::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

// Bresenham's line from the pen to (x, y), leaving out (x, y) itself. The
// arithmetic is 64-bit so that any two 32-bit points are safe.
void ImageSurface::LineTo(std::int32_t x, std::int32_t y) {
  std::int64_t cx = penX_;
  std::int64_t cy = penY_;
  const std::int64_t ex = x;
  const std::int64_t ey = y;
  penX_ = x;
  penY_ = y;
  if (MissesSurface(cx, cy, ex, ey)) {
    return;
  }
  const std::int64_t dx = std::llabs(ex - cx);
  const std::int64_t dy = -std::llabs(ey - cy);
  const std::int64_t sx = cx < ex ? 1 : -1;
  const std::int64_t sy = cy < ey ? 1 : -1;
  std::int64_t error = dx + dy;
  while (cx != ex || cy != ey) {
    if (Inside(cx, cy)) {
      pixels_[Offset(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy))] = Black;
    }
    const std::int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      cx += sx;
    }
    if (twice <= dx) {
      error += dx;
      cy += sy;
    }
  }
}

}  // namespace chaosplane
