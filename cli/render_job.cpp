#include "cli/render_job.h"

#include "core/iteration_sweep.h"
#include "core/random_generator.h"
#include "render/scheme_renderer.h"

namespace chaosplane::cli {
namespace {

HugePagePtr<PlaneState> PreparePlane(const RenderOptions& options) {
  auto state = MakeOnHugePages<PlaneState>();
  for (const auto& vertex : options.vertices) {
    AddVertex(*state, vertex.x, vertex.y);
  }
  state->TravelFrom = options.travelFrom;
  state->TravelTo = options.travelTo;
  state->TravelStep = options.travelStep;
  state->ColorMultiplier = options.colorMultiplier;
  state->ColorScheme = options.scheme;
  return state;
}

}  // namespace

EngineResult RunEngine(const RenderOptions& options, const RunProgress& progress) {
  EngineResult result{PreparePlane(options), 0};
  RandomGenerator generator;
  for (std::int32_t run = 0; run < options.runs; ++run) {
    ProgressSink sink;
    if (progress) {
      sink = [&progress, run](std::int32_t percent) { progress(run, percent); };
    }
    result.passes += RunSweep(*result.state, generator, sink);
    if (progress) {
      progress(run, 100);
    }
  }
  return result;
}

HugePagePtr<ImageSurface> PaintPicture(const PlaneState& state) {
  auto surface = MakeOnHugePages<ImageSurface>(WindowGray);
  DrawFrame(*surface);
  RenderPlane(state, *surface, state.ColorScheme);
  return surface;
}

}  // namespace chaosplane::cli
