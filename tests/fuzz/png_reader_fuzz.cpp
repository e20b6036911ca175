// SPDX-License-Identifier: MIT
// Arbitrary files for the PNG reader and the recipe found in them. Besides
// crashes and undefined behaviour, it stops on an outcome that breaks the
// reader's promises: a refusal is one non-empty line, and a decoded picture
// keeps within the size and text limits and has exactly its RGB bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "files/png_reader.h"
#include "session/recipe_file.h"

namespace {

// Small enough that every accepted picture decodes quickly.
constexpr std::int32_t kMaxSide = 256;
constexpr std::size_t kMaxTextBytes = std::size_t{1024} * 1024;

void Require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
  }
}

void CheckRefusal(const std::string& error) {
  Require(!error.empty(), "a refusal has a reason");
  Require(error.find('\n') == std::string::npos, "the reason is one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const chaosplane::files::PngReadResult read =
      chaosplane::files::ReadPng(bytes, kMaxSide, kMaxTextBytes);
  if (!read.picture) {
    CheckRefusal(read.error);
    return 0;
  }
  const auto& picture = *read.picture;
  Require(read.error.empty(), "a picture comes without an error");
  Require(picture.width >= 1 && picture.width <= kMaxSide, "width within the limit");
  Require(picture.height >= 1 && picture.height <= kMaxSide, "height within the limit");
  Require(picture.rgb.size() == static_cast<std::size_t>(picture.width) *
                                    static_cast<std::size_t>(picture.height) * 3,
          "three bytes a pixel");
  std::size_t textBytes = 0;
  for (const auto& text : picture.texts) {
    textBytes += text.text.size();
  }
  Require(textBytes <= kMaxTextBytes, "texts within the limit");
  // Small pictures and texts only, so that the full reader's limits are never
  // reached here.
  const chaosplane::session::ParsedRecipe recipe = chaosplane::session::ParseRecipeFile(bytes);
  if (!recipe.recipe) {
    CheckRefusal(recipe.error);
  }
  return 0;
}
