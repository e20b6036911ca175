// SPDX-License-Identifier: MIT
#include "render/palette.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/palettes/builtin_tables.h"

namespace chaosplane {

namespace {

struct NamedPalette {
  std::string_view name;
  const Palette* table;
};

constexpr std::array<std::string_view, 9> Names = {
    "viridis", "magma", "inferno", "plasma", "cividis", "turbo", "twilight", "hsv", "gray"};

const std::array<NamedPalette, 9>& NamedPalettes() {
  static const std::array<NamedPalette, 9> palettes = {{
      {Names[0], &palettes::ViridisTable},
      {Names[1], &palettes::MagmaTable},
      {Names[2], &palettes::InfernoTable},
      {Names[3], &palettes::PlasmaTable},
      {Names[4], &palettes::CividisTable},
      {Names[5], &palettes::TurboTable},
      {Names[6], &palettes::TwilightTable},
      {Names[7], &palettes::HsvTable},
      {Names[8], &palettes::GrayTable},
  }};
  return palettes;
}

}  // namespace

std::span<const std::string_view> BuiltInPaletteNames() { return Names; }

std::optional<Palette> BuiltInPalette(std::string_view name) {
  for (const NamedPalette& palette : NamedPalettes()) {
    if (palette.name == name) {
      return *palette.table;
    }
  }
  return std::nullopt;
}

// Entry i at u = i (n - 1) / 255 between colours k = floor(u) and k + 1 (the
// last colour stands for its own successor), each channel
// floor((1 - f) C_k + f C_(k+1) + 0.5) with f = u - k. No colours give black.
Palette SpreadPalette(std::span<const PaletteColor> colors) {
  Palette spread{};
  if (colors.empty()) {
    return spread;
  }
  const double last = static_cast<double>(colors.size() - 1);
  for (std::size_t i = 0; i < spread.size(); ++i) {
    const double u = static_cast<double>(i) * last / 255.0;
    const double k = std::floor(u);
    const double f = u - k;
    const std::size_t low = static_cast<std::size_t>(k);
    const std::size_t high = std::min(low + 1, colors.size() - 1);
    for (std::size_t ch = 0; ch < 3; ++ch) {
      const double mixed = (1.0 - f) * colors[low][ch] + f * colors[high][ch];
      spread[i][ch] = static_cast<std::uint8_t>(std::floor(mixed + 0.5));
    }
  }
  return spread;
}

}  // namespace chaosplane
