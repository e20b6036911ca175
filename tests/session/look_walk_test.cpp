// SPDX-License-Identifier: MIT
// The colour walk of a session in the palette look under colour by vertex:
// the plane's own counts carry colour sums of the session's own, which a
// Reset empties and a snapshot and a fork copy; a stopped Run walks them
// too, so that its recipe replays to the same picture; and a work walked
// again in a look replays as the renderer counts it.
#include "session/look_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "case_name.h"
#include "render/scheme_names.h"
#include "session/look_picture.h"
#include "session/recipe.h"
#include "session/replay.h"
#include "session_support.h"

namespace chaosplane::session::testing {
namespace {

LookValues VertexLook(double speed = 0.5) {
  LookValues look;
  look.palette = "turbo";
  look.colorBy = LookColorBy::Vertex;
  look.vertexPositions = {0.9, 0.1};
  look.speed = speed;
  look.tone = LookTone::Log;
  return look;
}

struct Case {
  const char* name;
  double from;
  double to;
  double step;
  bool rule;  // a choice rule and weights (the choosing walk)
  std::int32_t threads;
  double speed;
};

const Case kCases[] = {
    {"ManyPassesSplit", 0.1, 0.9, 0.001, false, 4, 0.5},
    {"ManyPassesOneThread", 0.3, 0.7, 0.003, false, 1, 0.25},
    {"WithARule", 0.45, 0.62, 0.001, true, 3, 1.0},
    {"RuleOnOneThreadColourAtRest", 0.2, 0.6, 0.002, true, 1, 0.0},
};

void Prepare(SessionModel& model, const Case& setting) {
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
  model.SetLook(VertexLook(setting.speed));
}

::testing::AssertionResult SameSums(const ColorSums* expected, const ColorSums* actual) {
  if (expected == nullptr || actual == nullptr) {
    return ::testing::AssertionFailure() << "no colour sums";
  }
  const std::size_t values = expected->CellCount() * ColorSums::Channels;
  if (actual->Side() != expected->Side() ||
      !std::equal(expected->Sums(), expected->Sums() + values, actual->Sums())) {
    return ::testing::AssertionFailure() << "the colour sums differ";
  }
  return ::testing::AssertionSuccess();
}

bool AnySum(const ColorSums& sums) {
  return std::any_of(sums.Sums(), sums.Sums() + sums.CellCount() * ColorSums::Channels,
                     [](std::uint64_t sum) { return sum != 0; });
}

class LookWalkTest : public ::testing::TestWithParam<Case> {};

// The session's own sums beside the plane's counts are those the renderer's
// grid and sums of the plot's side hold, and paint the same picture.
TEST_P(LookWalkTest, OwnSumsAreTheRenderersSums) {
  SessionModel own;
  SessionModel rendered;
  CountGrid grid(PlaneSize);
  ColorSums sums(PlaneSize);
  rendered.CountInto(&grid);
  rendered.ColorInto(&sums);
  for (SessionModel* model : {&own, &rendered}) {
    Prepare(*model, GetParam());
    model->Run();
    model->RunSeveral(2);
  }
  ASSERT_NE(own.OwnColorSums(), nullptr);
  EXPECT_TRUE(AnySum(sums));
  EXPECT_TRUE(SameSums(&sums, own.OwnColorSums()));
  EXPECT_TRUE(std::equal(grid.Cells(), grid.Cells() + grid.CellCount(), own.State().Hits.data()));
  EXPECT_EQ(own.State().MaxHits, grid.MaxHits);
  EXPECT_EQ(own.State().Iterations, rendered.State().Iterations);
  EXPECT_TRUE(own.Generator() == rendered.Generator());
  const LookPicture painted = PaintGridLook(*own.Look(), grid, &sums);
  const auto pixels = own.Picture().Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint16_t* rgb = painted.rgb.data() + i * 3;
    ASSERT_EQ(pixels[i], MakeColor(rgb[0], rgb[1], rgb[2])) << i;
  }
}

// A stopped Run walks the colour sweep: whole, it is the Run, sums included;
// stopped, its recipe replays to the same session, sums and picture.
TEST_P(LookWalkTest, StoppedRunCarriesTheColourSums) {
  SessionModel whole;
  SessionModel pieces;
  Prepare(whole, GetParam());
  Prepare(pieces, GetParam());
  whole.Run();
  pieces.RunStoppable({}, {}, {std::int64_t{3} * StepsPerPass, {}});
  EXPECT_TRUE(SameSession(whole, pieces));
  EXPECT_TRUE(SameSums(whole.OwnColorSums(), pieces.OwnColorSums()));

  SessionModel stopped;
  Prepare(stopped, GetParam());
  std::int32_t asked = 0;
  const std::int32_t walked =
      stopped.RunStoppable([&asked] { return ++asked == 2; }, {}, {StepsPerPass, {}});
  ASSERT_EQ(walked, 2);
  ASSERT_TRUE(std::holds_alternative<StoppedRun>(stopped.History().actions.back()));
  ASSERT_NE(stopped.OwnColorSums(), nullptr);
  EXPECT_TRUE(AnySum(*stopped.OwnColorSums()));
  const std::optional<SessionModel> replayed = Replay(stopped.History());
  ASSERT_TRUE(replayed.has_value());
  EXPECT_TRUE(SameSession(stopped, *replayed));
  EXPECT_TRUE(SameSums(stopped.OwnColorSums(), replayed->OwnColorSums()));

  // The renderer's replay, on a grid and sums of its own, counts the same.
  SessionModel rendered;
  CountGrid grid(PlaneSize);
  ColorSums sums(PlaneSize);
  rendered.CountInto(&grid);
  rendered.ColorInto(&sums);
  ASSERT_TRUE(ReplayActions(rendered, stopped.History()));
  EXPECT_TRUE(SameSums(&sums, stopped.OwnColorSums()));
}

INSTANTIATE_TEST_SUITE_P(Settings, LookWalkTest, ::testing::ValuesIn(kCases),
                         chaosplane::testing::CaseName{});

// A snapshot and a fork go on with the sums as they are; a Reset empties them.
TEST(LookWalkSessionTest, SnapshotForkAndResetKeepTheSumsWithTheCounts) {
  SessionModel model;
  Prepare(model, kCases[1]);
  model.Run();
  const SessionModel snapshot = model.Snapshot();
  const SessionModel fork = model.Fork();
  EXPECT_TRUE(SameSums(model.OwnColorSums(), snapshot.OwnColorSums()));
  EXPECT_TRUE(SameSums(model.OwnColorSums(), fork.OwnColorSums()));
  EXPECT_TRUE(snapshot.Look() == model.Look());
  EXPECT_TRUE(fork.Look() == model.Look());
  EXPECT_TRUE(SamePicture(model.Picture(), snapshot.Picture()));
  model.Reset();
  ASSERT_NE(model.OwnColorSums(), nullptr);
  EXPECT_FALSE(AnySum(*model.OwnColorSums()));
  EXPECT_TRUE(AnySum(*snapshot.OwnColorSums()));
}

// Which changes of look walk again: under colour by vertex the palette, the
// speed and the vertex positions; density and the tone's values only paint.
TEST(LookWalkSessionTest, ChangesThatWalkAgain) {
  const LookValues vertex = VertexLook();
  LookValues density = vertex;
  density.colorBy = LookColorBy::Density;
  const auto changed = [](LookValues look, auto change) {
    change(look);
    return look;
  };
  struct Row {
    const char* what;
    std::optional<LookValues> from;
    LookValues to;
    bool walks;
  };
  const Row rows[] = {
      {"scheme to density", std::nullopt, density, false},
      {"scheme to vertex", std::nullopt, vertex, true},
      {"density to vertex", density, vertex, true},
      {"vertex to density", vertex, density, false},
      {"tone", vertex, changed(vertex, [](LookValues& l) { l.tone = LookTone::Linear; }), false},
      {"gamma", vertex, changed(vertex, [](LookValues& l) { l.gamma = 2.2; }), false},
      {"background", vertex,
       changed(vertex,
               [](LookValues& l) {
                 l.background = {1, 2, 3};
               }),
       false},
      {"speed", vertex, changed(vertex, [](LookValues& l) { l.speed = 0.75; }), true},
      {"positions", vertex, changed(vertex, [](LookValues& l) { l.vertexPositions = {}; }), true},
      {"palette", vertex, changed(vertex, [](LookValues& l) { l.palette = "gray"; }), true},
      {"palette under density", density,
       changed(density, [](LookValues& l) { l.palette = "gray"; }), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LookChangesWalk(row.from, row.to), row.walks) << row.what;
  }
}

// The work walked again in a vertex look: every Run carries the colour walk,
// the scheme last chosen stays, and the replay is the renderer's.
TEST(LookWalkSessionTest, WorkInALookReplaysWithEveryRunColoured) {
  SessionModel work;
  work.SetThreads(2);
  work.PlaceVertex(10, 490);
  work.PlaceVertex(490, 490);
  work.PlaceVertex(250, 10);
  work.ChooseScheme("Blue to Red");
  work.Run();
  LookValues density = VertexLook();
  density.colorBy = LookColorBy::Density;
  work.SetLook(density);
  work.Run();
  const Recipe walked = RecipeInLook(work.History(), VertexLook(0.2));
  const auto looks = std::count_if(walked.actions.begin(), walked.actions.end(), [](const auto& a) {
    return std::holds_alternative<SetLook>(a);
  });
  EXPECT_EQ(looks, 1);
  ASSERT_TRUE(std::holds_alternative<SetLook>(walked.actions[1]));
  EXPECT_TRUE(walked.actions[0] ==
              Action{ChooseScheme{static_cast<std::uint8_t>(*FindScheme("Blue to Red"))}});
  const std::optional<SessionModel> replayed = Replay(walked);
  ASSERT_TRUE(replayed.has_value());
  EXPECT_EQ(replayed->State().ColorScheme, "Blue to Red");
  EXPECT_EQ(replayed->State().Iterations, work.State().Iterations);
  EXPECT_TRUE(replayed->State().Hits == work.State().Hits);
  ASSERT_NE(replayed->OwnColorSums(), nullptr);

  // Two Runs coloured: the sums are those of a session coloured from its start.
  SessionModel fromStart;
  fromStart.SetThreads(1);
  fromStart.SetLook(VertexLook(0.2));
  fromStart.PlaceVertex(10, 490);
  fromStart.PlaceVertex(490, 490);
  fromStart.PlaceVertex(250, 10);
  fromStart.Run();
  fromStart.Run();
  EXPECT_TRUE(SameSums(fromStart.OwnColorSums(), replayed->OwnColorSums()));
  EXPECT_TRUE(SamePicture(fromStart.Picture(), replayed->Picture()));
}

}  // namespace
}  // namespace chaosplane::session::testing
