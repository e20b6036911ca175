#include "cli/render_options.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/video_encoder.h"
#include "core/plane_state.h"
#include "files/printable_text.h"
#include "render/scheme_names.h"

namespace chaosplane::cli {
namespace {

using files::PrintableText;
using files::QuotedText;

constexpr const char* kProgramName = "chaosplane-render";

// The options as text, as CLI11 collects them; converted once all are known.
struct RawOptions {
  std::vector<std::string> vertices;
  std::string from{session::TravelFromControl.startText};
  std::string to{session::TravelToControl.startText};
  std::string step{session::TravelStepControl.startText};
  std::string runs{session::RunsControl.startText};
  std::string scheme{SchemeNames.front()};  // the window's start scheme
  std::string colorMultiplier{session::ColorMultiplierControl.startText};
  std::string output;
  std::string grid;
  std::string recipe;
  std::string replay;
  std::string size;  // empty: not given
  std::string frames;
  std::string frameMode = "pass";
  std::string frameEvery{session::FrameEveryControl.startText};
  bool overwrite = false;
  std::string video;
  std::string fps{session::FpsControl.startText};
  bool progress = false;
};

// A CLI11 check that refuses a value with "accepts <what>, got '<value>'";
// CLI11 puts the option's name in front.
CLI::Validator Accepts(std::string what, std::function<bool(const std::string&)> valid) {
  return CLI::Validator(
      [what = std::move(what), valid = std::move(valid)](std::string& value) {
        return valid(value) ? std::string() : "accepts " + what + ", got " + QuotedText(value);
      },
      "");
}

// "a number from 0.01 to 2.00", "a whole number from 1 to 100000"
std::string AcceptedValues(const session::Control& control) {
  return std::string(control.whole ? "a whole number from " : "a number from ") +
         control.RangeText();
}

// "First travel multiplier, 0.01 to 2.00 (default 0.50)"
std::string HelpWithRange(const std::string& what, const session::Control& control) {
  return what + ", " + control.RangeText() + " (default " + std::string(control.startText) + ")";
}

// Accepts a number in the control's range, a whole one if the control takes only those.
CLI::Validator InRange(const session::Control& control) {
  return Accepts(AcceptedValues(control), [&control](const std::string& text) {
    if (control.whole) {
      const auto value = ParseWhole(text);
      return value && control.Contains(static_cast<double>(*value));
    }
    const auto value = ParseReal(text);
    return value && control.Contains(*value);
  });
}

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
  for (CLI::Option* option : app.get_options()) {
    if (!option->get_excludes().empty()) {
      std::string text = option->get_type_name();
      if (option->get_expected_max() == CLI::detail::expected_max_vector_size) {
        text += " ...";
      }
      option->option_text(text);
    }
  }
}

void AddOptions(CLI::App& app, RawOptions& raw) {
  auto* vertex =
      app.add_option("--vertex", raw.vertices,
                     "Place a vertex at plot pixel X,Y (signed 32-bit); repeatable, at most 100")
          ->type_name("X,Y")
          ->allow_extra_args(false)
          ->check(Accepts("X,Y with two whole numbers from -2147483648 to 2147483647",
                          [](const std::string& text) { return ParseVertex(text).has_value(); }));
  auto* from = app.add_option("--from", raw.from,
                              HelpWithRange("First travel multiplier", session::TravelFromControl))
                   ->type_name("F")
                   ->check(InRange(session::TravelFromControl));
  auto* to = app.add_option("--to", raw.to,
                            HelpWithRange("Last travel multiplier", session::TravelToControl))
                 ->type_name("T")
                 ->check(InRange(session::TravelToControl));
  auto* step =
      app.add_option("--step", raw.step, HelpWithRange("Sweep step", session::TravelStepControl))
          ->type_name("S")
          ->check(InRange(session::TravelStepControl));
  auto* runs = app.add_option("--runs", raw.runs,
                              HelpWithRange("Runs in a row without a reset", session::RunsControl))
                   ->type_name("N")
                   ->check(InRange(session::RunsControl));
  auto* scheme = app.add_option("--scheme", raw.scheme, "Colour scheme (default \"Blue to Red\")")
                     ->type_name("NAME")
                     ->check(Accepts("one of " + QuotedSchemeNames(), [](const std::string& text) {
                       return FindScheme(text).has_value();
                     }));
  auto* colorMultiplier =
      app.add_option("--color-multiplier", raw.colorMultiplier,
                     HelpWithRange("Colour multiplier", session::ColorMultiplierControl))
          ->type_name("K")
          ->check(InRange(session::ColorMultiplierControl));
  app.add_option("--output", raw.output, "Write the N x N picture (see --size), frame included")
      ->type_name("FILE.png")
      ->check(Accepts("a file name ending in .png",
                      [](const std::string& text) { return EndsWithIgnoringCase(text, ".png"); }));
  app.add_option("--grid", raw.grid, "Write the hit counts, row y then column x")
      ->type_name("FILE.npy|FILE.csv")
      ->check(Accepts("a file name ending in .npy or .csv", [](const std::string& text) {
        return EndsWithIgnoringCase(text, ".npy") || EndsWithIgnoringCase(text, ".csv");
      }));
  app.add_option("--recipe", raw.recipe,
                 "Write the recipe of the run: every action, to be replayed by either program")
      ->type_name("FILE.json")
      ->check(Accepts("a file name ending in .json",
                      [](const std::string& text) { return EndsWithIgnoringCase(text, ".json"); }));
  app.add_option("--replay", raw.replay,
                 "Run the recipe of a picture saved by either program (PNG) or of a recipe file "
                 "(JSON) instead of the settings above, which it cannot be combined with")
      ->type_name("FILE")
      ->check(Accepts("a file name", [](const std::string& text) { return !text.empty(); }))
      ->excludes(vertex)
      ->excludes(from)
      ->excludes(to)
      ->excludes(step)
      ->excludes(runs)
      ->excludes(scheme)
      ->excludes(colorMultiplier);
  app.add_option("--size", raw.size,
                 "Side of the hit grid and of every output, " + session::SideControl.RangeText() +
                     " (default " + std::string(session::SideControl.startText) +
                     ", or the side of the picture given to --replay); the walk is the same, only "
                     "counted finer. Memory: 4 * N * N bytes for the grid and as much for the "
                     "picture, 256 MB each at 8192")
      ->type_name("N")
      ->check(InRange(session::SideControl));
  app.add_option("--frames", raw.frames,
                 "Write one N x N picture per pass into DIR (made if missing) as the sweep "
                 "reaches it: DIR/frame-00001.png, ... Memory: a picture more, and two grids "
                 "more for pass frames (4 or 12 * N * N bytes, 256 or 768 MB at 8192)")
      ->type_name("DIR")
      ->check(Accepts("a directory name", [](const std::string& text) { return !text.empty(); }));
  app.add_option("--frame-mode", raw.frameMode,
                 "pass: each frame shows the hits of its pass alone (default); total: all hits "
                 "so far")
      ->type_name("pass|total")
      ->check(Accepts("pass or total",
                      [](const std::string& text) { return text == "pass" || text == "total"; }));
  app.add_option(
         "--frame-every", raw.frameEvery,
         HelpWithRange("Keep passes 1, 1 + K, 1 + 2K, ... as frames", session::FrameEveryControl))
      ->type_name("K")
      ->check(InRange(session::FrameEveryControl));
  app.add_flag("--overwrite", raw.overwrite, "Replace frame files that are in DIR already");
  app.add_option("--video", raw.video,
                 "Encode the frames (as --frame-mode and --frame-every choose them) into a video "
                 "with ffmpeg: .mp4 (H.264), .webm (VP9) or .gif. Memory: as --frames, and "
                 "3 * N * N bytes more (192 MB at 8192), besides ffmpeg's own")
      ->type_name("FILE")
      ->check(Accepts("a file name ending in .mp4, .webm or .gif",
                      [](const std::string& text) { return VideoFormatOf(text).has_value(); }));
  app.add_option("--fps", raw.fps,
                 HelpWithRange("Frames per second of the video", session::FpsControl))
      ->type_name("F")
      ->check(InRange(session::FpsControl));
  KeepOptionColumnPlain(app);
  app.add_flag("--progress", raw.progress,
               "Show a progress bar on standard error when it is a terminal");
  app.set_version_flag("--version", std::string(kProgramName) + " " + CHAOSPLANE_VERSION,
                       "Show the program version and exit");
}

// Converts text the validators have accepted already.
RenderOptions Convert(const RawOptions& raw) {
  RenderOptions options;
  for (const auto& vertex : raw.vertices) {
    options.vertices.push_back(*ParseVertex(vertex));
  }
  options.travelFrom = *ParseReal(raw.from);
  options.travelTo = *ParseReal(raw.to);
  options.travelStep = *ParseReal(raw.step);
  options.runs = *ParseWhole(raw.runs);
  options.scheme = raw.scheme;
  options.colorMultiplier = *ParseWhole(raw.colorMultiplier);
  if (!raw.output.empty()) {
    options.output = raw.output;
  }
  if (!raw.grid.empty()) {
    options.grid = raw.grid;
  }
  if (!raw.recipe.empty()) {
    options.recipe = raw.recipe;
  }
  if (!raw.replay.empty()) {
    options.replay = raw.replay;
  }
  options.progress = raw.progress;
  options.sizeGiven = !raw.size.empty();
  if (options.sizeGiven) {
    options.size = *ParseWhole(raw.size);
  }
  if (!raw.frames.empty()) {
    options.frames = raw.frames;
  }
  options.framesOfTotals = raw.frameMode == "total";
  options.frameEvery = *ParseWhole(raw.frameEvery);
  options.overwrite = raw.overwrite;
  if (!raw.video.empty()) {
    options.video = raw.video;
  }
  options.fps = *ParseReal(raw.fps);
  return options;
}

ParseOutcome Refuse(const std::string& message) {
  return {std::nullopt, ExitBadOption, {}, std::string(kProgramName) + ": " + message + "\n"};
}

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
    if (argument.starts_with("--") && argument.find('=') == argument.size() - 1) {
      return std::string(argument.substr(0, argument.size() - 1));
    }
  }
  return std::nullopt;
}

}  // namespace

GridFormat GridFormatOf(std::string_view path) {
  return EndsWithIgnoringCase(path, ".csv") ? GridFormat::Csv : GridFormat::Npy;
}

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app("Runs the chaos-game engine and writes its picture and hit counts.", kProgramName);
  RawOptions raw;
  AddOptions(app, raw);
  if (const auto name = EmptyAssignment(argc, argv)) {
    return Refuse(PrintableText(*name) + ": needs a value after '=' (see --help)");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError&) {
    return Refuse("unknown option or stray argument: " + PrintableArguments(app.remaining()) +
                  " (see --help)");
  } catch (const CLI::ValidationError& error) {
    // The checks above quote the value printably already.
    return Refuse(std::string(error.what()) + " (see --help)");
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success)) {
      return Refuse(PrintableText(error.what()) + " (see --help)");
    }
    std::ostringstream out;
    std::ostringstream ignored;
    app.exit(error, out, ignored);
    return {std::nullopt, ExitSuccess, out.str(), {}};
  }
  if (raw.vertices.size() > static_cast<std::size_t>(MaxVertices)) {
    return Refuse("--vertex: accepts at most 100 vertices, got " +
                  std::to_string(raw.vertices.size()));
  }
  return {Convert(raw), ExitSuccess, {}, {}};
}

}  // namespace chaosplane::cli
