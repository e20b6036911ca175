// SPDX-License-Identifier: MIT
#pragma once

#include <span>

#include "files/ifs_file.h"
#include "session/recipe.h"

namespace chaosplane::session {

// The maps action of an .ifs entry's or a preset's maps: each map weighs
// floor(p * 1,000,000 + 0.5) for its probability p (from 0 to 1).
PlaceMaps MapsOf(std::span<const files::IfsMap> maps);

}  // namespace chaosplane::session
