// SPDX-License-Identifier: MIT
#include "session/recipe_file.h"

#include "files/png_reader.h"

namespace chaosplane::session {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

static_assert(files::MaxPngTextBytes >= MaxRecipeBytes,
              "a picture's text chunks can hold the longest recipe");

}  // namespace

files::PngText RecipeChunk(const Recipe& recipe) {
  return {std::string(RecipeKeyword), SerializeRecipe(recipe), true, true};
}

ParsedRecipe ParseRecipeFile(std::string_view bytes) {
  if (bytes.substr(0, kPngSignature.size()) != kPngSignature) {
    return ParseRecipe(bytes);
  }
  const files::PngReadResult png = files::ReadPng(bytes);
  if (!png.picture) {
    return {std::nullopt, png.error};
  }
  const auto text = files::FindPngText(png.picture->texts, RecipeKeyword);
  if (!text) {
    return {std::nullopt,
            "the PNG file holds no recipe (no \"" + std::string(RecipeKeyword) + "\" text chunk)"};
  }
  ParsedRecipe parsed = ParseRecipe(*text);
  if (png.picture->width == png.picture->height) {
    parsed.pictureSide = png.picture->width;
  }
  return parsed;
}

}  // namespace chaosplane::session
