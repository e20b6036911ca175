#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_values.h"
#include "core/plane_state.h"
#include "render/scheme_names.h"

namespace chaosplane::cli {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitWriteFailure = 1;
inline constexpr int ExitBadOption = 2;

// Runs one invocation performs at most, so that its recipe stays within the
// actions a recipe may hold.
inline constexpr std::int32_t MaxRuns = 100000;

enum class GridFormat { Npy, Csv };

// Everything one invocation asks for, checked and converted.
struct RenderOptions {
  std::vector<VertexPoint> vertices;
  double travelFrom = 0.5;
  double travelTo = 0.5;
  double travelStep = 0.001;
  std::int32_t runs = 1;
  std::string scheme{SchemeNames.front()};  // the window's start scheme
  std::int32_t colorMultiplier = 1;
  std::optional<std::string> output;
  std::optional<std::string> grid;
  std::optional<std::string> recipe;  // where to write the recipe of the run
  std::optional<std::string> replay;  // a PNG or JSON file whose recipe is run instead
  bool progress = false;
  std::int32_t size = PlaneSize;      // side of the counting grid and the pictures
  bool sizeGiven = false;             // --size was on the command line
  std::optional<std::string> frames;  // directory for one picture per pass
  bool framesOfTotals = false;        // --frame-mode total instead of pass
  std::int32_t frameEvery = 1;
  bool overwrite = false;
  std::optional<std::string> video;  // .mp4, .webm or .gif of the frames
  double fps = 30.0;
};

// The grid file's format, chosen by its ending (the options are checked already).
GridFormat GridFormatOf(std::string_view path);

// What the command line asks for: either options to run with, or an exit
// status with the text for standard output (help, version) or one error line
// for standard error.
struct ParseOutcome {
  std::optional<RenderOptions> options;
  int exitCode = ExitSuccess;
  std::string out;
  std::string error;
};

ParseOutcome ParseCommandLine(int argc, const char* const* argv);

}  // namespace chaosplane::cli
