// SPDX-License-Identifier: MIT
#include "cli/look_run.h"

#include <unistd.h>

#include <new>

#include "session/look_picture.h"

namespace chaosplane::cli {
namespace {

// The machine's memory in bytes, or 0 when it cannot be told.
std::size_t PhysicalMemory() {
  // sysconf gives -1 when it cannot tell, so the product is formed only when both values are
  // positive; otherwise 0 means the size is unknown.
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0
             ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
             : 0;
}

std::string Megabytes(std::size_t bytes) {
  // Rounds up to whole mebibytes: 1 byte gives "1 MB", 1048577 bytes give "2 MB", and 0 gives "0
  // MB".
  return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MB";
}

}  // namespace

std::optional<std::string> MakeLookGrids(const session::LookValues& look, std::int32_t side,
                                         const PlotView& view, LookGrids& grids) {
  // For example, side 500 with supersample 4 counts into a 2000 x 2000 grid.
  const std::int32_t fine = side * look.supersample;
  const bool colored = look.colorBy == session::LookColorBy::Vertex;
  // The grids and the painted picture, 6 bytes a pixel.
  const std::size_t bytes = session::LookGridBytes(look, fine) +
                            static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 6;
  // Built once so that both refusals below report the same byte figure.
  const std::string need =
      "out of memory: the " + std::to_string(fine) + " x " + std::to_string(fine) + " grid " +
      (colored ? "with its colour sums " : "") + "and the picture need " + Megabytes(bytes) + " (" +
      std::to_string(CountBytesPerCell + (colored ? ColorBytesPerCell : 0)) + " bytes a cell)";
  const std::size_t memory = PhysicalMemory();
  // With the memory unknown, the check is skipped and only a failed allocation refuses.
  if (memory != 0 && bytes > memory) {
    return need + ", more than the machine's " + Megabytes(memory);
  }
  try {
    grids.grid = std::make_unique<CountGrid>(CountGrid::FineSide{fine});
    grids.grid->View = view;
    if (colored) {
      grids.sums = std::make_unique<ColorSums>(fine);
    }
  } catch (const std::bad_alloc&) {
    // Releases a grid that was allocated before the sums failed, so the caller never sees half a
    // result.
    grids = {};
    return need;
  }
  return std::nullopt;
}

}  // namespace chaosplane::cli
