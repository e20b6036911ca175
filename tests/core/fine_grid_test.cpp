// SPDX-License-Identifier: MIT
// The cell index of the fine grids, up to CountGrid::MaxFineSide, held to
// x * side + y without a grid of that side (32768 would take 4 GiB).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/count_grid.h"
#include "core/internal/color_walk.h"
#include "core/internal/counting_walk.h"

namespace chaosplane {
namespace {

const std::pair<double, double> kPositions[] = {
    {0.0, 0.0},
    {499.99999999999994, 499.99999999999994},
    {std::nextafter(500.0, 0.0), 0.0},
    {0.0, std::nextafter(500.0, 0.0)},
    {250.5, 10.25},
    {123.456789, 456.789123},
    {1.0 / 3.0, 2.0 / 3.0},
};

// The cell the definition gives: floor((p - corner) * side / square), the
// last cell taking what rounds up to side.
std::size_t ExpectedIndex(std::int32_t side, double scale, double x, double y) {
  const double last = side - 1;
  const auto cx = static_cast<std::size_t>(std::min(x * scale, last));
  const auto cy = static_cast<std::size_t>(std::min(y * scale, last));
  return cx * static_cast<std::size_t>(side) + cy;
}

TEST(FineGridTest, CellIndexIsExactUpToTheLargestSide) {
  for (const std::int32_t side : {2049, 8192, 16384, 32767, CountGrid::MaxFineSide}) {
    const double scale = side / 500.0;
    const walk::FarCells cells{side, nullptr, scale};
    for (const auto& [x, y] : kPositions) {
      const std::size_t expected = ExpectedIndex(side, scale, x, y);
      EXPECT_EQ(walk::PortableCellOf(cells, x, y).index, expected) << side << " " << x << "," << y;
#if defined(__SSE2__)
      EXPECT_EQ(walk::CellIndexOf(cells, _mm_set_pd(y, x)), expected)
          << side << " " << x << "," << y;
#endif
    }
  }
  // The largest cell of the largest grid.
  const walk::FarCells largest{CountGrid::MaxFineSide, nullptr, CountGrid::MaxFineSide / 500.0};
  EXPECT_EQ(walk::PortableCellOf(largest, 499.9999, 499.9999).index,
            std::size_t{CountGrid::MaxFineSide} * CountGrid::MaxFineSide - 1);
}

TEST(FineGridTest, ViewIndexIsExactUpToTheLargestSide) {
  const PlotView view{100.0, 37.5, 3.25};
  for (const std::int32_t side : {1000, 32767, CountGrid::MaxFineSide}) {
    const walk::ViewCells cells = walk::ViewCellsOf(side, nullptr, view);
    for (const auto& [u, v] : kPositions) {
      // The same spread of positions, inside the view's square.
      const double x = view.X + u / 500.0 * view.Side;
      const double y = view.Y + v / 500.0 * view.Side;
      if (!(x < view.X + view.Side && y < view.Y + view.Side)) {
        continue;
      }
      const std::size_t expected = ExpectedIndex(side, cells.scale, x - view.X, y - view.Y);
      EXPECT_TRUE(walk::PortableCellOf(cells, x, y).inside);
      EXPECT_EQ(walk::PortableCellOf(cells, x, y).index, expected) << side << " " << x << "," << y;
#if defined(__SSE2__)
      EXPECT_EQ(walk::CellIndexOf(cells, _mm_set_pd(y, x)), expected)
          << side << " " << x << "," << y;
#endif
    }
  }
}

#if defined(__SSE2__)
// The grids up to 2048 keep the 16-bit multiply-add; both indices agree
// wherever both apply.
TEST(FineGridTest, NarrowAndWideIndicesAgree) {
  for (const std::int32_t side : {500, 1000, 2048}) {
    const double scale = side / 500.0;
    const walk::ScaledCells narrow{side, nullptr, scale};
    const walk::FarCells wide{side, nullptr, scale};
    for (const auto& [x, y] : kPositions) {
      EXPECT_EQ(walk::CellIndexOf(narrow, _mm_set_pd(y, x)),
                walk::CellIndexOf(wide, _mm_set_pd(y, x)))
          << side << " " << x << "," << y;
    }
  }
}
#endif

TEST(FineGridTest, OutsideLandsNowhere) {
  const walk::FarCells cells{CountGrid::MaxFineSide, nullptr, CountGrid::MaxFineSide / 500.0};
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {500.0, 1.0}, {1.0, 500.0}, {-0.0001, 3.0}, {std::nan(""), 2.0}, {1e300, -1e300}}) {
    const walk::CellIndex cell = walk::PortableCellOf(cells, x, y);
    EXPECT_FALSE(cell.inside) << x << "," << y;
  }
}

}  // namespace
}  // namespace chaosplane
