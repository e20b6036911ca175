// SPDX-License-Identifier: MIT
// Arbitrary recipe texts for the recipe parser. Besides crashes and undefined
// behaviour, it stops on an outcome that breaks the parser's promises: a
// refusal is one non-empty line, every value of an accepted recipe lies in
// its control's range, the recipe is written out and read back unchanged,
// and the text read in pieces (as a file is) gives what the whole text gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "render/scheme_names.h"
#include "session/controls.h"
#include "session/recipe.h"

namespace {

namespace session = chaosplane::session;

void Require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
  }
}

// The range each action's value was checked against.
struct RangeCheck {
  void operator()(const session::SetTravelFrom& set) const {
    Require(session::TravelFromControl.Contains(set.value), "from within its range");
  }
  void operator()(const session::SetTravelTo& set) const {
    Require(session::TravelToControl.Contains(set.value), "to within its range");
  }
  void operator()(const session::SetTravelStep& set) const {
    Require(session::TravelStepControl.Contains(set.value), "step within its range");
  }
  void operator()(const session::SetColorMultiplier& set) const {
    Require(session::ColorMultiplierControl.Contains(set.value),
            "colour multiplier within its range");
  }
  void operator()(const session::ChooseScheme& choice) const {
    Require(choice.scheme < chaosplane::SchemeCount, "a scheme index below SchemeCount");
  }
  // A vertex may be anywhere a 32-bit number reaches; the others hold no value.
  template <typename Other>
  void operator()(const Other& /*action*/) const {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace chaosplane::session;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedRecipe parsed = ParseRecipe(text);
  RecipeTextInPieces pieces(text, size == 0 ? 1 : std::size_t{data[0]} % 16 + 1);
  const ParsedRecipe inPieces = ParseRecipe(pieces);
  Require(inPieces.error == parsed.error && inPieces.recipe == parsed.recipe,
          "the text in pieces reads as the whole text");
  if (!parsed.recipe) {
    Require(!parsed.error.empty(), "a refusal has a reason");
    Require(parsed.error.find('\n') == std::string::npos, "the reason is one line");
    return 0;
  }
  Require(parsed.error.empty(), "an accepted recipe comes without an error");
  Require(parsed.recipe->actions.size() <= MaxRecipeActions, "at most a million actions");
  for (const Action& action : parsed.recipe->actions) {
    std::visit(RangeCheck{}, action);
  }
  const ParsedRecipe again = ParseRecipe(SerializeRecipe(*parsed.recipe));
  Require(again.recipe.has_value(), "a written recipe reads back");
  Require(*again.recipe == *parsed.recipe, "a written recipe reads back unchanged");
  return 0;
}
