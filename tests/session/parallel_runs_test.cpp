// SPDX-License-Identifier: MIT
// Runs in a row replayed as one parallel job against the same Runs on one
// thread: the same session, history, progress and hooks, in the same order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "session/recipe_file.h"
#include "session/replay.h"
#include "session_support.h"

namespace chaosplane::session {
namespace {

// Nine passes a Run (0.39 is passed by the sum), so that three Runs in a
// row are worth splitting.
Recipe RunsInRows() {
  Recipe recipe;
  auto& a = recipe.actions;
  a = {PlaceVertex{10, 490},
       PlaceVertex{490, 490},
       PlaceVertex{250, 10},
       SetTravelFrom{0.3},
       SetTravelTo{0.39},
       SetTravelStep{0.01},
       Run{},
       Run{},
       Run{},
       PlaceVertex{100, 100},
       Run{},
       Run{},
       Reset{},
       PlaceVertex{400, 50},
       Run{},
       Run{},
       Run{},
       Run{}};
  return recipe;
}

// What the hooks saw: each percentage and each action's passes, in order.
using Seen = std::vector<std::pair<char, std::int32_t>>;

ReplayHooks Recording(Seen& seen) {
  ReplayHooks hooks;
  hooks.afterPass = [&seen](std::int32_t percent) {
    seen.emplace_back('%', percent);
    return true;
  };
  hooks.afterAction = [&seen](const Action& action, std::int32_t passes) {
    seen.emplace_back(std::holds_alternative<session::Run>(action) ? 'R' : 'a', passes);
    return true;
  };
  return hooks;
}

TEST(ParallelRunsTest, RunsInARowAsOneJobGiveTheOneThreadSession) {
  SessionModel serial;
  serial.SetThreads(1);
  SessionModel split;
  split.SetThreads(3);
  Seen serialSeen;
  Seen splitSeen;
  ASSERT_TRUE(ReplayActions(serial, RunsInRows(), Recording(serialSeen)));
  ASSERT_TRUE(ReplayActions(split, RunsInRows(), Recording(splitSeen)));
  EXPECT_TRUE(testing::SameSession(serial, split));
  EXPECT_EQ(serialSeen, splitSeen);
  EXPECT_EQ(SerializeRecipe(serial.History()), SerializeRecipe(split.History()));
  EXPECT_EQ(serial.RunsSinceReset(), split.RunsSinceReset());
  EXPECT_EQ(serial.Passes(), 9 * 9);
}

TEST(ParallelRunsTest, AStopAfterARunLeavesEveryRunDoneAndRecorded) {
  SessionModel split;
  split.SetThreads(2);
  ReplayHooks hooks;
  std::int32_t told = 0;
  hooks.afterAction = [&told](const Action& action, std::int32_t) {
    return !std::holds_alternative<session::Run>(action) || ++told < 2;
  };
  EXPECT_FALSE(ReplayActions(split, RunsInRows(), hooks));
  EXPECT_EQ(told, 2);
  // The three Runs of the first row were one job: all are in the plane and
  // in the history, none half done.
  EXPECT_EQ(split.RunsSinceReset(), 3);
  EXPECT_EQ(split.State().Iterations, 3 * 9 * StepsPerPass);
  EXPECT_EQ(split.History().actions.size(), 9U);
}

// A cancel from a pass's report in the middle of the job: the values stop,
// and every Run of the job is done and recorded before the replay ends.
TEST(ParallelRunsTest, ACancelDuringTheJobLeavesEveryRunDoneAndRecorded) {
  SessionModel split;
  split.SetThreads(2);
  ReplayHooks hooks;
  std::int32_t values = 0;
  hooks.afterPass = [&values](std::int32_t) { return ++values < 5; };
  EXPECT_FALSE(ReplayActions(split, RunsInRows(), hooks));
  EXPECT_EQ(values, 5);
  EXPECT_EQ(split.RunsSinceReset(), 3);
  EXPECT_EQ(split.State().Iterations, 3 * 9 * StepsPerPass);
  EXPECT_EQ(split.History().actions.size(), 9U);
}

// A bound on a job's steps: the Runs in a row go as several jobs, the session
// is the same, and a stop is seen at the end of the smaller job. Each Run
// here is 900,000 steps, so a job takes two.
TEST(ParallelRunsTest, ABoundOnAJobsStepsGivesTheSameSessionAndStopsSooner) {
  SessionModel serial;
  serial.SetThreads(1);
  SessionModel bounded;
  bounded.SetThreads(3);
  Seen serialSeen;
  Seen boundedSeen;
  ReplayHooks hooks = Recording(boundedSeen);
  hooks.jobSteps = 2 * 9 * StepsPerPass;
  ASSERT_TRUE(ReplayActions(serial, RunsInRows(), Recording(serialSeen)));
  ASSERT_TRUE(ReplayActions(bounded, RunsInRows(), hooks));
  EXPECT_TRUE(testing::SameSession(serial, bounded));
  EXPECT_EQ(serialSeen, boundedSeen);

  SessionModel stopped;
  stopped.SetThreads(2);
  std::int32_t told = 0;
  hooks = {};
  hooks.afterAction = [&told](const Action& action, std::int32_t) {
    return !std::holds_alternative<session::Run>(action) || ++told < 1;
  };
  hooks.jobSteps = 2 * 9 * StepsPerPass;
  EXPECT_FALSE(ReplayActions(stopped, RunsInRows(), hooks));
  EXPECT_EQ(stopped.RunsSinceReset(), 2);  // one job of two, not the row of three
  EXPECT_EQ(stopped.State().Iterations, 2 * 9 * StepsPerPass);
}

// A progress sink that throws on its 10th value, on one thread as on two:
// the Run ends in full, as one whose sink does not throw, and is recorded
// before the exception is passed on.
class ThrowingSinkTest : public ::testing::TestWithParam<std::int32_t> {};

void PrepareTriangleSweep(SessionModel& model) {
  model.PlaceVertex(10, 490);
  model.PlaceVertex(490, 490);
  model.PlaceVertex(250, 10);
  model.SetTravelFrom(0.3);
  model.SetTravelTo(0.6);
  model.SetTravelStep(0.01);
}

TEST_P(ThrowingSinkTest, TheRunEndsInFullAndIsRecordedBeforeTheException) {
  SessionModel expected;
  expected.SetThreads(1);
  PrepareTriangleSweep(expected);
  expected.Run();
  SessionModel model;
  model.SetThreads(GetParam());
  PrepareTriangleSweep(model);
  std::int32_t told = 0;
  EXPECT_THROW(model.Run([&told](std::int32_t) {
    if (++told == 10) {
      throw std::runtime_error("stop");
    }
  }),
               std::runtime_error);
  EXPECT_EQ(told, 10);
  EXPECT_TRUE(testing::SameSession(expected, model));
  EXPECT_EQ(SerializeRecipe(expected.History()), SerializeRecipe(model.History()));
  EXPECT_EQ(model.RunsSinceReset(), 1);
  EXPECT_EQ(model.Passes(), expected.Passes());
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoThreads, ThrowingSinkTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace chaosplane::session
