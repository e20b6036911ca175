// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/affine_maps.h"
#include "core/count_grid.h"
#include "core/plane_state.h"
#include "session/controls.h"
#include "session/look.h"
#include "session/stopped_run.h"

namespace chaosplane::session {

// Longest recipe text that is parsed at all: a million actions, one a line.
inline constexpr std::size_t MaxRecipeBytes = std::size_t{256} * 1024 * 1024;

// Most levels of lists and objects, the document included; a recipe needs
// three (the document, its "actions" list and an action).
inline constexpr int MaxRecipeNesting = 10;

// Most JSON values one action may hold, and the recipe's other keys
// together: far more than any action needs (a rule holds 205), few enough
// that the parser's memory stays small whatever the text.
inline constexpr std::size_t MaxRecipeValues = 10000;
// Longest string or number of a recipe, in bytes as written.
inline constexpr std::size_t MaxRecipeTokenBytes = std::size_t{1024} * 1024;

inline constexpr std::string_view RecipeFormat = "chaosplane-recipe";
inline constexpr std::int32_t RecipeVersion = 1;

// One user action, as the window's handlers perform it.
struct PlaceVertex {  // a click on the plot
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PlaceVertex&, const PlaceVertex&) = default;
};
struct PlaceExactVertex {  // a point of a layout or typed in, fractional coordinates kept
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const PlaceExactVertex&, const PlaceExactVertex&) = default;
};
struct SetChoiceRule {  // the forbidden offsets (none: any vertex) and the after-repeat flag
  std::vector<std::int32_t> forbid;
  bool afterRepeat = false;
  friend bool operator==(const SetChoiceRule&, const SetChoiceRule&) = default;
};
struct SetWeights {  // one weight per vertex index from 0; the rest weigh 1
  std::vector<std::int32_t> weights;
  friend bool operator==(const SetWeights&, const SetWeights&) = default;
};
struct UndoVertex {  // removes the last vertex placed since the last Run or Reset
  friend bool operator==(const UndoVertex&, const UndoVertex&) = default;
};
struct SetTravelFrom {
  double value = 0.5;
  friend bool operator==(const SetTravelFrom&, const SetTravelFrom&) = default;
};
struct SetTravelTo {
  double value = 0.5;
  friend bool operator==(const SetTravelTo&, const SetTravelTo&) = default;
};
struct SetTravelStep {
  double value = 0.001;
  friend bool operator==(const SetTravelStep&, const SetTravelStep&) = default;
};
struct SetColorMultiplier {
  std::int32_t value = 1;
  friend bool operator==(const SetColorMultiplier&, const SetColorMultiplier&) = default;
};
struct ChooseScheme {       // renders at once
  std::uint8_t scheme = 0;  // index into SchemeNames
  friend bool operator==(const ChooseScheme&, const ChooseScheme&) = default;
};
struct Redraw {  // the delayed render after a colour-multiplier change
  friend bool operator==(const Redraw&, const Redraw&) = default;
};
struct Run {  // the sweep, then a render
  friend bool operator==(const Run&, const Run&) = default;
};
struct Reset {
  friend bool operator==(const Reset&, const Reset&) = default;
};
struct SetLook {  // the palette look: paints at once, and colours the Runs after it
  HeldLook look;
  friend bool operator==(const SetLook&, const SetLook&) = default;
};

// A map and its weight, 0 .. MaxMapWeight.
struct WeightedMap {
  AffineMap map;
  std::int32_t weight = 1;
  friend bool operator==(const WeightedMap&, const WeightedMap&) = default;
};
// The affine maps, each with its weight (one at least above 0), placed
// instead of any vertices or maps (session/recipe_maps.cpp reads and writes
// them and the window). One list, so that an action takes no more memory
// than before maps: a recipe may hold a million.
struct PlaceMaps {
  std::vector<WeightedMap> maps;
  std::vector<AffineMap> Maps() const;
  std::vector<std::int32_t> Weights() const;
  friend bool operator==(const PlaceMaps&, const PlaceMaps&) = default;
};
struct SetMapWindow {  // the square of the maps' plane the grids show, typed or fitted
  MapWindow window;
  friend bool operator==(const SetMapWindow&, const SetMapWindow&) = default;
};

using Action =
    std::variant<PlaceVertex, UndoVertex, SetTravelFrom, SetTravelTo, SetTravelStep,
                 SetColorMultiplier, ChooseScheme, Redraw, Run, Reset, PlaceExactVertex,
                 SetChoiceRule, SetWeights, StoppedRun, PlaceMaps, SetMapWindow, SetLook>;

// The exact vertices' coordinate range, that of a click's whole pixels.
inline constexpr double LowestCoordinate = CoordinateControl.lowest;
inline constexpr double HighestCoordinate = CoordinateControl.highest;
// Most weights a recipe or an option gives: one per vertex slot.
inline constexpr std::size_t MaxWeights = 100;

// Everything done since the program started, in order. view and quality are
// how the renderer counted the Runs (the part of the plot and the steps per
// picture pixel it was asked for); a recipe without them counts the whole plot.
struct Recipe {
  std::vector<Action> actions;
  std::optional<PlotView> view{};
  std::optional<double> quality{};
  friend bool operator==(const Recipe&, const Recipe&) = default;
};

// The recipe as a JSON document, one action a line:
// {"format": "chaosplane-recipe", "version": 1, "actions": [
//   {"action": "vertex", "x": 10, "y": 490}, {"action": "run"}, ...]}
std::string SerializeRecipe(const Recipe& recipe);

// Why a recipe written out could not be opened again (more than
// MaxRecipeActions actions, or text past MaxRecipeBytes); empty when it
// could. Writers check it first, so that nothing is saved that cannot be
// opened again. text is the recipe serialized, when the caller has it.
std::string UnopenableRecipe(const Recipe& recipe, std::string_view text = {});

// The engine's rule for a rule action (at most MaxRuleOffsets offsets kept).
ChoiceRule RuleOf(const SetChoiceRule& set);

struct ParsedRecipe {
  std::optional<Recipe> recipe;
  std::string error;                          // one line naming what is wrong; empty on success
  std::optional<std::int32_t> pictureSide{};  // read from a square PNG: the picture's side
};

// Reads a recipe from outside. Refuses text that is not JSON, another format
// or version, unknown actions or keys, values of the wrong type or out of
// their control's range, more than MaxRecipeActions actions, lists and
// objects nested more than MaxRecipeNesting levels deep, a 101st vertex
// between resets and an undo with nothing to undo.
// maxActions lowers the limit (for tests of the limit itself).
ParsedRecipe ParseRecipe(std::string_view text, std::size_t maxActions = MaxRecipeActions);

// A recipe's text, read a piece at a time.
class RecipeText {
 public:
  RecipeText() = default;
  RecipeText(const RecipeText&) = delete;
  RecipeText& operator=(const RecipeText&) = delete;
  virtual ~RecipeText() = default;
  // The next piece of the text; empty at its end. A failure to read is thrown.
  virtual std::string_view NextPiece() = 0;
};

// Text in memory as a recipe's text, in pieces of at most pieceSize bytes
// (all of it at once by default; smaller pieces read as a file is read).
class RecipeTextInPieces : public RecipeText {
 public:
  explicit RecipeTextInPieces(std::string_view text, std::size_t pieceSize = std::string_view::npos)
      : text_(text), pieceSize_(pieceSize) {}
  std::string_view NextPiece() override {
    const std::string_view piece = text_.substr(0, pieceSize_);
    text_.remove_prefix(piece.size());
    return piece;
  }

 private:
  std::string_view text_;
  std::size_t pieceSize_;
};

// The same, parsed as it is read: memory grows with the actions kept, not
// with the text. Past MaxRecipeBytes of text, a string or number longer than
// MaxRecipeTokenBytes, or an action (or the other keys together) holding more
// than MaxRecipeValues values, the recipe is refused at once, without reading
// on. Whatever the text's source throws passes through.
ParsedRecipe ParseRecipe(RecipeText& text, std::size_t maxActions = MaxRecipeActions);

}  // namespace chaosplane::session
