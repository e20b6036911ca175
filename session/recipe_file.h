// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/png_text.h"
#include "session/recipe.h"

namespace chaosplane::session {

// The keyword of the PNG text chunk (iTXt, compressed) that holds a picture's recipe.
inline constexpr std::string_view RecipeKeyword = "chaosplane-recipe";

// The recipe as a text chunk for a PNG file.
files::PngText RecipeChunk(const Recipe& recipe);

// The recipe in the content of a file from outside: a PNG file with a recipe
// chunk, or a JSON recipe. The error names what is wrong, in one line.
ParsedRecipe ParseRecipeFile(std::string_view bytes);

// The most bytes a recipe file may hold: a PNG of the largest picture or the
// longest recipe text.
inline constexpr std::size_t MaxRecipeFileBytes = MaxRecipeBytes + std::size_t{256} * 1024 * 1024;

}  // namespace chaosplane::session
