// SPDX-License-Identifier: MIT
#include "plane_outputs.h"

#include <optional>
#include <string_view>

#include "cli/grid_writer.h"
#include "cli/run_summary.h"

namespace chaosplane::cli {
namespace {

// The plane's grid as the writers read it: cells and side only.
CountView PlaneCells(const HitGrid& hits) { return {hits.data(), PlaneSize, 1.0, 1}; }

std::string Collect(bool (*write)(const CountView&, const ByteSink&), const HitGrid& hits) {
  std::string out;
  write(PlaneCells(hits), [&out](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  return out;
}

}  // namespace

std::string EncodeNpy(const HitGrid& hits) { return Collect(WriteNpy, hits); }

std::string EncodeCsv(const HitGrid& hits) { return Collect(WriteCsv, hits); }

std::string RunSummary(const PlaneState& state, std::int64_t passes) {
  return RunSummary(state, passes, state.MaxHits, std::nullopt);
}

}  // namespace chaosplane::cli
