// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <utility>

#include "render/picture_surface.h"

namespace chaosplane {

// The plot's picture: a picture surface of the plot's side, 500 x 500.
class ImageSurface final : public PictureSurface {
 public:
  static constexpr std::int32_t Size = 500;

  explicit ImageSurface(TColor background = Black) : PictureSurface(Size, background) {}
  // Takes over Size * Size pixels and fills them.
  ImageSurface(TColor background, OwnedPixels pixels)
      : PictureSurface(Size, background, std::move(pixels)) {}
};

}  // namespace chaosplane
