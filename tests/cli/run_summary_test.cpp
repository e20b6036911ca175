// SPDX-License-Identifier: MIT
// The one-line JSON summary: its keys in order, whole counts, and the travel
// multiplier in the shortest text that reads back as the same double.
#include "cli/run_summary.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "case_name.h"
#include "plane_outputs.h"

namespace chaosplane::cli {
namespace {

// One row of the table below: the plane's travel multiplier, the largest count passed in (a double
// that must come out as a whole number), an optional frame count, and the exact JSON line
// expected.
struct SummaryCase {
  const char* name;
  double multiplier;
  double maxHits;
  std::optional<std::int64_t> frames;
  const char* line;
};

// Lets gtest print a failing case by its name rather than as raw bytes of the struct.
void PrintTo(const SummaryCase& summaryCase, std::ostream* out) { *out << summaryCase.name; }

class RunSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(RunSummaryTest, WritesTheKeysInOrderAndTheShortestMultiplier) {
  // Only Iterations, VertexCount and TravelMultiplier are set on the state; the largest count is
  // not stored here but passed as the third argument of RunSummary.
  const auto state = std::make_unique<PlaneState>();
  state->Iterations = 300000;
  state->VertexCount = 3;
  state->TravelMultiplier = GetParam().multiplier;
  // The second argument is written as "passes"; the frame count, when present, is the only key
  // after travel_multiplier.
  EXPECT_EQ(RunSummary(*state, 3, GetParam().maxHits, GetParam().frames), GetParam().line);
}

// A frame count of 0 is still written, so only nullopt leaves the "frames" key out; 2147483647 and
// 4000000000 check that counts at and past the 32-bit signed limit come out as whole digits, with
// no exponent or decimal point.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunSummaryTest,
    ::testing::Values(
        SummaryCase{"WholeMultiplier", 2.0, 33445.0, std::nullopt,
                    "{\"iterations\":300000,\"max_hits\":33445,\"passes\":3,\"vertices\":3,"
                    "\"travel_multiplier\":2}"},
        SummaryCase{"OneAsMultiplier", 1.0, 1.0, std::nullopt,
                    "{\"iterations\":300000,\"max_hits\":1,\"passes\":3,\"vertices\":3,"
                    "\"travel_multiplier\":1}"},
        SummaryCase{"StepAddedToTheLastValue", 0.5 + 0.001, 7.0, std::nullopt,
                    "{\"iterations\":300000,\"max_hits\":7,\"passes\":3,\"vertices\":3,"
                    "\"travel_multiplier\":0.501}"},
        // The sweep's repeated additions leave doubles that some formatters
        // write with a digit more (...00033); this one is the shortest.
        SummaryCase{"RepeatedAddition", 0.4940000000000003, 2147483647.0, std::nullopt,
                    "{\"iterations\":300000,\"max_hits\":2147483647,\"passes\":3,\"vertices\":3,"
                    "\"travel_multiplier\":0.4940000000000003}"},
        SummaryCase{"WithFrames", 1.242999999999992, 12.0, 0,
                    "{\"iterations\":300000,\"max_hits\":12,\"passes\":3,\"vertices\":3,"
                    "\"travel_multiplier\":1.242999999999992,\"frames\":0}"},
        SummaryCase{"ManyFrames", 0.6000000000000001, 12.0, 4000000000,
                    "{\"iterations\":300000,\"max_hits\":12,\"passes\":3,\"vertices\":3,"
                    "\"travel_multiplier\":0.6000000000000001,\"frames\":4000000000}"}),
    chaosplane::testing::CaseName());

// Called without a count, RunSummary takes max_hits from state->MaxHits (89994 here); VertexCount
// is left at its default, which the expected line shows as 0 vertices.
TEST(RunSummaryTest, TakesTheLargestCountOfThePlaneWithoutAnotherGrid) {
  const auto state = std::make_unique<PlaneState>();
  state->MaxHits = 89994.0;
  state->Iterations = 100000;
  state->TravelMultiplier = 0.501;
  EXPECT_EQ(RunSummary(*state, 1),
            "{\"iterations\":100000,\"max_hits\":89994,\"passes\":1,\"vertices\":0,"
            "\"travel_multiplier\":0.501}");
}

}  // namespace
}  // namespace chaosplane::cli
