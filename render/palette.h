// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace chaosplane {

// One palette colour, red, green and blue of 8 bits.
using PaletteColor = std::array<std::uint8_t, 3>;

// The 256 entries the palette look paints with.
using Palette = std::array<PaletteColor, 256>;

// The names of the built-in palettes, in the order the programs list them.
std::span<const std::string_view> BuiltInPaletteNames();

// The built-in palette of that name, or nothing for a name that is not one.
std::optional<Palette> BuiltInPalette(std::string_view name);

// Spreads n colours (1 <= n) over 256 entries: entry i sits at u = i (n - 1) / 255
// between colours k = floor(u) and k + 1, each channel rounded half up.
Palette SpreadPalette(std::span<const PaletteColor> colors);

}  // namespace chaosplane
