// SPDX-License-Identifier: MIT
#include "cli/look_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <variant>

#include "cli/option_values.h"
#include "files/palette_file.h"
#include "files/printable_text.h"
#include "session/look_picture.h"

namespace chaosplane::cli {
namespace {

using files::QuotedText;

// Puts ", " before each name but the first, giving the list that both the --palette help and its
// refusal show.
std::string PaletteNameList() {
  std::string names;
  for (const std::string_view name : BuiltInPaletteNames()) {
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

// "a number from 0.1 to 10", "a number above 0 and at most 100"
std::string NumberText(const session::Control& control) {
  return std::string(control.whole ? "a whole number " : "a number ") +
         (control.aboveLowest ? "" : "from ") + control.LimitText();
}

// "--gamma: accepts a number from 0.1 to 10, got '20' (see --help)"
std::string Refusal(const char* name, const std::string& what, const std::string& text) {
  return std::string(name) + ": accepts " + what + ", got " + QuotedText(text) + " (see --help)";
}

// One look option read from its text: nothing, or its refusal.
using Reading = std::optional<std::string>;

// Whole-number controls parse with ParseWhole and are widened to double, so one Contains check
// serves both kinds. Text that does not parse and a value out of range give the same refusal. The
// target is set only on success, so a refused option leaves choice as it was.
template <typename Value>
Reading ReadNumber(const char* name, const std::string& text, const session::Control& control,
                   std::optional<Value>& target) {
  std::optional<double> value;
  if (control.whole) {
    const auto whole = ParseWhole(text);
    value = whole ? std::optional<double>(*whole) : std::nullopt;
  } else {
    value = ParseReal(text);
  }
  if (!value || !control.Contains(*value)) {
    return Refusal(name, NumberText(control), text);
  }
  target = static_cast<Value>(*value);
  return std::nullopt;
}

// "P0,P1,...": 1 to 100 palette positions in [0, 1].
Reading ReadPositions(const std::string& text, std::optional<std::vector<double>>& target) {
  std::vector<double> positions;
  std::string_view rest(text);
  bool fits = true;
  // Splits on commas and stops at the first piece that fails. Example "0.2,0.7": the comma at 3
  // gives "0.2" and leaves "0.7". With no comma left, substr takes all of "0.7", more turns false
  // and the rest is emptied.
  for (bool more = true; more && fits;) {
    const std::size_t comma = rest.find(',');
    more = comma != std::string_view::npos;
    const auto value = ParseReal(rest.substr(0, comma));
    // The size test comes before the push, so a list one number longer than MaxVertexPositions is
    // refused at its last number.
    fits = value && session::VertexPositionControl.Contains(*value) &&
           positions.size() < session::MaxVertexPositions;
    if (fits) {
      positions.push_back(*value);
    }
    rest.remove_prefix(more ? comma + 1 : rest.size());
  }
  if (!fits) {
    return Refusal("--vertex-colors",
                   "a comma-separated list of 1 to " + std::to_string(session::MaxVertexPositions) +
                       " numbers from " + session::VertexPositionControl.RangeText(),
                   text);
  }
  // The positions go into choice only when every piece fitted.
  target = std::move(positions);
  return std::nullopt;
}

// A built-in palette's name, or a palette file read now.
Reading ReadPalette(const std::string& text, LookChoice& choice) {
  // The name is recorded even when it is built in, since that marks the palette look as chosen. A
  // file is read here at once, so an unreadable file is refused while the options are checked.
  choice.palette = text;
  if (BuiltInPalette(text)) {
    return std::nullopt;
  }
  const files::PaletteFileContent read = files::ReadPaletteFile(text);
  if (!read.colors) {
    return "--palette: " + read.error + " (a palette is one of " + PaletteNameList() +
           ", or a .gpl or .map file)";
  }
  choice.fileEntries = SpreadPalette(*read.colors);
  return std::nullopt;
}

Reading ReadDepth(const std::string& text, std::optional<std::int32_t>& target) {
  // The text must match exactly, so "08" or "8.0" is refused.
  if (text != "8" && text != "16") {
    return Refusal("--depth", "8 or 16", text);
  }
  target = text == "8" ? 8 : 16;
  return std::nullopt;
}

template <typename Value, typename Find>
Reading ReadNamed(const char* name, const std::string& text, Find find, const char* names,
                  std::optional<Value>& target) {
  // The finder's result is stored whether or not it found a value; an empty one means the name is
  // refused.
  target = find(text);
  return target ? std::nullopt : Reading(Refusal(name, names, text));
}

// The name serves both to ask the parser whether the option was given and as the start of its
// refusal.
struct LookOption {
  const char* name;
  std::function<Reading()> read;
};

// Every look option with its reading, in the order they are checked.
std::vector<LookOption> LookOptions(const LookTexts& texts, LookChoice& choice) {
  using session::BrightnessControl;
  // The readers capture texts and choice by reference, so the list must not outlive the call that
  // builds it. Its order decides which refusal is reported when several options are wrong.
  return {
      {"--palette", [&] { return ReadPalette(texts.palette, choice); }},
      {"--color-by",
       [&] {
         return ReadNamed("--color-by", texts.colorBy, session::FindColorBy, "density or vertex",
                          choice.colorBy);
       }},
      {"--vertex-colors",
       [&] { return ReadPositions(texts.vertexColors, choice.vertexPositions); }},
      {"--color-speed",
       [&] {
         return ReadNumber("--color-speed", texts.colorSpeed, session::ColorSpeedControl,
                           choice.speed);
       }},
      {"--tone",
       [&] {
         return ReadNamed("--tone", texts.tone, session::FindTone, "linear, log or eq-hist",
                          choice.tone);
       }},
      {"--brightness",
       [&] {
         return ReadNumber("--brightness", texts.brightness, BrightnessControl, choice.brightness);
       }},
      {"--gamma",
       [&] { return ReadNumber("--gamma", texts.gamma, session::GammaControl, choice.gamma); }},
      {"--gamma-threshold",
       [&] {
         return ReadNumber("--gamma-threshold", texts.threshold, session::GammaThresholdControl,
                           choice.threshold);
       }},
      {"--vibrancy",
       [&] {
         return ReadNumber("--vibrancy", texts.vibrancy, session::VibrancyControl, choice.vibrancy);
       }},
      {"--background",
       [&] {
         // A colour that does not parse leaves background empty and gives the refusal.
         choice.background = session::ParseHexColor(texts.background);
         return choice.background
                    ? Reading()
                    : Refusal("--background", "six hex digits RRGGBB", texts.background);
       }},
      {"--supersample",
       [&] {
         return ReadNumber("--supersample", texts.supersample, session::SupersampleControl,
                           choice.supersample);
       }},
      {"--depth", [&] { return ReadDepth(texts.depth, choice.depth); }},
  };
}

// Example: 4 positions beside 3 vertices gives "--vertex-colors: gives 4 positions, more than the
// 3 vertices placed (see --help)".
std::string PositionsBeyond(std::size_t positions, std::size_t heads, std::string_view noun) {
  return "--vertex-colors: gives " + std::to_string(positions) + " positions, more than the " +
         std::to_string(heads) + " " + std::string(noun) + " placed (see --help)";
}

}  // namespace

bool LookChoice::Any() const {
  return palette || colorBy || vertexPositions || speed || tone || brightness || gamma ||
         threshold || vibrancy || background || supersample || depth;
}

session::LookValues LookChoice::Over(session::LookValues look) const {
  // Name and file entries go in together. With a built-in name, fileEntries is empty, which clears
  // any entries the look carried from a file.
  if (palette) {
    look.palette = *palette;
    look.fileEntries = fileEntries;
  }
  // Each option not given keeps the look's own value.
  look.colorBy = colorBy.value_or(look.colorBy);
  look.vertexPositions = vertexPositions.value_or(look.vertexPositions);
  look.speed = speed.value_or(look.speed);
  look.tone = tone.value_or(look.tone);
  look.brightness = brightness.value_or(look.brightness);
  look.gamma = gamma.value_or(look.gamma);
  look.threshold = threshold.value_or(look.threshold);
  look.vibrancy = vibrancy.value_or(look.vibrancy);
  look.background = background.value_or(look.background);
  look.supersample = supersample.value_or(look.supersample);
  look.depth = depth.value_or(look.depth);
  return look;
}

void AddLookOptions(CLI::App& app, LookTexts& texts) {
  const auto add = [&app](const char* name, std::string& text, const std::string& help,
                          const char* valueName) {
    // Every option is bound to raw text, with the value name that --help shows. Checking waits for
    // ReadLookOptions, after parsing.
    app.add_option(name, text, help)->type_name(valueName);
  };
  add("--palette", texts.palette,
      "Paint in the palette look instead of a scheme, with a built-in palette (" +
          PaletteNameList() +
          ") or a palette file (GIMP .gpl, or .map: lines R G B); cannot be combined with "
          "--scheme or --color-multiplier. The options below need it",
      "NAME|FILE");
  add("--color-by", texts.colorBy,
      "density: the palette by each pixel's tone (default); vertex: each point takes the colour "
      "of the vertices that brought it there, or of the maps with --ifs, --map or --ifs-preset",
      "density|vertex");
  add("--vertex-colors", texts.vertexColors,
      "Palette positions from 0 to 1 of vertices 0, 1, ... (or of the maps) for --color-by "
      "vertex (at most one per vertex or map; number j of n without one takes j/n)",
      "P0,P1,...");
  add("--color-speed", texts.colorSpeed,
      "How far each step moves the colour toward its vertex's, 0 to 1 (default 0.5)", "S");
  add("--tone", texts.tone,
      "How a count becomes a tone: linear, log or eq-hist (histogram-equalised, the default)",
      "linear|log|eq-hist");
  add("--brightness", texts.brightness, "Tone multiplier, above 0 and at most 100 (default 1)",
      "B");
  add("--gamma", texts.gamma, "Gamma, 0.1 to 10 (default 1)", "G");
  add("--gamma-threshold", texts.threshold,
      "Tone below which gamma is eased in linearly, 0 to 1 (default 0.01)", "T");
  add("--vibrancy", texts.vibrancy,
      "How much of the gamma goes on the tone alone rather than on each channel, 0 to 1 "
      "(default 1)",
      "V");
  add("--background", texts.background, "Colour of the empty pixels (default 000000)", "RRGGBB");
  add("--supersample", texts.supersample,
      "Count the walk on a K*N x K*N grid and average each K x K block into a pixel, 1 to 4 "
      "(default 1); --quality still counts per picture pixel. Memory: 4 * (K*N)^2 bytes for the "
      "counts, 24 * (K*N)^2 more for --color-by vertex",
      "K");
  add("--depth", texts.depth, "Bits per channel of the PNG file, 8 or 16 (default 8)", "8|16");
}

std::optional<std::string> ReadLookOptions(const CLI::App& app, const LookTexts& texts,
                                           std::size_t headCount, std::string_view headNoun,
                                           LookChoice& choice) {
  // Only the options given are read, in LookOptions order, and the first refusal ends the reading.
  for (const LookOption& option : LookOptions(texts, choice)) {
    if (app.count(option.name) > 0) {
      if (auto refusal = option.read()) {
        return refusal;
      }
    }
  }
  // With no look option given, none of the remaining checks can fail.
  if (!choice.Any()) {
    return std::nullopt;
  }
  const bool replay = app.count("--replay") > 0;
  for (const char* scheme : {"--scheme", "--color-multiplier"}) {
    if (app.count(scheme) > 0 && choice.palette) {
      return std::string("--palette: cannot be combined with ") + scheme + " (see --help)";
    }
  }
  // Reaching here means some look option came without --palette and without a replay. The second
  // pass over the list names the first one given.
  if (!choice.palette && !replay) {
    for (const LookOption& option : LookOptions(texts, choice)) {
      if (app.count(option.name) > 0) {
        return std::string(option.name) +
               ": means something only beside --palette, or with --replay of a picture in the "
               "palette look (see --help)";
      }
    }
  }
  // When replaying, OverrideLook checks the positions against the recipe's own vertices and maps
  // instead.
  if (!replay && choice.vertexPositions && choice.vertexPositions->size() > headCount) {
    return PositionsBeyond(choice.vertexPositions->size(), headCount, headNoun);
  }
  return std::nullopt;
}

std::optional<std::string> OverrideLook(session::Recipe& recipe, const LookChoice& choice) {
  if (!choice.Any()) {
    return std::nullopt;
  }
  // Without --palette, a recipe for which FinalLook gives nothing is refused.
  if (!choice.palette && !session::FinalLook(recipe)) {
    return std::string(
        "--replay: the recipe paints with a scheme; the look's options need "
        "--palette beside it (see --help)");
  }
  std::vector<session::Action> actions;
  // The room is one more than the recipe's actions, for the look that may be put first.
  actions.reserve(recipe.actions.size() + 1);
  std::int32_t vertices = 0;
  std::int32_t most = 0;
  std::size_t mostMaps = 0;  // maps take the vertices' place, each with a position
  const bool hasLook = std::any_of(recipe.actions.begin(), recipe.actions.end(), [](const auto& a) {
    return std::holds_alternative<session::SetLook>(a);
  });
  // A recipe with no SetLook at all starts with one built from the default look values with the
  // options on top.
  if (!hasLook) {
    actions.emplace_back(session::SetLook{choice.Over({})});
  }
  for (session::Action& action : recipe.actions) {
    if (auto* set = std::get_if<session::SetLook>(&action)) {
      // Every SetLook in the recipe takes the options, not only the first.
      set->look = choice.Over(set->look);
    } else if (choice.palette && std::holds_alternative<session::ChooseScheme>(action)) {
      // With --palette, the scheme choices are left out of the rebuilt list, so no later action
      // switches back to a scheme.
      continue;
    } else if (std::holds_alternative<session::PlaceVertex>(action) ||
               std::holds_alternative<session::PlaceExactVertex>(action)) {
      // The running count follows each placement, undo and reset, and most keeps its peak. Place,
      // place, undo, place gives 1, 2, 1, 2, so most is 2.
      most = std::max(most, ++vertices);
    } else if (std::holds_alternative<session::UndoVertex>(action)) {
      --vertices;
    } else if (std::holds_alternative<session::Reset>(action)) {
      vertices = 0;
    } else if (const auto* placed = std::get_if<session::PlaceMaps>(&action)) {
      // Placing maps replaces the vertices, so the vertex count starts over while the largest map
      // count is kept.
      mostMaps = std::max(mostMaps, placed->maps.size());
      vertices = 0;
    }
    actions.push_back(std::move(action));
  }
  // The positions may not outnumber the larger of the two peaks, and the refusal names maps when
  // they are the larger.
  const auto heads = std::max(static_cast<std::size_t>(most), mostMaps);
  if (choice.vertexPositions && choice.vertexPositions->size() > heads) {
    return PositionsBeyond(choice.vertexPositions->size(), heads,
                           mostMaps > static_cast<std::size_t>(most) ? "maps" : "vertices");
  }
  // The rebuilt list takes the recipe's place only when no refusal was returned.
  recipe.actions = std::move(actions);
  return std::nullopt;
}

}  // namespace chaosplane::cli
