// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/look_options.h"
#include "cli/option_values.h"
#include "core/plane_state.h"
#include "render/scheme_names.h"
#include "session/controls.h"
#include "session/recipe.h"

namespace chaosplane::cli {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitWriteFailure = 1;
inline constexpr int ExitBadOption = 2;

enum class GridFormat { Npy, Csv };

// The start value of a control that takes whole numbers.
constexpr std::int32_t WholeStart(const session::Control& control) {
  return static_cast<std::int32_t>(control.start);
}

// Everything one invocation asks for, checked and converted.
struct RenderOptions {
  std::vector<VertexPoint> vertices;
  double travelFrom = session::TravelFromControl.start;
  double travelTo = session::TravelToControl.start;
  double travelStep = session::TravelStepControl.start;
  std::int32_t runs = WholeStart(session::RunsControl);
  std::string scheme{SchemeNames.front()};  // the window's start scheme
  std::int32_t colorMultiplier = WholeStart(session::ColorMultiplierControl);
  std::optional<std::string> output;
  std::optional<std::string> grid;
  std::optional<std::string> recipe;  // where to write the recipe of the run
  std::optional<std::string> replay;  // a PNG or JSON file whose recipe is run instead
  bool progress = false;
  std::int32_t size =
      WholeStart(session::SideControl);  // side of the counting grid and the pictures
  bool sizeGiven = false;                // --size was on the command line
  std::optional<std::string> frames;     // directory for one picture per pass
  bool framesOfTotals = false;           // --frame-mode total instead of pass
  std::int32_t frameEvery = WholeStart(session::FrameEveryControl);
  bool overwrite = false;
  std::optional<std::string> video;  // .mp4, .webm or .gif of the frames
  double fps = session::FpsControl.start;
  bool loop = false;  // the video plays the frames there and back
  // The vertex-choice rule and the weights (none given: r mod n).
  std::optional<std::vector<std::int32_t>> forbid;
  bool afterRepeat = false;
  std::optional<std::vector<std::int32_t>> weights;
  // The square of the plot the grid counts, and the steps per picture pixel
  // that chose the number of Runs.
  std::optional<PlotView> view;
  std::optional<double> quality;
  std::int32_t threads = 0;  // --threads; 0: every processor the process may run on
  // Affine maps instead of vertices (cli/map_options.cpp), with their weights,
  // and the window typed for them (none: fitted at the first Run).
  std::optional<session::PlaceMaps> maps;
  std::optional<MapWindow> window;
  LookChoice look;  // the palette look's options given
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
