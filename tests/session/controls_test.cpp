// SPDX-License-Identifier: MIT
#include "session/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "core/plane_state.h"
#include "session/picture_export.h"

namespace chaosplane::session {
namespace {

double NumberIn(std::string_view text) {
  double value = -1.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
  return value;
}

struct NamedControl {
  const char* label;
  const Control& control;
};

class ControlTableTest : public ::testing::TestWithParam<NamedControl> {};
class SliderTableTest : public ::testing::TestWithParam<NamedControl> {};

// The help and the messages print the texts; the checks use the numbers.
TEST_P(ControlTableTest, TextsSayWhatTheNumbersAre) {
  const Control& control = GetParam().control;
  EXPECT_EQ(NumberIn(control.lowestText), control.lowest);
  EXPECT_EQ(NumberIn(control.highestText), control.highest);
  EXPECT_EQ(NumberIn(control.startText), control.start);
  EXPECT_LT(control.lowest, control.highest);
  EXPECT_TRUE(control.Contains(control.start));
}

// A slider's ends and start position give back exactly the table's values,
// which the recipe's range checks compare against.
TEST_P(SliderTableTest, SliderPositionsGiveTheValuesBack) {
  const Control& control = GetParam().control;
  EXPECT_EQ(control.ValueAt(control.LowestPosition()), control.lowest);
  EXPECT_EQ(control.ValueAt(control.HighestPosition()), control.highest);
  EXPECT_EQ(control.ValueAt(control.StartPosition()), control.start);
  EXPECT_FALSE(control.Contains(control.ValueAt(control.LowestPosition() - 1)));
  EXPECT_FALSE(control.Contains(control.ValueAt(control.HighestPosition() + 1)));
}

// The controls with a slider or a spin box of whole positions.
const NamedControl kSliders[] = {
    {"TravelFrom", TravelFromControl},
    {"TravelTo", TravelToControl},
    {"TravelStep", TravelStepControl},
    {"ColorMultiplier", ColorMultiplierControl},
    {"Runs", RunsControl},
    {"Side", SideControl},
    {"FrameEvery", FrameEveryControl},
    {"Fps", FpsControl},
};
// The other limits: their ranges are not counted in positions.
const NamedControl kLimits[] = {
    {"Threads", ThreadsControl},       {"RuleOffset", RuleOffsetControl}, {"Weight", WeightControl},
    {"Coordinate", CoordinateControl}, {"Corners", CornersControl},       {"Radius", RadiusControl},
    {"Degrees", DegreesControl},       {"Quality", QualityControl},
};

std::string LabelOf(const ::testing::TestParamInfo<NamedControl>& test) { return test.param.label; }

INSTANTIATE_TEST_SUITE_P(EveryControl, SliderTableTest, ::testing::ValuesIn(kSliders), LabelOf);
INSTANTIATE_TEST_SUITE_P(EveryControl, ControlTableTest, ::testing::ValuesIn(kSliders), LabelOf);
INSTANTIATE_TEST_SUITE_P(EveryLimit, ControlTableTest, ::testing::ValuesIn(kLimits), LabelOf);

// A range above its lowest leaves the lowest out and says so.
TEST(ControlTableTest, ARangeAboveItsLowestLeavesTheLowestOut) {
  EXPECT_FALSE(QualityControl.Contains(0.0));
  EXPECT_TRUE(QualityControl.Contains(0.001));
  EXPECT_TRUE(QualityControl.Contains(100000.0));
  EXPECT_FALSE(QualityControl.Contains(100000.5));
  EXPECT_EQ(QualityControl.LimitText(), "above 0 and at most 100000");
  EXPECT_EQ(RadiusControl.LimitText(), "above 0 and at most 1000000");
  EXPECT_EQ(DegreesControl.LimitText(), "-360 to 360");
}

// A work that never moves the sliders is exported with the sweep and the
// colour multiplier a fresh plane has: the export's defaults for a work's
// settings are the table's start values, and they must be the plane's.
TEST(ControlTableTest, AnUntouchedWorkIsExportedWithThePlanesOwnSettings) {
  const auto plane = std::make_unique<PlaneState>();
  const Recipe untouched{{PlaceVertex{10, 10}, PlaceVertex{490, 10}, session::Run{}}};
  Recipe moved = untouched;
  moved.actions.insert(moved.actions.begin(),
                       {SetTravelFrom{plane->TravelFrom}, SetTravelTo{plane->TravelTo},
                        SetTravelStep{plane->TravelStep}});
  ExportSettings settings{1000, 0, plane->ColorMultiplier, 0};
  settings.quality = 3.0;
  const Recipe fromUntouched = ExportRecipe(untouched, settings);
  const Recipe fromMoved = ExportRecipe(moved, settings);
  EXPECT_EQ(fromUntouched.actions.size() - untouched.actions.size(),
            fromMoved.actions.size() - moved.actions.size());
  // Only the further Runs are added: no colour multiplier is set again.
  EXPECT_TRUE(std::all_of(
      fromUntouched.actions.begin() + 3, fromUntouched.actions.end(),
      [](const Action& action) { return std::holds_alternative<session::Run>(action); }));
}

}  // namespace
}  // namespace chaosplane::session
