// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "render/tcolor.h"

namespace chaosplane {

// Remembers colourOf(key) for keys in [first, first + Size), filling each entry
// the first time it is asked for; other keys are computed every time. Within
// one render a scheme's colour depends on one small integer (a count or a
// contrast level), so most pixels become a table lookup instead of a logarithm
// or two divisions. The table lives on the heap, allocated once per render.
template <typename ColourOf>
class ColorTable {
 public:
  static constexpr std::int32_t Size = 1 << 16;

  ColorTable(std::int32_t first, ColourOf colourOf)
      : first_(first), colourOf_(colourOf), colours_(std::make_unique<Entries>()) {
    colours_->fill(kUnknown);
  }

  TColor operator()(std::int32_t key) {
    const std::uint32_t offset =
        static_cast<std::uint32_t>(key) - static_cast<std::uint32_t>(first_);
    if (offset >= static_cast<std::uint32_t>(Size)) {
      return colourOf_(key);
    }
    TColor& colour = (*colours_)[offset];
    if (colour == kUnknown) {
      colour = colourOf_(key);
    }
    return colour;
  }

 private:
  // No colour has bits 24-31 set, so this marks an entry not yet computed.
  static constexpr TColor kUnknown = 0xFF000000U;
  using Entries = std::array<TColor, static_cast<std::size_t>(Size)>;

  std::int32_t first_;
  ColourOf colourOf_;
  std::unique_ptr<Entries> colours_;
};

}  // namespace chaosplane
