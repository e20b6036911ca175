#pragma once

#include <cstdint>
#include <string>

#include "core/plane_state.h"
#include "files/file_writer.h"

namespace chaosplane::cli {

using files::ByteSink;

// A square grid of counts, x-major: cell (x, y) at cells[x * side + y].
struct GridCells {
  const std::int32_t* cells;
  std::int32_t side;
};

// The plane's own 500 x 500 grid.
GridCells CellsOf(const HitGrid& hits);

// Any grid's counts as a NumPy file (shape (side, side)) or as side lines of
// side comma-separated integers, row y then column x as below.
bool WriteNpy(const GridCells& grid, const ByteSink& sink);
bool WriteCsv(const GridCells& grid, const ByteSink& sink);

// The hit counts as a NumPy file (format 1.0, little-endian int32, shape
// (500, 500), C order) in image order: row y, then column x. Returns false
// when the sink refused a piece.
bool WriteNpy(const HitGrid& hits, const ByteSink& sink);

// The hit counts as 500 lines of 500 comma-separated integers, row y per line.
bool WriteCsv(const HitGrid& hits, const ByteSink& sink);

// The same files as whole texts.
std::string EncodeNpy(const HitGrid& hits);
std::string EncodeCsv(const HitGrid& hits);

}  // namespace chaosplane::cli
