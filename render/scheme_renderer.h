#pragma once

#include <string_view>

#include "core/plane_state.h"
#include "render/drawing_surface.h"

namespace chaosplane {

// Paints every cell of the plane in the named scheme, column by column, then
// draws the frame. A name that is not one of SchemeNames paints no cell.
void RenderPlane(const PlaneState& state, DrawingSurface& surface, std::string_view name);

// The black one-pixel ring around the 500 x 500 plot area.
void DrawFrame(DrawingSurface& surface);

}  // namespace chaosplane
