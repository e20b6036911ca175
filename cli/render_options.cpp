// SPDX-License-Identifier: MIT
#include "cli/render_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <type_traits>
#include <vector>

#include "chaosplane_version.h"
#include "cli/map_options.h"
#include "core/iteration_sweep.h"
#include "core/plane_state.h"
#include "files/printable_text.h"
#include "render/scheme_names.h"
#include "session/file_kind.h"
#include "session/layouts.h"
#include "session/number_text.h"
#include "session/recipe.h"
#include "session/video_encoder.h"

namespace chaosplane::cli {
namespace {

using files::PrintableText;
using files::QuotedText;
using session::EndsWithIgnoringCase;
using session::VideoFormatOf;

// The prefix of every refusal message. It is also CLI11's app name and the start of the --version
// text.
constexpr const char* kProgramName = "chaosplane-render";

// Adds an option whose every value is parsed once, as CLI11 receives it:
// parse gives the value or nothing, store keeps the value, and nothing refuses
// the text with "accepts <what>, got '<value>'" (CLI11 puts the option's name
// in front). CLI11 runs this on each value before it counts the values, so a
// bad value is named even when the option was given twice.
template <typename Parse, typename Store>
CLI::Option* AddParsed(CLI::App& app, const std::string& name, const std::string& help,
                       std::string what, Parse parse, Store store) {
  // The option gets an empty callback_t, so CLI11 stores nothing itself. each() does all the work,
  // and store writes through references owned by ParseCommandLine's locals, which outlive the
  // parse.
  return app.add_option(name, CLI::callback_t{}, help)
      ->each([what = std::move(what), parse, store](const std::string& text) {
        auto value = parse(text);
        if (!value) {
          // Caught in ParseCommandLine and refused with " (see --help)" appended. QuotedText puts
          // the offending value in quotes.
          throw CLI::ValidationError("accepts " + what + ", got " + QuotedText(text));
        }
        store(std::move(*value));
      });
}

// The text itself when it passes the check.
template <typename Check>
auto TextIf(Check check) {
  return [check](const std::string& text) {
    return check(text) ? std::optional<std::string>(text) : std::nullopt;
  };
}

// A number in the control's range: a whole one for a whole target.
template <typename Number>
auto NumberIn(const session::Control& control) {
  // Captures the control by reference. Every caller passes a session-namespace control, which
  // outlives the app.
  return [&control](const std::string& text) -> std::optional<Number> {
    std::optional<Number> value;
    if constexpr (std::is_integral_v<Number>) {
      value = ParseWhole(text);
    } else {
      value = ParseReal(text);
    }
    // Whole targets go through ParseWhole and others through ParseReal. Either way the range test
    // is made on the value as a double.
    return value && control.Contains(static_cast<double>(*value)) ? value : std::nullopt;
  };
}

// Comma-separated whole numbers in the control's range, at least one and at
// most longest of them.
auto WholeListIn(const session::Control& control, std::size_t longest) {
  return [&control, longest](const std::string& text) -> std::optional<std::vector<std::int32_t>> {
    std::vector<std::int32_t> numbers;
    std::size_t start = 0;
    // The loop runs while start <= size, so the piece after the last comma is parsed too. With
    // "1,-1", the first piece is "1" and the comma is at 1. The second piece is "-1", because find
    // returns npos and min turns it into the size. start then becomes 5 and the loop ends. An
    // empty text still passes one empty piece to ParseWhole.
    while (start <= text.size()) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      const auto value = ParseWhole(std::string_view(text).substr(start, comma - start));
      // The length test comes before the push, so the first number beyond longest is refused. With
      // longest 2, "1,2,3" fails on the 3.
      if (!value || !control.Contains(*value) || numbers.size() == longest) {
        return std::nullopt;
      }
      numbers.push_back(*value);
      start = comma + 1;
    }
    return numbers;
  };
}

// Comma-separated real numbers, between fewest and most of them.
std::optional<std::vector<double>> RealList(std::string_view text, std::size_t fewest,
                                            std::size_t most) {
  std::vector<double> numbers;
  std::size_t start = 0;
  // The size <= most test lets the loop read one number past most and then stop. A long list is
  // not read to its end, and the extra number makes the check below refuse it. With most 3,
  // "1,2,3,4" stops after 4 numbers.
  while (start <= text.size() && numbers.size() <= most) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto value = ParseReal(text.substr(start, comma - start));
    if (!value) {
      return std::nullopt;
    }
    numbers.push_back(*value);
    start = comma + 1;
  }
  if (numbers.size() < fewest || numbers.size() > most) {
    return std::nullopt;
  }
  return numbers;
}

// "N[,R[,DEG]]": a polygon whose numbers lie in their ranges.
std::optional<session::PolygonLayout> ParsePolygon(const std::string& text) {
  const auto numbers = RealList(text, 1, 3);
  // RealList accepted N as a real number. This second test demands that the text before the first
  // comma parse as a whole number, so "3.5,200" is refused. With no comma, find gives npos and the
  // whole text is tested.
  if (!numbers || !ParseWhole(text.substr(0, text.find(',')))) {
    return std::nullopt;
  }
  session::PolygonLayout polygon;
  // The cast is exact because N has just parsed as a whole number.
  polygon.corners = static_cast<std::int32_t>((*numbers)[0]);
  // A missing R or DEG keeps the value PolygonLayout already holds.
  polygon.radius = numbers->size() > 1 ? (*numbers)[1] : polygon.radius;
  polygon.degrees = numbers->size() > 2 ? (*numbers)[2] : polygon.degrees;
  // Only a polygon whose numbers all fit their ranges is kept.
  return session::PolygonFits(polygon) ? std::optional(polygon) : std::nullopt;
}

// "X,Y,SIDE": a square inside the plot.
std::optional<PlotView> ParseView(const std::string& text) {
  // Exactly three numbers are required, taken as X, Y and SIDE in that order.
  const auto numbers = RealList(text, 3, 3);
  if (!numbers) {
    return std::nullopt;
  }
  const PlotView view{(*numbers)[0], (*numbers)[1], (*numbers)[2]};
  return session::ViewFits(view) ? std::optional(view) : std::nullopt;
}

// "a number from 0.01 to 2.00", "a whole number from 500 to 8192"
std::string AcceptedValues(const session::Control& control) {
  return std::string(control.whole ? "a whole number from " : "a number from ") +
         control.RangeText();
}

// "First travel multiplier, 0.01 to 2.00 (default 0.50)"
std::string HelpWithRange(const std::string& what, const session::Control& control) {
  // startText is inserted as written, so the default appears in the same notation as the control's
  // other texts.
  return what + ", " + control.RangeText() + " (default " + std::string(control.startText) + ")";
}

// An option NAME VALUE that sets target to a number in the control's range,
// its help the given text with the range and the default after it.
template <typename Number>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, const std::string& valueName,
                       const std::string& help, const session::Control& control, Number& target) {
  // The help text and the refusal text are both built from the same control, so the range they
  // state always agrees with the check. type_name is the value placeholder shown in --help.
  return AddParsed(app, name, HelpWithRange(help, control), AcceptedValues(control),
                   NumberIn<Number>(control), [&target](Number value) { target = value; })
      ->type_name(valueName);
}

// An option that sets target to its text when the text passes the check.
template <typename Check>
CLI::Option* AddText(CLI::App& app, const std::string& name, const std::string& help,
                     std::string what, Check check, std::optional<std::string>& target) {
  // The stored text is the argument exactly as given. The check only decides whether it is kept.
  return AddParsed(app, name, help, std::move(what), TextIf(check),
                   [&target](std::string text) { target = std::move(text); });
}

// Yields "A", "B", "C": the first name gets just an opening quote, and each later name is preceded
// by a comma and a space.
std::string QuotedSchemeNames() {
  std::string names;
  for (const auto name : SchemeNames) {
    names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
  }
  return names;
}

// CLI11 writes "Excludes: ..." into the option column of the help, where it
// runs into the description (and the manual page made from it); the
// descriptions say it instead.
void KeepOptionColumnPlain(CLI::App& app) {
  // Only options with exclusions are rewritten. Every other option keeps the text CLI11 makes for
  // it.
  for (CLI::Option* option : app.get_options()) {
    if (!option->get_excludes().empty()) {
      std::string text = option->get_type_name();
      // An option that accepts an unlimited number of values, such as --vertex, shows " ..." after
      // its type name.
      if (option->get_expected_max() == CLI::detail::expected_max_vector_size) {
        text += " ...";
      }
      // A flag has no value to name; a space keeps CLI11 from filling in.
      option->option_text(text.empty() ? " " : text);
    }
  }
}

// The options --replay cannot be combined with: what the run does.
using SettingOptions = std::vector<CLI::Option*>;

// The vertices and the sweep of every Run.
SettingOptions AddSweepOptions(CLI::App& app, RenderOptions& options) {
  // expected() lets --vertex repeat, and allow_extra_args(false) makes each occurrence take one
  // value. Points are appended in command-line order. The 100-vertex limit is checked in
  // ParseCommandLine, after layout vertices are added.
  auto* vertex =
      AddParsed(app, "--vertex",
                "Place a vertex at plot pixel X,Y, or at a point with fractions such as "
                "250.5,10.25; repeatable, at most 100",
                "X,Y with two numbers from " + session::CoordinateControl.RangeText(), ParseVertex,
                [&options](VertexPoint point) { options.vertices.push_back(point); })
          ->type_name("X,Y")
          ->expected(CLI::detail::expected_max_vector_size)
          ->allow_extra_args(false);
  auto* from = AddNumber(app, "--from", "F", "First travel multiplier", session::TravelFromControl,
                         options.travelFrom);
  auto* to = AddNumber(app, "--to", "T", "Last travel multiplier", session::TravelToControl,
                       options.travelTo);
  auto* step =
      AddNumber(app, "--step", "S", "Sweep step", session::TravelStepControl, options.travelStep);
  auto* runs = AddNumber(app, "--runs", "N", "Runs in a row without a reset", session::RunsControl,
                         options.runs);
  // These become part of the settings that --replay excludes.
  return {vertex, from, to, step, runs};
}

// How the counts are coloured.
SettingOptions AddColourOptions(CLI::App& app, RenderOptions& options) {
  // Only the name is stored. RecipeFromOptions looks it up again with FindScheme to get its index.
  auto* scheme =
      AddParsed(app, "--scheme", "Colour scheme (default \"Blue to Red\")",
                "one of " + QuotedSchemeNames(),
                TextIf([](const std::string& text) { return FindScheme(text).has_value(); }),
                [&options](std::string name) { options.scheme = std::move(name); })
          ->type_name("NAME");
  auto* colorMultiplier = AddNumber(app, "--color-multiplier", "K", "Colour multiplier",
                                    session::ColorMultiplierControl, options.colorMultiplier);
  return {scheme, colorMultiplier};
}

// How each step chooses its vertex.
SettingOptions AddChoiceOptions(CLI::App& app, RenderOptions& options) {
  // Here only the count and range of the offsets are checked. Whether they forbid every vertex is
  // checked by ChoiceProblem, once the vertex count is known.
  auto* forbid =
      AddParsed(
          app, "--forbid",
          "Vertex-choice rule: offsets from the last chosen vertex that may not be "
          "chosen, taken mod the vertex count (0: not the same vertex twice; 1,-1: not a "
          "neighbour)",
          "a comma-separated list of whole numbers from " + session::RuleOffsetControl.RangeText(),
          WholeListIn(session::RuleOffsetControl, MaxRuleOffsets),
          [&options](std::vector<std::int32_t> offsets) { options.forbid = offsets; })
          ->type_name("OFFSETS");
  auto* afterRepeat =
      app.add_flag("--after-repeat", options.afterRepeat,
                   "Apply the --forbid rule only after the same vertex was chosen twice in a row");
  // Parsing checks each weight against MapWeightControl, whether or not maps are given.
  auto* weights =
      AddParsed(app, "--weights",
                "Vertex weights for vertices 0, 1, ... in order (the rest weigh 1): a step "
                "chooses among the allowed vertices in proportion to their weights; with maps, "
                "weights from 0 to 1000000 for maps 0, 1, ... (the rest keep theirs)",
                "a comma-separated list of at most " + std::to_string(session::MaxWeights) +
                    " whole numbers from " + session::WeightControl.RangeText() +
                    " (0 to 1000000 with maps)",
                WholeListIn(session::MapWeightControl, session::MaxWeights),
                [&options](std::vector<std::int32_t> list) { options.weights = list; })
          ->type_name("W0,W1,...");
  return {forbid, afterRepeat, weights};
}

// Vertices placed by a layout rather than one by one; they come before the
// --vertex ones.
struct LayoutChoice {
  // Filled by --polygon. Its midpoint and centre flags are taken from the two fields below by
  // PlaceLayout.
  std::optional<session::PolygonLayout> polygon;
  // Given without --polygon, this is refused by OptionWithoutItsPartner. The same holds for
  // centre.
  bool midpoints = false;
  bool centre = false;
  // Filled by --layout, which excludes the three fields above.
  std::optional<session::NamedLayout> named;
};

SettingOptions AddLayoutOptions(CLI::App& app, LayoutChoice& layout) {
  auto* polygon =
      AddParsed(app, "--polygon",
                "Place a regular polygon's N corners, radius R (default 240) around the "
                "plot's centre, the first at DEG degrees (default -90: the top)",
                "N[,R[,DEG]] with N a whole number from " + session::CornersControl.RangeText() +
                    ", R " + session::RadiusControl.LimitText() + ", DEG from " +
                    session::DegreesControl.RangeText(),
                ParsePolygon, [&layout](session::PolygonLayout value) { layout.polygon = value; })
          ->type_name("N[,R[,DEG]]");
  auto* midpoints = app.add_flag("--midpoints", layout.midpoints,
                                 "Add the midpoint of each polygon edge after the corners");
  auto* centre = app.add_flag("--centre", layout.centre, "Add the plot's centre, 250,250, last");
  std::string names;
  for (const auto& named : session::NamedLayouts) {
    // The same ", "-joined list serves both the help text and the refusal text.
    names += (names.empty() ? "" : ", ") + std::string(named.name);
  }
  auto* named =
      AddParsed(
          app, "--layout",
          "Place a classic layout and set --from and --to to its multiplier: " + names,
          "one of " + names, [](const std::string& text) { return session::FindLayout(text); },
          [&layout](session::NamedLayout value) { layout.named = value; })
          ->type_name("NAME");
  // CLI11 refuses --layout given together with any of these. Its exclusion of --from and --to is
  // added in AddOptions.
  for (CLI::Option* option : {polygon, midpoints, centre}) {
    named->excludes(option);
  }
  return {polygon, midpoints, centre, named};
}

// Which part of the plot is counted, and how finely.
SettingOptions AddViewOptions(CLI::App& app, RenderOptions& options) {
  auto* view =
      AddParsed(app, "--view",
                "Count only the landings in the square X..X+SIDE, Y..Y+SIDE of plot units, at "
                "--size resolution (default 0,0,500: the whole plot)",
                std::string(session::ViewLimitsText), ParseView,
                [&options](PlotView value) { options.view = value; })
          ->type_name("X,Y,SIDE");
  // A value must both parse as a real number and pass QualityFits. The count of Runs is worked out
  // later by ChooseRunsForQuality.
  auto* quality = AddParsed(
                      app, "--quality",
                      "Moving steps per picture pixel: makes ceil(Q * N * N / (passes per run * " +
                          std::to_string(StepsPerPass) + ")) Runs; cannot be combined with --runs",
                      "a number " + session::QualityControl.LimitText(),
                      [](const std::string& text) {
                        const auto value = ParseReal(text);
                        return value && session::QualityFits(*value) ? value : std::nullopt;
                      },
                      [&options](double value) { options.quality = value; })
                      ->type_name("Q");
  // The order matters: AddOptions keeps only back(), that is --quality, as a setting.
  return {view, quality};
}

// The files written when the run ends.
void AddOutputOptions(CLI::App& app, RenderOptions& options) {
  // The suffix is compared ignoring case, so "PIC.PNG" is accepted.
  AddText(
      app, "--output", "Write the N x N picture (see --size), frame included",
      "a file name ending in .png",
      [](const std::string& text) { return EndsWithIgnoringCase(text, ".png"); }, options.output)
      ->type_name("FILE.png");
  // The file's format is chosen later from its suffix by GridFormatOf.
  AddText(
      app, "--grid", "Write the hit counts, row y then column x",
      "a file name ending in .npy or .csv",
      [](const std::string& text) {
        return EndsWithIgnoringCase(text, ".npy") || EndsWithIgnoringCase(text, ".csv");
      },
      options.grid)
      ->type_name("FILE.npy|FILE.csv");
  AddText(
      app, "--recipe",
      "Write the recipe of the run: every action, to be replayed by either program",
      "a file name ending in .json",
      [](const std::string& text) { return EndsWithIgnoringCase(text, ".json"); }, options.recipe)
      ->type_name("FILE.json");
}

// A saved recipe instead of the settings, which it excludes.
void AddReplayOption(CLI::App& app, RenderOptions& options, const SettingOptions& settings) {
  // Any non-empty name is accepted here. Reading the file happens elsewhere.
  auto* replay =
      AddText(
          app, "--replay",
          "Run the recipe of a picture saved by either program (PNG) or of a recipe "
          "file (JSON) instead of the settings above, which it cannot be combined with",
          "a file name", [](const std::string& text) { return !text.empty(); }, options.replay)
          ->type_name("FILE");
  // Each collected setting gets an exclusion, so CLI11 refuses --replay given with any of them.
  for (CLI::Option* setting : settings) {
    replay->excludes(setting);
  }
}

void AddSizeOption(CLI::App& app, RenderOptions& options) {
  AddParsed(app, "--size",
            "Side of the hit grid and of every output, " + session::SideControl.RangeText() +
                " (default " + std::string(session::SideControl.startText) +
                ", or the side of the picture given to --replay); the walk is the same, only "
                "counted finer. Memory: 4 * N * N bytes for the grid and as much for the "
                "picture, 256 MB each at 8192",
            AcceptedValues(session::SideControl), NumberIn<std::int32_t>(session::SideControl),
            [&options](std::int32_t side) {
              // sizeGiven records that --size was given, which size alone cannot show because it
              // always holds a value. ChooseRunsForQuality uses size whether it was given or left
              // at its default.
              options.size = side;
              options.sizeGiven = true;
            })
      ->type_name("N");
}

void AddThreadsOption(CLI::App& app, RenderOptions& options) {
  AddParsed(app, "--threads",
            "Threads the sweep runs on, " + session::ThreadsControl.RangeText() +
                " (default: the processors this process may run on); the picture is the same "
                "for any number",
            AcceptedValues(session::ThreadsControl),
            NumberIn<std::int32_t>(session::ThreadsControl),
            [&options](std::int32_t threads) { options.threads = threads; })
      ->type_name("N");
}

// One picture per kept pass, into a directory.
void AddFrameOptions(CLI::App& app, RenderOptions& options) {
  // Any non-empty directory name is accepted here.
  AddText(
      app, "--frames",
      "Write one N x N picture per pass into DIR (made if missing) as the sweep "
      "reaches it: DIR/frame-00001.png, ... Memory: a picture more, and two grids "
      "more for pass frames (4 or 12 * N * N bytes, 256 or 768 MB at 8192)",
      "a directory name", [](const std::string& text) { return !text.empty(); }, options.frames)
      ->type_name("DIR");
  AddParsed(
      app, "--frame-mode",
      "pass: each frame shows the hits of its pass alone (default); total: all hits so far",
      "pass or total",
      [](const std::string& text) {
        // The match is exact and case-sensitive. "total" stores true, "pass" stores false, and
        // anything else is refused.
        return text == "pass" || text == "total" ? std::optional<bool>(text == "total")
                                                 : std::nullopt;
      },
      [&options](bool totals) { options.framesOfTotals = totals; })
      ->type_name("pass|total");
  AddNumber(app, "--frame-every", "K", "Keep passes 1, 1 + K, 1 + 2K, ... as frames",
            session::FrameEveryControl, options.frameEvery);
  app.add_flag("--overwrite", options.overwrite, "Replace frame files that are in DIR already");
}

// The kept frames as a video.
void AddVideoOptions(CLI::App& app, RenderOptions& options) {
  // Only names for which VideoFormatOf finds a format are accepted.
  AddText(
      app, "--video",
      "Encode the frames (as --frame-mode and --frame-every choose them) into a video "
      "with ffmpeg: .mp4 (H.264), .webm (VP9) or .gif. Memory: as --frames, and "
      "3 * N * N bytes more (192 MB at 8192), besides ffmpeg's own",
      "a file name ending in .mp4, .webm or .gif",
      [](const std::string& text) { return VideoFormatOf(text).has_value(); }, options.video)
      ->type_name("FILE");
  AddNumber(app, "--fps", "F", "Frames per second of the video", session::FpsControl, options.fps);
  app.add_flag("--loop", options.loop,
               "Play the frames there and back (1 to n, then n - 1 down to 2), so that the video "
               "repeats without a jump; the frames are kept for the way back, deflated, in a "
               "temporary file beside FILE");
}

// Every option, in the order --help lists them.
void AddOptions(CLI::App& app, RenderOptions& options, LayoutChoice& layout,
                MapOptionValues& maps) {
  // The order of these calls is the order --help lists them. settings gathers the sweep, layout,
  // choice and colour options for --replay to exclude.
  SettingOptions settings = AddSweepOptions(app, options);
  for (const SettingOptions& more : {AddLayoutOptions(app, layout), AddChoiceOptions(app, options),
                                     AddColourOptions(app, options)}) {
    settings.insert(settings.end(), more.begin(), more.end());
  }
  // A view may look into a replayed recipe too; the quality chooses Runs.
  settings.push_back(AddViewOptions(app, options).back());
  for (CLI::Option* map : AddMapOptions(app, maps)) {
    settings.push_back(map);
  }
  // --quality computes the number of Runs, so it and --runs exclude each other.
  if (CLI::Option* runs = app.get_option_no_throw("--runs")) {
    app.get_option("--quality")->excludes(runs);
  }
  // PlaceLayout sets both travel ends from the named layout, so --layout excludes --from and --to.
  for (const char* sweepEnd : {"--from", "--to"}) {
    app.get_option("--layout")->excludes(app.get_option(sweepEnd));
  }
  AddOutputOptions(app, options);
  // This must come after settings is complete, because exclusions are set on exactly those
  // pointers.
  AddReplayOption(app, options, settings);
  AddSizeOption(app, options);
  AddThreadsOption(app, options);
  AddFrameOptions(app, options);
  AddVideoOptions(app, options);
  // This runs after every exclusion above is in place, since it only rewrites options that have
  // one.
  KeepOptionColumnPlain(app);
  app.add_flag("--progress", options.progress,
               "Show a progress bar on standard error when it is a terminal");
  app.set_version_flag("--version", std::string(kProgramName) + " " + CHAOSPLANE_VERSION,
                       "Show the program version and exit");
}

// Returns no options, ExitBadOption, no standard-output text and a one-line message. The message
// has the form "chaosplane-render: <message>" followed by a newline.
ParseOutcome Refuse(const std::string& message) {
  return {std::nullopt, ExitBadOption, {}, std::string(kProgramName) + ": " + message + "\n"};
}

// Joins the leftover arguments with single spaces, each made printable first.
std::string PrintableArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const auto& argument : arguments) {
    joined += (joined.empty() ? "" : " ") + PrintableText(argument);
  }
  return joined;
}

// "--name=" with nothing after the '=': CLI11 would take the next argument as
// its value instead, so it is refused. Returns the option's name, if any.
std::optional<std::string> EmptyAssignment(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // This matches when the first '=' is the last character. "--size=" returns "--size", while
    // "--a=b=" is not matched because its first '=' is earlier. Single-dash arguments are not
    // checked.
    if (argument.starts_with("--") && argument.find('=') == argument.size() - 1) {
      return std::string(argument.substr(0, argument.size() - 1));
    }
  }
  return std::nullopt;
}

// Options that mean something only beside another one: given alone, each is
// refused rather than ignored. Returns the message for the first such option.
std::optional<std::string> OptionWithoutItsPartner(const CLI::App& app,
                                                   const RenderOptions& options) {
  // The table is checked in order, and only the first option given without its partner is
  // reported.
  const bool frames = options.frames.has_value();
  const bool video = options.video.has_value();
  struct Dependent {
    const char* name;
    bool partnered;
    const char* partner;
  };
  const Dependent dependents[] = {
      {"--frame-mode", frames || video, "--frames or --video"},
      {"--frame-every", frames || video, "--frames or --video"},
      {"--overwrite", frames, "--frames"},
      {"--fps", video, "--video"},
      {"--loop", video, "--video"},
      {"--after-repeat", options.forbid.has_value(), "--forbid"},
      {"--midpoints", app.count("--polygon") > 0, "--polygon"},
      {"--centre", app.count("--polygon") > 0, "--polygon"},
  };
  for (const Dependent& dependent : dependents) {
    // An option counts as given when CLI11 saw it at least once.
    if (app.count(dependent.name) > 0 && !dependent.partnered) {
      return std::string(dependent.name) + ": means something only beside " + dependent.partner +
             " (see --help)";
    }
  }
  return std::nullopt;
}

// Puts the layout's vertices before the --vertex ones; a named layout sets
// the sweep's ends to its multiplier.
void PlaceLayout(const LayoutChoice& layout, RenderOptions& options) {
  // Works on a copy so that the layout choice itself stays unchanged.
  std::optional<session::PolygonLayout> polygon = layout.polygon;
  if (polygon) {
    polygon->midpoints = layout.midpoints;
    polygon->centre = layout.centre;
  }
  // A named layout replaces the polygon (the two exclude each other). It also sets both sweep ends
  // to its multiplier, so the sweep has one value.
  if (layout.named) {
    polygon = layout.named->polygon;
    options.travelFrom = layout.named->multiplier;
    options.travelTo = layout.named->multiplier;
  }
  if (!polygon) {
    return;
  }
  std::vector<VertexPoint> placed;
  // Each vertex keeps its exact coordinates beside its whole pixel. RecipeFromOptions then places
  // it with PlaceExactVertex.
  for (const session::ExactVertex& vertex : session::PolygonVertices(*polygon)) {
    placed.push_back(
        {WholePixelOf(vertex.x), WholePixelOf(vertex.y), ExactPoint{vertex.x, vertex.y}});
  }
  // Inserted at the front, so the layout's vertices come first, in PolygonVertices order, followed
  // by the --vertex points.
  options.vertices.insert(options.vertices.begin(), placed.begin(), placed.end());
}

// The options given that place vertices, as the subject of a message about
// their number: "--vertex: accepts", "--polygon and --midpoints: accept".
std::string VertexSources(const CLI::App& app) {
  std::vector<std::string> given;
  // Names appear in this fixed order, whatever their order on the command line.
  for (const char* name : {"--layout", "--polygon", "--midpoints", "--centre", "--vertex"}) {
    if (app.count(name) > 0) {
      given.emplace_back(name);
    }
  }
  std::string names;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // One name gives "a", two give "a and b", three give "a, b and c". For example, "--polygon,
    // --midpoints and --vertex: accept".
    names += (i == 0 ? "" : i + 1 == given.size() ? " and " : ", ") + given[i];
  }
  return names + (given.size() > 1 ? ": accept" : ": accepts");
}

// A rule that leaves a step no vertex to choose is refused before any Run.
std::optional<std::string> ChoiceProblem(const RenderOptions& options) {
  if (!options.forbid) {
    return std::nullopt;
  }
  // Called after PlaceLayout, so the count includes the layout's vertices.
  const auto count = static_cast<std::int32_t>(options.vertices.size());
  if (ForbidsEveryVertex(session::RuleOf({*options.forbid, options.afterRepeat}), count)) {
    return "--forbid: the offsets forbid every one of the " + std::to_string(count) +
           " vertices, so no step could choose one";
  }
  return std::nullopt;
}

// --quality Q: the Runs that give Q moving steps per pixel of the N x N picture.
std::optional<std::string> ChooseRunsForQuality(RenderOptions& options) {
  if (!options.quality) {
    return std::nullopt;
  }
  // Uses the final sweep ends, including ones set by --layout.
  const std::int32_t passes =
      SweepPassCount(options.travelFrom, options.travelTo, options.travelStep);
  if (passes == 0) {
    return std::string("--quality: the sweep makes no pass (--from is above --to)");
  }
  const double side = options.size;
  // Q times N squared is the number of moving steps wanted. Q 2 and N 500 ask for 500000, which is
  // divided by passes times StepsPerPass and rounded up so that Q is at least met.
  const double runs =
      std::ceil(*options.quality * side * side / (static_cast<double>(passes) * StepsPerPass));
  // The comparison is made on the double before the cast, so an oversized count never reaches the
  // int32 conversion.
  if (runs > session::RunsControl.highest) {
    return "--quality: asks for " + session::FormatShortest(runs) + " Runs, more than the " +
           std::string(session::RunsControl.highestText) + " one invocation makes";
  }
  // This cannot overwrite a --runs value, because the two options exclude each other.
  options.runs = static_cast<std::int32_t>(runs);
  return std::nullopt;
}

}  // namespace

// Any path not ending in .csv, in any case, is treated as Npy. --grid has already limited the
// suffix to .npy or .csv.
GridFormat GridFormatOf(std::string_view path) {
  return EndsWithIgnoringCase(path, ".csv") ? GridFormat::Csv : GridFormat::Npy;
}

// Parses into locals, then applies the later checks in order: partners, layout placement, vertex
// count, maps, choice rule, look, and finally quality. Each returns at the first refusal. The
// steps depend on this order: later checks need the vertices and settings produced by earlier
// ones.
ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app("Runs the chaos-game engine and writes its picture and hit counts.", kProgramName);
  RenderOptions options;
  LayoutChoice layout;
  MapOptionValues maps;
  AddOptions(app, options, layout, maps);
  LookTexts lookTexts;
  AddLookOptions(app, lookTexts);
  // This is checked before app.parse, which would otherwise take the next argument as the value.
  if (const auto name = EmptyAssignment(argc, argv)) {
    return Refuse(PrintableText(*name) + ": needs a value after '=' (see --help)");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError&) {
    // remaining() lists the arguments CLI11 could not place.
    return Refuse("unknown option or stray argument: " + PrintableArguments(app.remaining()) +
                  " (see --help)");
  } catch (const CLI::ValidationError& error) {
    // The checks above quote the value printably already.
    return Refuse(std::string(error.what()) + " (see --help)");
  } catch (const CLI::ParseError& error) {
    // A ParseError with a success exit code is CLI11's request for help or version. app.exit
    // writes that text to out, and the second stream is discarded.
    if (error.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success)) {
      return Refuse(PrintableText(error.what()) + " (see --help)");
    }
    std::ostringstream out;
    std::ostringstream ignored;
    app.exit(error, out, ignored);
    return {std::nullopt, ExitSuccess, out.str(), {}};
  }
  // This needs both the counts CLI11 gathered and the values stored, so it can only run after the
  // parse.
  if (const auto alone = OptionWithoutItsPartner(app, options)) {
    return Refuse(*alone);
  }
  // Kept only to add ", the layout's included" to the vertex-count message. A layout's corners,
  // midpoints and centre all count toward MaxVertices.
  const bool laidOut = layout.polygon || layout.named;
  PlaceLayout(layout, options);
  if (options.vertices.size() > static_cast<std::size_t>(MaxVertices)) {
    return Refuse(VertexSources(app) + " at most 100 vertices" +
                  (laidOut ? ", the layout's included" : "") + ", got " +
                  std::to_string(options.vertices.size()));
  }
  // A map listing ends the command successfully, with the listing as the standard-output text. A
  // map refusal ends it with ExitBadOption.
  if (MapOutcome mapped = ApplyMapOptions(app, maps, options); mapped.listing) {
    return {std::nullopt, ExitSuccess, std::move(*mapped.listing), {}};
  } else if (mapped.refusal) {
    return Refuse(*mapped.refusal);
  }
  if (const auto problem = ChoiceProblem(options)) {
    return Refuse(*problem);
  }
  // Colour by vertex under maps colours by map: each map has a palette position.
  const std::size_t heads = options.maps ? options.maps->maps.size() : options.vertices.size();
  // Receives the number of palette positions and the word used for them in messages.
  if (auto problem = ReadLookOptions(app, lookTexts, heads, options.maps ? "maps" : "vertices",
                                     options.look)) {
    return Refuse(*problem);
  }
  // Done last, once the size and the sweep ends are final.
  if (const auto problem = ChooseRunsForQuality(options)) {
    return Refuse(*problem);
  }
  return {std::move(options), ExitSuccess, {}, {}};
}

}  // namespace chaosplane::cli
