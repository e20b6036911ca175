// SPDX-License-Identifier: MIT
// A session's history, written out and replayed on a fresh session, gives
// the same plane, generator, read-outs and picture as the live session.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "case_name.h"
#include "files/png_writer.h"
#include "session/recipe_file.h"
#include "session/replay.h"
#include "session_support.h"

namespace chaosplane::session::testing {
namespace {

// One history to round-trip: name labels the test, and act drives a fresh session through the same
// calls a user would make.
struct HistoryCase {
  std::string name;
  std::function<void(SessionModel&)> act;
};

// Places three vertices, at (10, 490), (490, 490) and (250, 10); several histories start from this
// triangle.
void PlaceTriangle(SessionModel& model) {
  model.PlaceVertex(10, 490);
  model.PlaceVertex(490, 490);
  model.PlaceVertex(250, 10);
}

// Each history is run on a live session, then written, read back and replayed by both round-trip
// tests below. Together they cover undo, reset, later changes of settings, values between slider
// positions, points far outside the plot and the exact-vertex, rule and weight actions.
const std::vector<HistoryCase> kHistories{
    {"Nothing", [](SessionModel&) {}},
    {"DefaultRun", [](SessionModel& model) { model.Run(); }},
    {"TwoSweepsWithDifferentSettings",
     [](SessionModel& model) {
       PlaceTriangle(model);
       model.SetTravelFrom(0.45);
       model.SetTravelTo(0.55);
       model.SetTravelStep(0.01);
       model.Run();
       model.SetTravelFrom(0.3);
       model.SetTravelStep(0.125);
       model.Run();
     }},
    {"ResetBetweenRuns",
     [](SessionModel& model) {
       PlaceTriangle(model);
       model.Run();
       model.Reset();
       model.PlaceVertex(100, 200);
       model.PlaceVertex(400, 100);
       model.SetTravelTo(1.5);
       model.SetTravelStep(0.5);
       model.Run();
     }},
    {"UndoBeforeRunsAndAfterReset",
     [](SessionModel& model) {
       PlaceTriangle(model);
       model.PlaceVertex(5, 5);
       // The undo takes back (5, 5), which was placed after the triangle and before any run.
       model.UndoVertex();
       model.Run();
       model.Reset();
       model.PlaceVertex(320, 30);
       model.UndoVertex();
       model.Run();  // heads for slot 0 as it was before the undone click
     }},
    {"SchemeRedrawAndDotsAfterTheLastRender",
     [](SessionModel& model) {
       PlaceTriangle(model);
       model.Run();
       model.ChooseScheme("Color Neighbor Shadows");
       model.SetColorMultiplier(7);
       model.Redraw();
       model.PlaceVertex(100, 100);
       // 600 lies past the 500 edge that the view check holds the plot to, so a vertex outside it
       // must also round-trip.
       model.PlaceVertex(600, 10);
       model.PlaceVertex(499, 250);
     }},
    {"MultiplierChangedWithoutRedraw",
     [](SessionModel& model) {
       PlaceTriangle(model);
       model.Run();
       model.ChooseScheme("Red to Blue");
       // The multiplier changes after the last render with no redraw, so the history holds a
       // setting the picture does not show yet, and the replay must keep it that way.
       model.SetColorMultiplier(50);
       model.PlaceVertex(3, 3);
     }},
    {"UndoOfADotARenderCovered",
     [](SessionModel& model) {
       PlaceTriangle(model);
       model.Run();
       model.PlaceVertex(250, 400);
       model.ChooseScheme("Log White to Black");
       model.UndoVertex();
       model.PlaceVertex(251, 401);
     }},
    {"ValuesBetweenSliderPositions",
     [](SessionModel& model) {
       PlaceTriangle(model);
       // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3, so the written recipe must carry
       // enough digits to read back the same double.
       model.SetTravelFrom(0.1 + 0.2);
       model.SetTravelTo(0.30000000000000004 + 0.0123456789 * 3);
       model.SetTravelStep(0.0123456789);
       model.Run();
     }},
    {"VerticesFarOutside",
     [](SessionModel& model) {
       // The int32 extremes are the same limits the parser accepts, so the writer has to produce
       // them in a form that can be read back.
       model.PlaceVertex(std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max());
       model.PlaceVertex(250, 250);
       model.SetTravelFrom(1.9);
       model.SetTravelTo(2.0);
       model.SetTravelStep(0.05);
       model.Run();
       model.ChooseScheme("Log Blue to Red");
     }},
    {"RuleWeightsAndAnExactLayout",
     [](SessionModel& model) {
       model.PlaceExactVertex(250.0, 10.0);
       model.PlaceExactVertex(457.84609690826525, 370.0);
       model.PlaceExactVertex(42.153903091734754, 370.0);
       model.PlaceExactVertex(-0.5, 600.25);  // its dot is off the plot
       model.UndoVertex();
       model.PlaceVertex(250, 250);
       // The rule and the weights change between runs and are cleared before the last run, so each
       // setting must be replayed in its place in the history.
       model.SetChoiceRule({0, -1}, false);
       model.SetWeights({5, 1, 1, 2});
       model.Run();
       model.SetChoiceRule({1, -1}, true);
       model.Run();
       model.SetChoiceRule({}, false);
       model.SetWeights({});
       model.Run();
       model.PlaceExactVertex(100.75, 100.25);
     }},
    {"RunWithoutAPass",
     [](SessionModel& model) {
       PlaceTriangle(model);
       // From 0.7 is above to 0.6, so this run makes no pass, yet the Run still stays in the
       // history.
       model.SetTravelFrom(0.7);
       model.SetTravelTo(0.6);
       model.Run();
     }},
};

class RecipeRoundTripTest : public ::testing::TestWithParam<HistoryCase> {};

// The written history must parse back to a recipe equal to the live history. Replaying that recipe
// must then give the same session and the same history again.
TEST_P(RecipeRoundTripTest, ReplayEqualsTheLiveSession) {
  SessionModel live;
  GetParam().act(live);
  const ParsedRecipe parsed = ParseRecipe(SerializeRecipe(live.History()));
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  EXPECT_EQ(*parsed.recipe, live.History());
  const std::optional<SessionModel> replayed = Replay(*parsed.recipe);
  ASSERT_TRUE(replayed);
  EXPECT_TRUE(SameSession(live, *replayed));
  EXPECT_EQ(replayed->History(), live.History());
}

TEST_P(RecipeRoundTripTest, PictureCarriesItsRecipe) {
  SessionModel live;
  GetParam().act(live);
  // The history travels as a recipe text chunk in the picture's PNG, and the open reads it back
  // from the PNG bytes alone.
  const files::EncodedPng png = files::EncodePng(live.Picture(), {RecipeChunk(live.History())});
  ASSERT_EQ(png.error, "");
  SessionModel opened;
  opened.PlaceVertex(1, 1);  // work that the open replaces
  const OpenOutcome outcome = OpenRecipeFile(opened, png.bytes);
  ASSERT_TRUE(outcome.replaced) << outcome.error;
  EXPECT_TRUE(SameSession(live, opened));
}

INSTANTIATE_TEST_SUITE_P(Histories, RecipeRoundTripTest, ::testing::ValuesIn(kHistories),
                         chaosplane::testing::CaseName());

// Prints only the name, so failure output does not try to show the function object in act.
void PrintTo(const HistoryCase& history, std::ostream* out) { *out << history.name; }

// Pins the written layout: the header on its own line, each action as compact JSON on its own line
// indented two spaces, commas at line ends, and a closing "]}" with a newline. An empty history
// stays on one line.
TEST(RecipeTextTest, HasOneActionALine) {
  SessionModel model;
  model.PlaceVertex(-3, 7);
  model.SetTravelFrom(0.45);
  model.ChooseScheme("Faux Shadows");
  model.Run();
  EXPECT_EQ(SerializeRecipe(model.History()),
            "{\"format\": \"chaosplane-recipe\", \"version\": 1, \"actions\": [\n"
            "  {\"action\":\"vertex\",\"x\":-3,\"y\":7},\n"
            "  {\"action\":\"from\",\"value\":0.45},\n"
            "  {\"action\":\"scheme\",\"name\":\"Faux Shadows\"},\n"
            "  {\"action\":\"run\"}\n"
            "]}\n");
  EXPECT_EQ(SerializeRecipe({}),
            "{\"format\": \"chaosplane-recipe\", \"version\": 1, \"actions\": []}\n");
}

// Replay progress and cancelling.

Recipe SweepingRecipe() {
  // The first Run sweeps from the default 0.50 to 0.6 in steps of 0.01 and makes 10 passes, 0.50
  // to 0.59. The second starts at 0.55 and makes 5, so replaying it costs 8 actions + 15 passes =
  // 23 units of work.
  return {{PlaceVertex{10, 490}, PlaceVertex{490, 490}, PlaceVertex{250, 10}, SetTravelTo{0.6},
           SetTravelStep{0.01}, Run{}, SetTravelFrom{0.55}, Run{}}};
}

TEST(ReplayProgressTest, CountsEveryActionAndPassUpToTheWhole) {
  const Recipe recipe = SweepingRecipe();
  // 8 actions, 10 passes from 0.50 to 0.59 and 5 from 0.55 to 0.59.
  EXPECT_EQ(ReplayWork(recipe), 8 + 10 + 5);
  std::vector<std::int64_t> reports;
  // The callback gets the work done so far and the total, and returning true lets the replay go
  // on.
  const auto replayed = Replay(recipe, [&reports](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 23);
    reports.push_back(done);
    return true;
  });
  ASSERT_TRUE(replayed);
  EXPECT_EQ(replayed->Passes(), 15);
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), 23);
  // One report per unit of work, 23 in all, ending at the total.
  EXPECT_EQ(reports.size(), 23U);
}

TEST(ReplayProgressTest, CancellingReturnsNothingAtAnyPoint) {
  const Recipe recipe = SweepingRecipe();
  // The stopping points include the first and the last unit. The callback answers false when done
  // reaches stopAt, so last equals stopAt, and even a stop at the final unit returns no session.
  for (const std::int64_t stopAt : {1, 4, 9, 17, 23}) {
    std::int64_t last = 0;
    const auto replayed = Replay(recipe, [&last, stopAt](std::int64_t done, std::int64_t) {
      last = done;
      return done < stopAt;
    });
    EXPECT_FALSE(replayed) << stopAt;
    EXPECT_EQ(last, stopAt);
  }
}

// What the hooks of one replay saw, in order.
struct HookLog {
  std::vector<Action> before;
  std::vector<std::int32_t> passesDuringAction;  // afterPass calls per action
  std::vector<std::int32_t> passesAfterAction;   // what afterAction was told
  std::vector<std::int32_t> percents;
};

// Hooks that log into log; afterPass answers false at pass stopAtPass (counted
// over the whole replay, from 1), afterAction at action stopAtAction (from 1).
ReplayHooks LoggingHooks(HookLog& log, std::int32_t stopAtPass = 0, std::int32_t stopAtAction = 0) {
  ReplayHooks hooks;
  hooks.beforeAction = [&log](const Action& action) {
    log.before.push_back(action);
    log.passesDuringAction.push_back(0);
  };
  hooks.afterPass = [&log, stopAtPass](std::int32_t percent) {
    // Counts into the entry that beforeAction pushed for the current action, so passes are only
    // counted while an action is under way.
    ++log.passesDuringAction.back();
    log.percents.push_back(percent);
    return static_cast<std::int32_t>(log.percents.size()) != stopAtPass;
  };
  hooks.afterAction = [&log, stopAtAction](const Action&, std::int32_t passes) {
    log.passesAfterAction.push_back(passes);
    return static_cast<std::int32_t>(log.passesAfterAction.size()) != stopAtAction;
  };
  return hooks;
}

TEST(ReplayActionsTest, HooksSeeEveryActionAndEveryPassInOrder) {
  const Recipe recipe = SweepingRecipe();
  HookLog log;
  SessionModel model;
  EXPECT_TRUE(ReplayActions(model, recipe, LoggingHooks(log)));
  EXPECT_EQ(log.before, recipe.actions);
  // Only the sixth and eighth actions, the two Runs, make passes: 10 and 5.
  const std::vector<std::int32_t> passes{0, 0, 0, 0, 0, 10, 0, 5};
  EXPECT_EQ(log.passesDuringAction, passes);
  EXPECT_EQ(log.passesAfterAction, passes);
  // The percents rise within each Run but start again with the second one, so each Run's ten or
  // five values are checked on their own.
  EXPECT_TRUE(std::is_sorted(log.percents.begin(), log.percents.begin() + 10));
  EXPECT_TRUE(std::is_sorted(log.percents.begin() + 10, log.percents.end()));
  for (const std::int32_t percent : log.percents) {
    EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
  }
  const std::optional<SessionModel> replayed = Replay(recipe);
  ASSERT_TRUE(replayed);
  EXPECT_TRUE(SameSession(*replayed, model));
  EXPECT_EQ(model.History().actions, recipe.actions);
}

TEST(ReplayActionsTest, AFalseFromAHookStopsTheReplayThere) {
  const Recipe recipe = SweepingRecipe();
  {
    // The fourth pass of the first Run: the Run ends early, nothing follows.
    HookLog log;
    SessionModel model;
    // The first Run is action 6, and it stops at its fourth pass. beforeAction has seen 6 actions,
    // but afterAction was reached only for the 5 before the Run.
    EXPECT_FALSE(ReplayActions(model, recipe, LoggingHooks(log, 4)));
    EXPECT_EQ(log.before.size(), 6U);
    EXPECT_EQ(log.passesDuringAction.back(), 4);
    EXPECT_EQ(log.passesAfterAction.size(), 5U);
  }
  {
    // After the third action: the fourth is never begun.
    HookLog log;
    SessionModel model;
    // Stopping after the third action leaves just the three vertices and no passes.
    EXPECT_FALSE(ReplayActions(model, recipe, LoggingHooks(log, 0, 3)));
    EXPECT_EQ(log.before.size(), 3U);
    EXPECT_EQ(model.State().VertexCount, 3);
    EXPECT_EQ(model.Passes(), 0);
  }
}

TEST(ReplayActionsTest, WithoutHooksGivesTheReplayedSession) {
  const Recipe recipe = SweepingRecipe();
  SessionModel model;
  // ReplayActions with no hooks must give the same session as Replay with a callback that never
  // cancels.
  EXPECT_TRUE(ReplayActions(model, recipe));
  const std::optional<SessionModel> replayed =
      Replay(recipe, [](std::int64_t, std::int64_t) { return true; });
  ASSERT_TRUE(replayed);
  EXPECT_TRUE(SameSession(*replayed, model));
  EXPECT_EQ(model.Passes(), 15);
}

TEST(OpenRecipeFileTest, CancelledOpenKeepsTheWorkFromBefore) {
  const auto before = [](SessionModel& model) {
    model.PlaceVertex(200, 200);
    model.Run();
    model.PlaceVertex(20, 20);
  };
  SessionModel target;
  before(target);
  SessionModel reference;
  before(reference);
  // The callback cancels at the 12th unit, partway through the replay; the target must still hold
  // its earlier work and history, as the reference shows.
  const OpenOutcome outcome =
      OpenRecipeFile(target, SerializeRecipe(SweepingRecipe()),
                     [](std::int64_t done, std::int64_t) { return done < 12; });
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.replaced);
  EXPECT_TRUE(SameSession(reference, target));
  EXPECT_EQ(target.History(), reference.History());
}

}  // namespace
}  // namespace chaosplane::session::testing
