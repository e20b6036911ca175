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

// A recipe file read from its path. fileFailed tells that the error is the
// file's own (it cannot be opened or read) and names it.
struct RecipeFileRead {
  ParsedRecipe parsed;
  bool fileFailed = false;
  bool png = false;  // the file is a PNG picture, not a JSON recipe
};

// The recipe in a file from outside, as ParseRecipeFile finds it, refusing
// what UnknownFileKind refuses. A JSON recipe is parsed as it is read, so
// memory grows only with what the recipe keeps.
RecipeFileRead ReadRecipeFile(const std::string& path);

// The most bytes a recipe file may hold: a PNG of the largest picture or the
// longest recipe text.
inline constexpr std::size_t MaxRecipeFileBytes = MaxRecipeBytes + std::size_t{256} * 1024 * 1024;

}  // namespace chaosplane::session
