// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/count_grid.h"
#include "core/plane_state.h"
#include "render/tcolor.h"

namespace chaosplane::session {

// One setting a user can choose: its range, its start value (the window's at
// start, the renderer's when the option is not given) and those three
// numbers as the help, the messages and the read-outs write them. The
// window's sliders, the recipe's checks and the renderer's options all take
// their ranges from here; tests/session/controls_test.cpp checks that the
// texts say what the numbers are.
struct Control {
  std::string_view name;  // how messages name it: "travel from"
  double lowest;
  double highest;
  double start;
  std::string_view lowestText;
  std::string_view highestText;
  std::string_view startText;
  bool whole;                // only whole numbers
  std::int32_t positions;    // slider positions per unit: the value is position / positions
  int decimals;              // digits after the decimal point in the window's read-out
  bool aboveLowest = false;  // lowest itself is outside the range

  constexpr bool Contains(double value) const {
    return (aboveLowest ? value > lowest : value >= lowest) && value <= highest;
  }

  // "0.01 to 2.00"
  std::string RangeText() const {
    return std::string(lowestText) + " to " + std::string(highestText);
  }
  // The range as the messages say it: "0.01 to 2.00", or "above 0 and at most
  // 100000" for a range above its lowest.
  std::string LimitText() const {
    return aboveLowest
               ? "above " + std::string(lowestText) + " and at most " + std::string(highestText)
               : RangeText();
  }

  // The slider position that shows this value, and the value a position stands for.
  constexpr int LowestPosition() const { return PositionOf(lowest); }
  constexpr int HighestPosition() const { return PositionOf(highest); }
  constexpr int StartPosition() const { return PositionOf(start); }
  constexpr int PositionOf(double value) const {
    const double scaled = value * positions;
    return static_cast<int>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
  }
  constexpr double ValueAt(int position) const {
    return static_cast<double>(position) / static_cast<double>(positions);
  }
};

// clang-format off
// The window's sliders: from and to (slider position / 100), step (position /
// 1000) and the colour multiplier (the position itself).
//                                        name                 lowest  highest start  lowest, highest and start as text  whole  positions decimals
inline constexpr Control TravelFromControl{"travel from",       0.01,   2.0,    0.5,   "0.01",  "2.00",   "0.50",         false, 100,      2};
inline constexpr Control TravelToControl{  "travel to",         0.01,   2.0,    0.5,   "0.01",  "2.00",   "0.50",         false, 100,      2};
inline constexpr Control TravelStepControl{"travel step",       0.001,  0.5,    0.001, "0.001", "0.500",  "0.001",        false, 1000,     3};
inline constexpr Control ColorMultiplierControl{"colour multiplier", 1, 1000,   1,     "1",     "1000",   "1",            true,  1,        0};

// The renderer's own settings, which have no slider. One invocation makes at
// most 100,000 Runs, so that its recipe stays within the actions a recipe may
// hold.
inline constexpr Control RunsControl{      "runs",              1,      100000, 1,     "1",     "100000", "1",            true,  1,        0};
inline constexpr Control SideControl{      "side",              CountGrid::MinSide, CountGrid::MaxSide, CountGrid::MinSide,
                                                                                       "500",   "8192",   "500",          true,  1,        0};
inline constexpr Control FrameEveryControl{"frame every",       1,      100000, 1,     "1",     "100000", "1",            true,  1,        0};
inline constexpr Control FpsControl{       "frames per second", 1,      120,    30,    "1",     "120",    "30",           false, 1,        0};
// The threads of the renderer's sweep; it starts on every processor the
// process may run on.
inline constexpr Control ThreadsControl{   "threads",           1,      256,    1,     "1",     "256",    "1",            true,  1,        0};

// The vertices' settings: the choice rule's offsets, the weights, the exact
// vertices' coordinates (the range of a click's whole pixels) and a regular
// polygon's corners, radius and first corner's angle in degrees.
inline constexpr Control RuleOffsetControl{"rule offset",       -MaxRuleOffset, MaxRuleOffset, 0, "-100", "100", "0",   true,  1,        0};
inline constexpr Control WeightControl{    "weight",            1,      MaxWeight, 1,  "1",     "1000",   "1",            true,  1,        0};
// A map's weight; with maps --weights takes these instead.
inline constexpr Control MapWeightControl{ "map weight",        0,      MaxMapWeight, 1, "0",   "1000000", "1",           true,  1,        0};
inline constexpr Control CoordinateControl{"coordinate",        -2147483648.0, 2147483647.0, 0, "-2147483648", "2147483647", "0",
                                                                                                                          false, 1,        0};
inline constexpr Control CornersControl{   "polygon corners",   3,      100,    3,     "3",     "100",    "3",            true,  1,        0};
inline constexpr Control RadiusControl{    "polygon radius",    0,      1000000, 240,  "0",     "1000000", "240",         false, 1,        0, true};
inline constexpr Control DegreesControl{   "polygon degrees",   -360,   360,    -90,   "-360",  "360",    "-90",          false, 1,        0};

// Moving steps per picture pixel that a quality asks for (the window's export
// starts at 10).
inline constexpr Control QualityControl{   "quality",           0,      100000, 10,    "0",     "100000", "10",           false, 1,        0, true};
// clang-format on

// Most actions a recipe holds: a million, one a line.
inline constexpr std::size_t MaxRecipeActions = 1000000;

// The plot area's colour before anything is painted on it (the window colour).
inline constexpr TColor WindowGray = 0x808080;

// A view's limits: a square inside the plot, with a side of at least
// MinViewSide plot units (below that the scale of a big grid loses its
// precision). NaN fits nowhere.
inline constexpr double MinViewSide = 0.000001;
constexpr bool ViewFits(const PlotView& view) {
  return view.Side >= MinViewSide && view.X >= 0.0 && view.Y >= 0.0 &&
         view.X + view.Side <= 500.0 && view.Y + view.Side <= 500.0;
}
inline constexpr std::string_view ViewLimitsText =
    "X,Y,SIDE with SIDE at least 0.000001 and the square inside the plot: X, Y >= 0 and "
    "X + SIDE, Y + SIDE <= 500";

inline constexpr double MaxQuality = QualityControl.highest;
constexpr bool QualityFits(double quality) { return QualityControl.Contains(quality); }

}  // namespace chaosplane::session
