// SPDX-License-Identifier: MIT
#include "core/internal/round_walk.h"

#include <algorithm>

#include "core/plane_state.h"

namespace chaosplane::split {
namespace {

// One private grid's part of MergeCells. A big grid is mostly empty: a cache
// line's worth of cells is read first and left alone when all are zero.
std::int32_t AddGrid(std::int32_t* target, std::int32_t* cells, std::size_t begin,
                     std::size_t end) {
  constexpr std::size_t kLine = 16;
  std::int32_t largest = 0;
  for (std::size_t block = begin; block < end; block += kLine) {
    const std::size_t stop = std::min(end, block + kLine);
    std::int32_t any = 0;
    for (std::size_t cell = block; cell < stop; ++cell) {
      any |= cells[cell];
    }
    if (any == 0) {
      continue;
    }
    for (std::size_t cell = block; cell < stop; ++cell) {
      const std::int32_t count = cells[cell];
      if (count > 0) {
        const auto total = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{target[cell]} + count, CounterLimit));
        target[cell] = total;
        largest = std::max(largest, total);
      }
      cells[cell] = 0;
    }
  }
  return largest;
}

}  // namespace

std::int32_t MergeCells(std::int32_t* target, std::span<std::unique_ptr<CountGrid>> grids,
                        std::size_t begin, std::size_t end) {
  std::int32_t largest = 0;
  for (const std::unique_ptr<CountGrid>& grid : grids) {
    largest = std::max(largest, AddGrid(target, grid->Cells(), begin, end));
  }
  return largest;
}

}  // namespace chaosplane::split
