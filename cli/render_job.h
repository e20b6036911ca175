#pragma once

#include <cstdint>
#include <functional>

#include "cli/render_options.h"
#include "core/plane_state.h"
#include "render/image_surface.h"
#include "session/huge_page_object.h"

namespace chaosplane::cli {

using session::HugePagePtr;
using session::MakeOnHugePages;

// The plot area's colour before anything is painted on it.
inline constexpr TColor WindowGray = 0x808080;

// Receives, for the run with the given index (from 0), the percentage reached.
using RunProgress = std::function<void(std::int32_t run, std::int32_t percent)>;

struct EngineResult {
  HugePagePtr<PlaneState> state;
  std::int64_t passes = 0;
};

// Behaves like the window right after start-up: a fresh plane and a generator
// at its fixed seed, the vertices placed in order, then the Runs one after
// another without a reset.
EngineResult RunEngine(const RenderOptions& options, const RunProgress& progress = {});

// The plot area as the window shows it once the plane has been rendered in
// the state's scheme: every cell painted, frame included.
HugePagePtr<ImageSurface> PaintPicture(const PlaneState& state);

}  // namespace chaosplane::cli
