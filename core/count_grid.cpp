// SPDX-License-Identifier: MIT
#include "core/count_grid.h"

#include <stdexcept>

namespace chaosplane {
namespace {

// Called in the member initializer, so a bad side throws before NewCells allocates.
std::int32_t CheckedSide(std::int32_t side) {
  if (side < CountGrid::MinSide || side > CountGrid::MaxSide) {
    throw std::invalid_argument("grid side outside 500 .. 8192");
  }
  return side;
}

std::int32_t CheckedFineSide(std::int32_t side) {
  if (side < CountGrid::MinSide || side > CountGrid::MaxFineSide) {
    throw std::invalid_argument("fine grid side outside 500 .. 32768");
  }
  return side;
}

void DeleteCells(std::int32_t* cells) { delete[] cells; }

std::int32_t* NewCells(std::int32_t side) {
  // Counted in size_t: 32768 * 32768 = 1073741824 cells would overflow a 32-bit product.
  const auto count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  // The trailing () value-initializes, so every cell starts at 0.
  return new std::int32_t[count]();
}

}  // namespace

CountGrid::CountGrid(std::int32_t side)
    : side_(CheckedSide(side)), cells_(NewCells(side_), DeleteCells) {}

CountGrid::CountGrid(FineSide side)
    : side_(CheckedFineSide(side.side)), cells_(NewCells(side_), DeleteCells) {}

// side_ is initialized before cells_, so on a throw the grid never owns cells and release is not
// called on them.
CountGrid::CountGrid(std::int32_t side, std::int32_t* cells, Release release)
    : side_(CheckedFineSide(side)), cells_(cells, release) {}

std::size_t CountGrid::BytesFor(std::int32_t side) {
  // 8192 gives 268435456 bytes.
  return static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * sizeof(std::int32_t);
}

}  // namespace chaosplane
