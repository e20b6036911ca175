// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/palette.h"

namespace chaosplane::files {

// The most colours a palette file may hold, and its largest size in bytes.
inline constexpr std::size_t MaxPaletteColors = 65536;
inline constexpr std::size_t MaxPaletteFileBytes = std::size_t{16} << 20;

struct PaletteFileContent {
  std::optional<std::vector<PaletteColor>> colors;  // 1 to MaxPaletteColors of them
  std::string error;  // one line naming the file (and the line, for a fault in it)
};

// A palette file from outside: a GIMP palette (first line "GIMP Palette",
// then optional "Name:" and "Columns:" lines, "#" comments and blank lines,
// then lines "R G B [name]") or, for any other first line, a .map file of
// lines "R G B" with anything after the third number ignored. Each channel is
// a decimal number from 0 to 255. A file named .gpl must be a GIMP palette.
// Refused when it is missing, not a regular file (a directory, a FIFO), larger
// than MaxPaletteFileBytes, has no colour or more than MaxPaletteColors, or
// holds a line that is not one of the above.
PaletteFileContent ReadPaletteFile(const std::filesystem::path& path);

// The same for the file's text, with the name its messages show.
PaletteFileContent ParsePaletteText(std::string_view text, const std::string& name);

}  // namespace chaosplane::files
