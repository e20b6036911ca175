#include "cli/grid_writer.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace chaosplane::cli {
namespace {

constexpr std::size_t kSide = PlaneSize;
// Magic string and format version 1.0 (the literal holds the final zero byte).
constexpr std::string_view kNpyMagic("\x93NUMPY\x01\x00", 8);
// Magic, version and the 16-bit header length come before the header text.
constexpr std::size_t kNpyPreamble = kNpyMagic.size() + 2;
// The data starts at a multiple of this, as NumPy itself writes it.
constexpr std::size_t kNpyAlignment = 64;

std::string NpyHeader() {
  std::string header = "{'descr': '<i4', 'fortran_order': False, 'shape': (500, 500), }";
  const std::size_t unpadded = kNpyPreamble + header.size() + 1;
  header.append((kNpyAlignment - unpadded % kNpyAlignment) % kNpyAlignment, ' ');
  header += '\n';
  return header;
}

// Stores value as four little-endian bytes at out.
void PutLittleEndian(char* out, std::uint32_t value) {
  for (unsigned shift = 0; shift < 32; shift += 8) {
    *out++ = static_cast<char>((value >> shift) & 0xFFU);
  }
}

}  // namespace

std::string EncodeNpy(const HitGrid& hits) {
  const std::string header = NpyHeader();
  std::string out(kNpyMagic);
  out += static_cast<char>(header.size() & 0xFFU);
  out += static_cast<char>(header.size() >> 8U);
  out += header;
  const std::size_t dataStart = out.size();
  out.resize(dataStart + kSide * kSide * 4);
  char* cell = out.data() + dataStart;
  for (std::size_t y = 0; y < kSide; ++y) {
    for (std::size_t x = 0; x < kSide; ++x) {
      PutLittleEndian(cell, static_cast<std::uint32_t>(hits[x][y]));
      cell += 4;
    }
  }
  return out;
}

std::string EncodeCsv(const HitGrid& hits) {
  std::string out;
  // Up to ten digits and a comma or line end per cell.
  out.reserve(kSide * kSide * 4);
  std::array<char, 16> digits{};
  for (std::size_t y = 0; y < kSide; ++y) {
    for (std::size_t x = 0; x < kSide; ++x) {
      const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), hits[x][y]).ptr;
      out.append(digits.data(), end);
      out += (x + 1 < kSide) ? ',' : '\n';
    }
  }
  return out;
}

}  // namespace chaosplane::cli
