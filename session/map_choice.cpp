// SPDX-License-Identifier: MIT
#include "session/map_choice.h"

#include <algorithm>
#include <array>

namespace chaosplane::session {

bool MapChoiceStranded(const ChoiceRule& rule, std::span<const std::int32_t> weights) {
  const auto n = static_cast<std::int32_t>(weights.size());
  const auto positive = [](std::int32_t weight) { return weight > 0; };
  if (!std::any_of(weights.begin(), weights.end(), positive)) {
    return true;
  }
  if (n > MaxMaps) {
    return false;
  }
  std::array<bool, MaxMaps> forbidden{};
  const auto offsets = static_cast<std::size_t>(
      std::clamp<std::int32_t>(rule.OffsetCount, 0, static_cast<std::int32_t>(MaxRuleOffsets)));
  for (std::size_t i = 0; i < offsets; ++i) {
    forbidden[static_cast<std::size_t>(ResidueOf(rule.Offsets[i], n))] = true;
  }
  // After choosing map last, the rule in force: some allowed map must weigh
  // above 0. Maps of weight 0 are never chosen, so only the others count.
  for (std::int32_t last = 0; last < n; ++last) {
    if (weights[static_cast<std::size_t>(last)] == 0) {
      continue;
    }
    bool left = false;
    for (std::int32_t j = 0; j < n && !left; ++j) {
      left = !forbidden[static_cast<std::size_t>(ResidueOf(j - last, n))] &&
             weights[static_cast<std::size_t>(j)] > 0;
    }
    if (!left) {
      return true;
    }
  }
  return false;
}

}  // namespace chaosplane::session
