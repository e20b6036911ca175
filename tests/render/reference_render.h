// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "core/plane_state.h"
#include "render/drawing_surface.h"
#include "render/scheme_renderer.h"

namespace chaosplane::testing {

// The scheme table applied cell by cell in the most direct way, with no
// memoising or column passes. The real renderer must paint the same pixels.
void ReferenceRender(const PlaneState& state, DrawingSurface& surface, std::string_view name);
// The same for a grid of any side, framed on its edge.
void ReferenceRender(const CountView& counts, DrawingSurface& surface, std::string_view name);

}  // namespace chaosplane::testing
