// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/palette.h"
#include "session/look.h"
#include "session/recipe.h"

namespace CLI {
class App;
}

namespace chaosplane::cli {

// The palette look's options as given: each one that was not given leaves
// the look's value (the default, or the replayed recipe's) as it is.
struct LookChoice {
  std::optional<std::string> palette;  // a built-in name or a palette file, as given
  std::optional<Palette> fileEntries;  // the file's colours spread over 256 entries
  std::optional<session::LookColorBy> colorBy;
  std::optional<std::vector<double>> vertexPositions;
  std::optional<double> speed;
  std::optional<session::LookTone> tone;
  std::optional<double> brightness;
  std::optional<double> gamma;
  std::optional<double> threshold;
  std::optional<double> vibrancy;
  std::optional<PaletteColor> background;
  std::optional<std::int32_t> supersample;
  std::optional<std::int32_t> depth;

  // Whether any of the look's options was given.
  bool Any() const;
  // The look with the options given in place of its values.
  session::LookValues Over(session::LookValues look) const;
};

// The options' texts as the command line gives them, checked after parsing.
struct LookTexts {
  std::string palette, colorBy, vertexColors, colorSpeed, tone, brightness, gamma, threshold,
      vibrancy, background, supersample, depth;
};

// Adds --palette, --color-by, ... --depth, in the order --help lists them.
void AddLookOptions(CLI::App& app, LookTexts& texts);

// Reads the options given into choice, the palette file included. Gives the
// one-line refusal of the first one out of its range, a palette file that
// cannot be read, --palette beside --scheme or --color-multiplier, a look
// option without --palette (unless replaying, where the recipe's look is
// checked later) or more palette positions than what the walk heads for:
// headCount vertices, or maps, as headNoun names them.
std::optional<std::string> ReadLookOptions(const CLI::App& app, const LookTexts& texts,
                                           std::size_t headCount, std::string_view headNoun,
                                           LookChoice& choice);

// A replayed recipe with the look's options given in place of its look's
// values: each of its looks takes them; with --palette, a recipe without a
// look takes one before its first action, and its scheme choices go, so that
// the palette look paints throughout. Gives the refusal of look options
// beside a recipe in the scheme look, or of more palette positions than the
// vertices or maps the recipe places.
std::optional<std::string> OverrideLook(session::Recipe& recipe, const LookChoice& choice);

}  // namespace chaosplane::cli
