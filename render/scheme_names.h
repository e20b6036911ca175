// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace chaosplane {

inline constexpr std::size_t SchemeCount = 11;

// The scheme names in the order in which the renderer tests them; the window's
// scheme group lists its items in the same order.
inline constexpr std::array<std::string_view, SchemeCount> SchemeNames = {
    "Blue to Red",        "Red to Blue",           "Black to White",         "White to Black",
    "Faux Shadows",       "Log Blue to Red",       "Log Red to Blue",        "Log Black to White",
    "Log White to Black", "Gray Neighbor Shadows", "Color Neighbor Shadows",
};

// The captions of the window's scheme group, by the same index. Two differ
// from their names: the items read "Nabor" where the names read "Neighbor".
// The window maps an item to its name by position, so a caption is only ever
// shown and never looked up; recipes, the renderer's --scheme and the PNG text
// use the names.
inline constexpr std::array<std::string_view, SchemeCount> SchemeCaptions = {
    "Blue to Red",        "Red to Blue",        "Black to White",      "White to Black",
    "Faux Shadows",       "Log Blue to Red",    "Log Red to Blue",     "Log Black to White",
    "Log White to Black", "Gray Nabor Shadows", "Color Nabor Shadows",
};

// The position of an exactly (case-sensitively) matching name, if any.
constexpr std::optional<std::size_t> FindScheme(std::string_view name) {
  for (std::size_t i = 0; i < SchemeNames.size(); ++i) {
    if (SchemeNames[i] == name) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace chaosplane
