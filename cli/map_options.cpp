// SPDX-License-Identifier: MIT
#include "cli/map_options.h"

#include <sys/stat.h>

#include <algorithm>

#include "cli/option_values.h"
#include "files/ifs_file.h"
#include "files/printable_text.h"
#include "session/controls.h"
#include "session/ifs_presets.h"
#include "session/map_choice.h"
#include "session/map_placement.h"

namespace chaosplane::cli {
namespace {

using files::QuotedText;

// Exactly count comma-separated finite numbers.
std::optional<std::vector<double>> Numbers(std::string_view text, std::size_t count) {
  std::vector<double> numbers;
  // Reads at most count + 1 fields, so an overlong list fails without parsing the rest. "1,2,3,4"
  // with count 3 stops after 4 and fails the size test. The <= lets a trailing comma produce an
  // empty last field: "1,2," reads "" at start 4, which ParseReal refuses.
  for (std::size_t start = 0; start <= text.size() && numbers.size() < count + 1;) {
    // find gives npos for the last field, so min makes that field run to the end of the text.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto value = ParseReal(text.substr(start, comma - start));
    if (!value) {
      return std::nullopt;
    }
    numbers.push_back(*value);
    start = comma + 1;
  }
  return numbers.size() == count ? std::optional(numbers) : std::nullopt;
}

std::optional<AffineMap> ParseMap(const std::string& text) {
  const auto n = Numbers(text, 6);
  return n ? std::optional(AffineMap{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]})
           : std::nullopt;
}

std::optional<MapWindow> ParseWindow(const std::string& text) {
  const auto n = Numbers(text, 3);
  // Three numbers are needed, and a side of 0 or below is refused.
  if (!n || !((*n)[2] > 0.0)) {
    return std::nullopt;
  }
  return MapWindow{(*n)[0], (*n)[1], (*n)[2]};
}

std::string PresetNames() {
  std::string names;
  for (const session::IfsPreset& preset : session::IfsPresets()) {
    // The separator goes only between names.
    names += (names.empty() ? "" : ", ") + std::string(preset.name);
  }
  return names;
}

// An option whose every value is parsed as CLI11 receives it, refused as
// "accepts <what>, got '<value>'" when parse gives nothing.
template <typename Parse, typename Store>
CLI::Option* AddValue(CLI::App& app, const std::string& name, const std::string& help,
                      const std::string& what, Parse parse, Store store) {
  // The empty callback leaves every value to each(), which runs once per value, so a repeated
  // --map stores one map per occurrence.
  auto* option = app.add_option(name, CLI::callback_t{}, help);
  option->each([what, parse, store](const std::string& text) {
    auto value = parse(text);
    if (!value) {
      // The message names what the option accepts and quotes the rejected text.
      throw CLI::ValidationError("accepts " + what + ", got " + QuotedText(text));
    }
    store(std::move(*value));
  });
  return option;
}

template <typename T>
auto Given(std::optional<T>& target) {
  // Captures the target by reference, so the values given to AddMapOptions must outlive the parse.
  return [&target](T value) { target = std::move(value); };
}

auto NonEmpty() {
  return [](const std::string& text) {
    // An empty text is refused as not being a file name.
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
  };
}

// FILE:NAME, or FILE alone when the whole text names a file or has no ':'.
std::pair<std::string, std::optional<std::string>> FileAndEntry(const std::string& text) {
  struct stat status {};
  // Splits at the last colon. A text with no colon, one ending in a colon, or one that names an
  // existing file is kept whole. stat runs only when a split is possible, because the conditions
  // short-circuit.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size() ||
      ::stat(text.c_str(), &status) == 0) {
    return {text, std::nullopt};
  }
  return {text.substr(0, colon), text.substr(colon + 1)};
}

// The maps the options name, with their own weights: the file's or the
// preset's probabilities, or 1 each for --map.
std::optional<session::PlaceMaps> GivenMaps(const MapOptionValues& values, std::string& refusal) {
  // The options exclude one another, so at most one of --ifs, --ifs-preset and --map reaches here.
  if (values.ifs) {
    const auto [path, entry] = FileAndEntry(*values.ifs);
    const files::IfsRead read = files::ReadIfsEntry(path, entry);
    // Only this path sets refusal. A plain nullopt also means that no map option was given, so
    // callers must test refusal first.
    if (!read.entry) {
      refusal = "--ifs: " + read.error;
      return std::nullopt;
    }
    return session::MapsOf(read.entry->maps);
  }
  if (values.preset) {
    // The --ifs-preset parser accepted only names FindIfsPreset finds, so the result is never null
    // here.
    return session::MapsOf(session::FindIfsPreset(*values.preset)->maps);
  }
  if (values.maps.empty()) {
    return std::nullopt;
  }
  session::PlaceMaps placed;
  for (const AffineMap& map : values.maps) {
    // Each --map map starts at weight 1.
    placed.maps.push_back({map, 1});
  }
  return placed;
}

std::string Joined(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (const std::int32_t number : numbers) {
    text += (text.empty() ? "" : ",") + std::to_string(number);
  }
  return text;
}

// --weights without maps: the vertices' range, as before maps took more.
std::optional<std::string> VertexWeightsProblem(const RenderOptions& options) {
  // No --weights, or every weight within WeightControl's range, is not a problem.
  if (!options.weights ||
      std::all_of(options.weights->begin(), options.weights->end(),
                  [](std::int32_t weight) { return session::WeightControl.Contains(weight); })) {
    return std::nullopt;
  }
  return "--weights: accepts a comma-separated list of at most " +
         std::to_string(session::MaxWeights) + " whole numbers from " +
         session::WeightControl.RangeText() + ", got " + QuotedText(Joined(*options.weights)) +
         " (see --help)";
}

// The maps' weights after --weights, and the rule: refused when no step, or
// not every step, has a map of weight above 0 to choose.
std::optional<std::string> WeightsProblem(session::PlaceMaps& maps, RenderOptions& options) {
  if (options.weights) {
    // Fewer weights than maps are allowed. Only the first maps get new weights, and the rest keep
    // the file's or preset's own; for example, --weights 2 with three maps changes only the first.
    if (options.weights->size() > maps.maps.size()) {
      return "--weights: gives " + std::to_string(options.weights->size()) + " weights for the " +
             std::to_string(maps.maps.size()) + " maps";
    }
    for (std::size_t i = 0; i < options.weights->size(); ++i) {
      maps.maps[i].weight = (*options.weights)[i];
    }
  }
  const std::vector<std::int32_t> weights = maps.Weights();
  const char* source = options.weights ? "--weights" : "the maps' probabilities";
  // The all-zero case is checked with an empty rule first, so it gets its own message before
  // --forbid is considered.
  if (session::MapChoiceStranded({}, weights)) {
    return std::string(source) + ": every map weighs 0, so no step could choose one";
  }
  // Without --forbid the offsets are empty, and only afterRepeat shapes the rule.
  const std::vector<std::int32_t> offsets = options.forbid.value_or(std::vector<std::int32_t>{});
  if (session::MapChoiceStranded(session::RuleOf({offsets, options.afterRepeat}), weights)) {
    return "--forbid: with the maps' weights, the offsets leave some step no map of weight above "
           "0 to choose";
  }
  return std::nullopt;
}

}  // namespace

std::vector<CLI::Option*> AddMapOptions(CLI::App& app, MapOptionValues& values) {
  // Every value passes NonEmpty; the file and entry are read only later, in GivenMaps.
  auto* ifs = AddValue(app, "--ifs",
                       "Draw the affine maps of an entry of a Fractint .ifs file: the entry NAME "
                       "(in any case) or the file's first; with maps --from and --to default to "
                       "1.00, and --weights replaces the maps' probabilities",
                       "a file name, with :NAME for an entry", NonEmpty(), Given(values.ifs))
                  ->type_name("FILE[:NAME]");
  auto* map = AddValue(app, "--map",
                       "Draw the affine map (x, y) -> (A x + B y + E, C x + D y + F), each of "
                       "weight 1 unless --weights says otherwise; repeatable, at most 100",
                       "A,B,C,D,E,F with six finite numbers", ParseMap,
                       [&values](AffineMap value) { values.maps.push_back(value); })
                  ->type_name("A,B,C,D,E,F")
                  ->expected(CLI::detail::expected_max_vector_size)
                  ->allow_extra_args(false);
  auto* preset = AddValue(
                     app, "--ifs-preset", "Draw a built-in set of maps: " + PresetNames(),
                     "one of " + PresetNames(),
                     [](const std::string& text) {
                       // An unknown name is refused with the list of preset names.
                       return session::FindIfsPreset(text) ? std::optional(text) : std::nullopt;
                     },
                     Given(values.preset))
                     ->type_name("NAME");
  auto* window =
      AddValue(app, "--window",
               "The square of the maps' plane the grid shows, X0..X0+SIDE and Y0..Y0+SIDE with y "
               "upward (default: fitted to the maps' attractor at the first multiplier)",
               "X0,Y0,SIDE with three finite numbers, SIDE above 0", ParseWindow,
               Given(values.window))
          ->type_name("X0,Y0,SIDE");
  // Not among the returned options, so --replay does not exclude it.
  AddValue(app, "--list-ifs",
           "Print the names of the entries of an .ifs file and their numbers of maps, then exit",
           "a file name", NonEmpty(), Given(values.listIfs))
      ->type_name("FILE");
  const std::vector<CLI::Option*> sources = {ifs, map, preset};
  for (CLI::Option* source : sources) {
    for (const char* placement : {"--vertex", "--polygon", "--layout", "--view"}) {
      // get_option needs the placement options and --view to be added to app before this call;
      // otherwise it throws.
      source->excludes(app.get_option(placement));
    }
    // Each source excludes the other two in both directions.
    for (CLI::Option* other : sources) {
      if (other != source) {
        source->excludes(other);
      }
    }
  }
  return {ifs, map, preset, window};
}

MapOutcome ApplyMapOptions(const CLI::App& app, const MapOptionValues& values,
                           RenderOptions& options) {
  // --list-ifs ends with its listing, whatever other map options say.
  if (values.listIfs) {
    const files::IfsListing listing = files::ListIfsFile(*values.listIfs);
    if (!listing.text) {
      return {std::nullopt, "--list-ifs: " + listing.error};
    }
    return {listing.text, std::nullopt};
  }
  if (values.maps.size() > static_cast<std::size_t>(MaxMaps)) {
    return {std::nullopt,
            "--map: accepts at most 100 maps, got " + std::to_string(values.maps.size())};
  }
  std::string refusal;
  std::optional<session::PlaceMaps> maps = GivenMaps(values, refusal);
  // Tested before maps, since a failed --ifs also leaves maps empty.
  if (!refusal.empty()) {
    return {std::nullopt, refusal};
  }
  if (!maps) {
    // --window is refused here because there are no maps for it to frame.
    if (values.window) {
      return {std::nullopt,
              "--window: means something only beside --ifs, --map or --ifs-preset (see --help)"};
    }
    // Without maps, --weights still means vertex weights. A nullopt here leaves both fields empty,
    // which means success.
    return {std::nullopt, VertexWeightsProblem(options)};
  }
  if (const auto problem = WeightsProblem(*maps, options)) {
    return {std::nullopt, problem};
  }
  // The weights are the maps' own now.
  options.weights.reset();
  // options.weights was cleared just above, so later code takes each map's weight only from maps.
  options.maps = std::move(maps);
  options.window = values.window;
  // --from and --to default to 1.00 for maps only when they were not given on the command line.
  if (app.count("--from") == 0) {
    options.travelFrom = 1.0;
  }
  if (app.count("--to") == 0) {
    options.travelTo = 1.0;
  }
  return {};
}

}  // namespace chaosplane::cli
