// SPDX-License-Identifier: MIT
#include "session/controls.h"

#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string_view>

#include "core/plane_state.h"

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
TEST_P(ControlTableTest, SliderPositionsGiveTheValuesBack) {
  const Control& control = GetParam().control;
  EXPECT_EQ(control.ValueAt(control.LowestPosition()), control.lowest);
  EXPECT_EQ(control.ValueAt(control.HighestPosition()), control.highest);
  EXPECT_EQ(control.ValueAt(control.StartPosition()), control.start);
  EXPECT_FALSE(control.Contains(control.ValueAt(control.LowestPosition() - 1)));
  EXPECT_FALSE(control.Contains(control.ValueAt(control.HighestPosition() + 1)));
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ControlTableTest,
                         ::testing::Values(NamedControl{"TravelFrom", TravelFromControl},
                                           NamedControl{"TravelTo", TravelToControl},
                                           NamedControl{"TravelStep", TravelStepControl},
                                           NamedControl{"ColorMultiplier", ColorMultiplierControl},
                                           NamedControl{"Runs", RunsControl},
                                           NamedControl{"Side", SideControl},
                                           NamedControl{"FrameEvery", FrameEveryControl},
                                           NamedControl{"Fps", FpsControl}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(ControlTableTest, WindowSlidersHaveTheirFamiliarRanges) {
  EXPECT_EQ(TravelFromControl.LowestPosition(), 1);
  EXPECT_EQ(TravelFromControl.HighestPosition(), 200);
  EXPECT_EQ(TravelFromControl.StartPosition(), 50);
  EXPECT_EQ(TravelStepControl.HighestPosition(), 500);
  EXPECT_EQ(ColorMultiplierControl.HighestPosition(), 1000);
  EXPECT_EQ(TravelFromControl.RangeText(), "0.01 to 2.00");
}

// A fresh plane starts where the controls start.
TEST(ControlTableTest, PlaneStartsAtTheControlsStartValues) {
  const auto plane = std::make_unique<PlaneState>();
  const PlaneState& state = *plane;
  EXPECT_EQ(state.TravelFrom, TravelFromControl.start);
  EXPECT_EQ(state.TravelTo, TravelToControl.start);
  EXPECT_EQ(state.TravelStep, TravelStepControl.start);
  EXPECT_EQ(state.ColorMultiplier, ColorMultiplierControl.start);
}

}  // namespace
}  // namespace chaosplane::session
