// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

#include "files/png_text.h"
#include "session/session_model.h"

namespace chaosplane::session {

// The text chunks a saved picture of the session carries: the settings that
// made it ("vertices" as "x,y x,y ...", "from", "to", "step", "runs" since the
// last Reset, "scheme", "color-multiplier"), "Software" with the given program
// name and version, and the recipe (RecipeKeyword, compressed iTXt).
std::vector<files::PngText> PictureTexts(const SessionModel& model, std::string_view software);

}  // namespace chaosplane::session
