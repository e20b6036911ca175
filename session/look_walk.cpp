// SPDX-License-Identifier: MIT
#include "session/look_walk.h"

#include <variant>

namespace chaosplane::session {

// Returns false whenever the target paints by density. Otherwise it returns true when there was no
// look before, the previous look painted by density, or the palette, the file entries, the speed
// or the vertex positions differ. For example, a change of gamma alone gives false.
bool LookChangesWalk(const std::optional<LookValues>& from, const LookValues& to) {
  if (to.colorBy != LookColorBy::Vertex) {
    return false;  // density paints from the counts alone
  }
  return !from || from->colorBy != LookColorBy::Vertex || from->palette != to.palette ||
         from->fileEntries != to.fileEntries || from->speed != to.speed ||
         from->vertexPositions != to.vertexPositions;
}

// The copy keeps the work's other fields, such as its view. Two extra slots are reserved for the
// scheme and the look.
Recipe RecipeInLook(const Recipe& work, const LookValues& look) {
  Recipe recipe = work;
  recipe.actions.clear();
  recipe.actions.reserve(work.actions.size() + 2);
  std::optional<ChooseScheme> scheme;
  for (const Action& action : work.actions) {
    // Only the last ChooseScheme survives, and it is placed before the look.
    if (const auto* chosen = std::get_if<ChooseScheme>(&action)) {
      scheme = *chosen;
    }
  }
  if (scheme) {
    recipe.actions.emplace_back(*scheme);
  }
  recipe.actions.emplace_back(SetLook{look});
  // The other actions keep their relative order; every scheme choice and every look is dropped.
  for (const Action& action : work.actions) {
    if (!std::holds_alternative<ChooseScheme>(action) && !std::holds_alternative<SetLook>(action)) {
      recipe.actions.push_back(action);
    }
  }
  return recipe;
}

}  // namespace chaosplane::session
