// Arbitrary recipe texts for the recipe parser. Besides crashes and undefined
// behaviour, it stops on an outcome that breaks the parser's promises: a
// refusal is one non-empty line, and an accepted recipe is written out and
// read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "session/recipe.h"

namespace {

void Require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace chaosplane::session;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedRecipe parsed = ParseRecipe(text);
  if (!parsed.recipe) {
    Require(!parsed.error.empty(), "a refusal has a reason");
    Require(parsed.error.find('\n') == std::string::npos, "the reason is one line");
    return 0;
  }
  Require(parsed.error.empty(), "an accepted recipe comes without an error");
  Require(parsed.recipe->actions.size() <= MaxRecipeActions, "at most a million actions");
  const ParsedRecipe again = ParseRecipe(SerializeRecipe(*parsed.recipe));
  Require(again.recipe.has_value(), "a written recipe reads back");
  Require(*again.recipe == *parsed.recipe, "a written recipe reads back unchanged");
  return 0;
}
