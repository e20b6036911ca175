// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "files/ifs_file.h"

namespace chaosplane::session {

// A built-in set of maps from published coefficients, as an .ifs entry would
// give it; source names where the numbers come from (docs/renderer.md lists
// the same).
struct IfsPreset {
  std::string_view name;
  std::string_view source;
  std::span<const files::IfsMap> maps;
};

// Every preset, in the order the help and the window's menu list them.
std::span<const IfsPreset> IfsPresets();

// The preset of that name (exactly as listed), if there is one.
std::optional<IfsPreset> FindIfsPreset(std::string_view name);

}  // namespace chaosplane::session
