/*
 * Pen moves and black lines on the plot's picture, clipped to its Size x Size area.
 */
#include "render/image_surface.h"

#include "render/line_drawing.h"

namespace chaosplane {

void ImageSurface::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

void ImageSurface::LineTo(std::int32_t x, std::int32_t y) {
  DrawLine(Size, penX_, penY_, x, y, [this](std::int64_t px, std::int64_t py) {
    pixels_[Offset(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py))] = Black;
  });
  // The pen rests on the endpoint, which stays unpainted.
  penX_ = x;
  penY_ = y;
}

}  // namespace chaosplane
