// SPDX-License-Identifier: MIT
// Runs walked in pieces that can be stopped between them: whole, they are the
// Run; stopped, their recipe replays to the same session.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "session/recipe.h"
#include "session/replay.h"
#include "session_support.h"

namespace chaosplane::session {
namespace {

struct Setting {
  const char* name;
  double from;
  double to;
  double step;
  bool rule;  // a choice rule and weights (the choosing walk)
  std::int32_t threads;
};

// The travel sums are made by repeated addition, so 0.1 + 0.001 + ... lands
// off the decimal grid; a piece must start where the sweep's own sum is.
const Setting kSettings[] = {
    {"many passes, split", 0.1, 0.9, 0.001, false, 4},
    {"many passes, one thread", 0.3, 0.7, 0.003, false, 1},
    {"with a rule", 0.45, 0.62, 0.001, true, 3},
    {"one pass", 0.5, 0.5, 0.001, false, 2},
    {"from above to", 0.8, 0.2, 0.01, false, 2},
};

void Prepare(SessionModel& model, const Setting& setting) {
  model.SetThreads(setting.threads);
  model.PlaceVertex(10, 490);
  model.PlaceVertex(490, 490);
  model.PlaceVertex(250, 10);
  model.PlaceExactVertex(120.25, 300.5);
  if (setting.rule) {
    model.SetChoiceRule({0}, false);
    model.SetWeights({3, 1, 2});
  }
  model.SetTravelFrom(setting.from);
  model.SetTravelTo(setting.to);
  model.SetTravelStep(setting.step);
}

class StoppedRunTest : public ::testing::TestWithParam<Setting> {};

// Pieces of a pass, of seven passes and of the whole sweep, never stopped,
// leave the session a Run leaves, recorded as a Run; the passes are told in
// order, each once.
TEST_P(StoppedRunTest, PiecesNeverStoppedAreTheRun) {
  SessionModel whole;
  Prepare(whole, GetParam());
  const std::int32_t passes = whole.Run();
  whole.Run();
  for (const std::int64_t pieceSteps :
       {std::int64_t{1}, std::int64_t{7} * StepsPerPass, std::int64_t{1} << 40}) {
    SessionModel pieces;
    Prepare(pieces, GetParam());
    std::vector<std::int32_t> told;
    const PassesWalked walked = [&told, passes](std::int32_t done, std::int32_t total) {
      EXPECT_EQ(total, passes);
      told.push_back(done);
    };
    EXPECT_EQ(pieces.RunStoppable([] { return false; }, walked, {pieceSteps, {}}), passes);
    // Paced pieces, sized from the time each takes, as the window walks them.
    EXPECT_EQ(pieces.RunStoppable({}, {}, {pieceSteps, std::chrono::microseconds(300)}), passes);
    EXPECT_TRUE(testing::SameSession(whole, pieces)) << pieceSteps;
    EXPECT_TRUE(pieces.History() == whole.History());
    std::vector<std::int32_t> expected;
    for (std::int32_t pass = 1; pass <= passes; ++pass) {
      expected.push_back(pass);
    }
    EXPECT_EQ(told, expected);
  }
}

// A stop after the third piece keeps the passes walked, records them, and
// the recipe, written and read again, replays to the same session; so does
// a Run after it.
TEST_P(StoppedRunTest, AStoppedRunReplaysToTheSameSession) {
  SessionModel stopped;
  Prepare(stopped, GetParam());
  const auto all = static_cast<std::int32_t>(
      PassMultipliers(GetParam().from, GetParam().to, GetParam().step).size());
  int asked = 0;
  const std::int32_t walked =
      stopped.RunStoppable([&asked] { return ++asked == 3; }, {}, {5 * StepsPerPass, {}});
  EXPECT_EQ(walked, std::min(all, 15));
  stopped.Run();
  const auto& actions = stopped.History().actions;
  const Action recorded = actions[actions.size() - 2];
  if (walked < all) {
    EXPECT_TRUE(recorded == Action{StoppedRun{walked}});
  } else {
    EXPECT_TRUE(recorded == Action{session::Run{}});
  }
  const ParsedRecipe parsed = ParseRecipe(SerializeRecipe(stopped.History()));
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  EXPECT_TRUE(*parsed.recipe == stopped.History());
  const std::optional<SessionModel> replayed = Replay(*parsed.recipe);
  ASSERT_TRUE(replayed);
  EXPECT_TRUE(testing::SameSession(stopped, *replayed));
  // The same with the replay's progress followed and its jobs bounded.
  const std::optional<SessionModel> followed =
      Replay(*parsed.recipe, [](std::int64_t, std::int64_t) { return true; });
  ASSERT_TRUE(followed);
  EXPECT_TRUE(testing::SameSession(stopped, *followed));
}

std::string NameOf(const ::testing::TestParamInfo<Setting>& setting) {
  std::string name = setting.param.name;
  for (char& c : name) {
    c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Settings, StoppedRunTest, ::testing::ValuesIn(kSettings), NameOf);

// More passes recorded than the sweep has walk the sweep's; the replay's
// work counts the passes walked.
TEST(StoppedRunRecipeTest, MorePassesThanTheSweepHasWalkItAll) {
  SessionModel run;
  Prepare(run, kSettings[0]);
  run.Run();
  SessionModel stopped;
  Prepare(stopped, kSettings[0]);
  EXPECT_EQ(stopped.RunFirstPasses(MostStoppedPasses), run.State().Iterations / StepsPerPass);
  EXPECT_TRUE(testing::SameSession(run, stopped));
  Recipe recipe;
  // 0.5 and 0.75: two passes, exactly.
  recipe.actions = {SetTravelFrom{0.5}, SetTravelTo{0.75}, SetTravelStep{0.25}, StoppedRun{1},
                    StoppedRun{40}};
  EXPECT_EQ(ReplayWork(recipe), 5 + 1 + 2);
}

// The action's text, and what a recipe may not say of it.
TEST(StoppedRunRecipeTest, ReadsAndRefuses) {
  const auto parse = [](const std::string& action) {
    return ParseRecipe(R"({"format": "chaosplane-recipe", "version": 1, "actions": [)" + action +
                       "]}");
  };
  const ParsedRecipe read = parse(R"({"action": "stopped-run", "passes": 12})");
  ASSERT_TRUE(read.recipe) << read.error;
  EXPECT_TRUE(read.recipe->actions == std::vector<Action>{StoppedRun{12}});
  EXPECT_NE(SerializeRecipe(*read.recipe).find(R"({"action":"stopped-run","passes":12})"),
            std::string::npos);
  const struct {
    const char* action;
    const char* error;
  } refused[] = {
      {R"({"action": "stopped-run", "passes": 0})", "\"passes\" must be a whole number from 1"},
      {R"({"action": "stopped-run", "passes": 2.5})", "\"passes\" must be a whole number"},
      {R"({"action": "stopped-run"})", "lacks its \"passes\""},
      {R"({"action": "stopped-run", "passes": 3, "runs": 1})", "unknown key \"runs\""},
      {R"({"action": "rule", "forbid": [0], "after-repeat": false},
          {"action": "vertex", "x": 1, "y": 1}, {"action": "stopped-run", "passes": 3})",
       "the choice rule forbids every one of the 1 vertices"},
      {R"({"action": "vertex", "x": 1, "y": 1}, {"action": "stopped-run", "passes": 3},
          {"action": "undo"})",
       "has no vertex placed since the last run"},
  };
  for (const auto& [action, error] : refused) {
    const ParsedRecipe parsed = parse(action);
    EXPECT_FALSE(parsed.recipe) << action;
    EXPECT_NE(parsed.error.find(error), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace chaosplane::session
