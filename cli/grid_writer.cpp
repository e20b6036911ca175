// SPDX-License-Identifier: MIT
#include "cli/grid_writer.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace chaosplane::cli {
namespace {

// Magic string and format version 1.0 (the literal holds the final zero byte).
constexpr std::string_view kNpyMagic("\x93NUMPY\x01\x00", 8);
// Magic, version and the 16-bit header length come before the header text.
constexpr std::size_t kNpyPreamble = kNpyMagic.size() + 2;
// The data starts at a multiple of this, as NumPy itself writes it.
constexpr std::size_t kNpyAlignment = 64;
// Rows are handed on in pieces of about this size: large enough for few
// system calls, small enough not to hold the whole file in memory.
constexpr std::size_t kPieceSize = 64 * 1024;

std::string NpyHeader(std::int32_t side) {
  const std::string shape = std::to_string(side);
  std::string header =
      "{'descr': '<i4', 'fortran_order': False, 'shape': (" + shape + ", " + shape + "), }";
  const std::size_t unpadded = kNpyPreamble + header.size() + 1;
  header.append((kNpyAlignment - unpadded % kNpyAlignment) % kNpyAlignment, ' ');
  header += '\n';
  std::string preamble(kNpyMagic);
  preamble += static_cast<char>(header.size() & 0xFFU);
  preamble += static_cast<char>(header.size() >> 8U);
  return preamble + header;
}

void AppendLittleEndian(std::string& out, std::uint32_t value) {
  const std::array<char, 4> bytes{
      static_cast<char>(value & 0xFFU), static_cast<char>((value >> 8U) & 0xFFU),
      static_cast<char>((value >> 16U) & 0xFFU), static_cast<char>((value >> 24U) & 0xFFU)};
  out.append(bytes.data(), bytes.size());
}

std::int32_t CellAt(const CountView& counts, std::size_t x, std::size_t y) {
  return counts.cells[x * static_cast<std::size_t>(counts.side) + y];
}

void AppendCsvRow(const CountView& counts, std::size_t y, std::string& out) {
  const auto side = static_cast<std::size_t>(counts.side);
  std::array<char, 16> digits{};
  for (std::size_t x = 0; x < side; ++x) {
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), CellAt(counts, x, y)).ptr;
    out.append(digits.data(), end);
    out += (x + 1 < side) ? ',' : '\n';
  }
}

void AppendNpyRow(const CountView& counts, std::size_t y, std::string& out) {
  const auto side = static_cast<std::size_t>(counts.side);
  for (std::size_t x = 0; x < side; ++x) {
    AppendLittleEndian(out, static_cast<std::uint32_t>(CellAt(counts, x, y)));
  }
}

// Hands the rows to the sink, collected into pieces.
template <typename AppendRow>
bool WriteRows(std::int32_t rows, std::string piece, const ByteSink& sink, AppendRow appendRow) {
  const auto side = static_cast<std::size_t>(rows);
  piece.reserve(kPieceSize + 128 * 1024);
  for (std::size_t y = 0; y < side; ++y) {
    appendRow(y, piece);
    if (piece.size() >= kPieceSize || y + 1 == side) {
      if (!sink(piece)) {
        return false;
      }
      piece.clear();
    }
  }
  return true;
}

}  // namespace

bool WriteNpy(const CountView& counts, const ByteSink& sink) {
  return WriteRows(counts.side, NpyHeader(counts.side), sink,
                   [&counts](std::size_t y, std::string& out) { AppendNpyRow(counts, y, out); });
}

bool WriteCsv(const CountView& counts, const ByteSink& sink) {
  return WriteRows(counts.side, {}, sink,
                   [&counts](std::size_t y, std::string& out) { AppendCsvRow(counts, y, out); });
}

}  // namespace chaosplane::cli
