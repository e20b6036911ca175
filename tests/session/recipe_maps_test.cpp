// SPDX-License-Identifier: MIT
// The maps and window actions: read back as written, refused when malformed
// or out of order, and performed by the session as the walk needs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <variant>

#include "case_name.h"
#include "core/color_walk.h"
#include "core/count_grid.h"
#include "core/map_window_fit.h"
#include "session/ifs_presets.h"
#include "session/map_placement.h"
#include "session/recipe.h"
#include "session/replay.h"
#include "session/session_model.h"

namespace chaosplane::session {
namespace {

using chaosplane::testing::CaseName;

std::string WithActions(const std::string& actions) {
  return R"({"format": "chaosplane-recipe", "version": 1, "actions": [)" + actions + "]}";
}

constexpr const char* kDragon =
    R"({"action": "maps", "maps": [[0.5, -0.5, 0.5, 0.5, 0, 0], [-0.5, -0.5, 0.5, -0.5, 1, 0]],)"
    R"( "weights": [1, 1]})";

TEST(RecipeMapsTest, ReadsBackWhatItWrites) {
  Recipe recipe;
  recipe.actions = {MapsOf(FindIfsPreset("fern").value().maps),
                    SetMapWindow{{-5.25, -0.125, 10.999999999999998}},
                    SetChoiceRule{{0}, false},
                    session::Run{},
                    PlaceVertex{10, 20},
                    PlaceVertex{30, 40},
                    session::Run{}};
  const std::string text = SerializeRecipe(recipe);
  EXPECT_NE(text.find(R"({"action":"maps","maps":[[0.0,0.0,0.0,0.16,0.0,0.0],[0.85,0.04,-0.04,)"
                      R"(0.85,0.0,1.6],)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("weights":[10000,850000,70000,70000]})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"({"action":"window","side":10.999999999999998,"x0":-5.25,"y0":-0.125})"),
            std::string::npos)
      << text;
  const ParsedRecipe parsed = ParseRecipe(text);
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  EXPECT_EQ(*parsed.recipe, recipe);
}

struct RefusedCase {
  const char* name;
  std::string actions;
  std::string error;
};

class RecipeMapsRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RecipeMapsRefusalTest, RefusesTheRecipe) {
  const ParsedRecipe parsed = ParseRecipe(WithActions(GetParam().actions));
  EXPECT_FALSE(parsed.recipe);
  EXPECT_EQ(parsed.error, GetParam().error);
}

const std::string kMapsList =
    "\"maps\" must be a list of 1 to 100 maps, each a list of 6 finite numbers a, b, c, d, e, f";
const std::string kWeightsList =
    "\"weights\" must be a list of one whole number from 0 to 1000000 a map, at least one of them "
    "above 0";

INSTANTIATE_TEST_SUITE_P(
    Maps, RecipeMapsRefusalTest,
    ::testing::Values(
        RefusedCase{"no_maps", R"({"action": "maps", "maps": [], "weights": []})",
                    "recipe action 1 (maps) " + kMapsList},
        RefusedCase{"five_numbers",
                    R"({"action": "maps", "maps": [[1, 0, 0, 1, 0]], "weights": [1]})",
                    "recipe action 1 (maps) " + kMapsList},
        RefusedCase{"a_string",
                    R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, "0"]], "weights": [1]})",
                    "recipe action 1 (maps) " + kMapsList},
        RefusedCase{"weights_count",
                    R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, 0]], "weights": [1, 2]})",
                    "recipe action 1 (maps) " + kWeightsList},
        RefusedCase{"weights_zero",
                    R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, 0]], "weights": [0]})",
                    "recipe action 1 (maps) " + kWeightsList},
        RefusedCase{"weight_too_large",
                    R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, 0]], "weights": [1000001]})",
                    "recipe action 1 (maps) " + kWeightsList},
        RefusedCase{"weight_fraction",
                    R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, 0]], "weights": [0.5]})",
                    "recipe action 1 (maps) " + kWeightsList},
        RefusedCase{"maps_without_weights", R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, 0]]})",
                    "recipe action 1 (maps) lacks its \"weights\""},
        RefusedCase{"maps_unknown_key",
                    R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, 0]], "weights": [1], "p": 1})",
                    "recipe action 1 (maps) has an unknown key \"p\""},
        RefusedCase{
            "window_side", R"({"action": "window", "x0": 0, "y0": 0, "side": 0})",
            "recipe action 1 (window) must have finite numbers \"x0\", \"y0\" and \"side\", the "
            "side above 0"},
        RefusedCase{"window_lacks_side", R"({"action": "window", "x0": 0, "y0": 0})",
                    "recipe action 1 (window) lacks its \"side\""},
        // The rule leaves a step no map of weight above 0, checked at the Run.
        RefusedCase{
            "rule_and_weight_zero",
            R"({"action": "maps", "maps": [[1, 0, 0, 1, 0, 0], [1, 0, 0, 1, 0, 0]], "weights": [1, 0]},)"
            R"({"action": "rule", "forbid": [0], "after-repeat": false}, {"action": "run"})",
            "recipe action 3 (run): the weights and the choice rule leave some step of the 2 maps "
            "no map of weight above 0 to choose"},
        RefusedCase{
            "rule_forbids_every_map",
            std::string(kDragon) +
                R"(, {"action": "rule", "forbid": [0, 1], "after-repeat": true}, {"action": "run"})",
            "recipe action 3 (run): the weights and the choice rule leave some step of the 2 maps "
            "no map of weight above 0 to choose"},
        // Maps take the place of the vertices, which cannot be undone past them.
        RefusedCase{"undo_past_the_maps",
                    R"({"action": "vertex", "x": 1, "y": 2}, )" + std::string(kDragon) +
                        R"(, {"action": "undo"})",
                    "recipe action 3 (undo) has no vertex placed since the last run or reset"}),
    CaseName());

// Colour by vertex under maps colours by map: such a recipe is taken, and its
// Run carries each map's palette position into the sums, counting as the
// plain maps walk counts.
TEST(SessionMapsTest, ColoursByMapInThePaletteLook) {
  const std::string look = R"({"action":"look","background":"000000","brightness":1.0,)"
                           R"("color-by":"vertex","color-speed":0.5,"depth":8,"gamma":1.0,)"
                           R"("gamma-threshold":0.01,"palette":"viridis","supersample":1,)"
                           R"("tone":"eq-hist","vertex-colors":[],"vibrancy":1.0})";
  const ParsedRecipe parsed = ParseRecipe(WithActions(
      std::string(kDragon) + R"(, {"action": "window", "x0": -0.5, "y0": -0.5, "side": 2}, )" +
      look + R"(, {"action": "run"})"));
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  SessionModel colored;
  SessionModel plain;
  CountGrid coloredGrid(PlaneSize);
  CountGrid plainGrid(PlaneSize);
  ColorSums sums(PlaneSize);
  colored.CountInto(&coloredGrid);
  colored.ColorInto(&sums);
  plain.CountInto(&plainGrid);
  for (const Action& action : parsed.recipe->actions) {
    colored.Apply(action);
    if (!std::holds_alternative<SetLook>(action)) {
      plain.Apply(action);
    }
  }
  // The two maps take positions 0 and 1/2, as two vertices would.
  EXPECT_EQ(colored.WalkOfLook().Positions[0], 0.0);
  EXPECT_EQ(colored.WalkOfLook().Positions[1], 0.5);
  EXPECT_TRUE(std::equal(plainGrid.Cells(), plainGrid.Cells() + plainGrid.CellCount(),
                         coloredGrid.Cells()));
  std::set<std::uint64_t> reds;  // the cells' mean red, times 255 and the count's inverse
  for (std::size_t cell = 0; cell < coloredGrid.CellCount(); ++cell) {
    const std::uint64_t red = sums.Sums()[cell * ColorSums::Channels];
    const std::int32_t count = coloredGrid.Cells()[cell];
    ASSERT_EQ(count > 0, red > 0) << cell;  // viridis has no entry without red
    if (count > 0) {
      reds.insert(red / static_cast<std::uint64_t>(count));
    }
  }
  EXPECT_GT(reds.size(), 10U) << "the maps' colours mix";
}

TEST(SessionMapsTest, TheFirstRunFitsTheWindowAndRecordsIt) {
  SessionModel session;
  session.SetThreads(1);
  const PlaceMaps dragon = MapsOf(FindIfsPreset("dragon").value().maps);
  session.PlaceMaps(dragon.Maps(), dragon.Weights());
  session.SetTravelFrom(0.9);
  session.SetTravelTo(0.9);
  // The fit, made beforehand on a copy, is the window the Run records.
  const MapWindow fitted = FitMapWindow(session.State(), session.Generator(), 0.9);
  session.Run();
  const auto& actions = session.History().actions;
  ASSERT_EQ(actions.size(), 5U);
  EXPECT_EQ(actions[3], Action{SetMapWindow{fitted}});
  EXPECT_EQ(actions[4], Action{session::Run{}});
  EXPECT_EQ(session.State().Affine.Window, fitted);
  // Later Runs keep it; a typed window is not fitted over.
  session.Run();
  EXPECT_EQ(session.History().actions.size(), 6U);
  session.PlaceMaps(dragon.Maps(), dragon.Weights());
  session.SetMapWindow({-1, -1, 3});
  session.Run();
  EXPECT_EQ(session.State().Affine.Window, (MapWindow{-1, -1, 3}));
  EXPECT_EQ(session.History().actions.back(), Action{session::Run{}});
  EXPECT_EQ(session.History().actions[session.History().actions.size() - 2],
            (Action{SetMapWindow{{-1, -1, 3}}}));
  // Replayed, the history gives the same counts without fitting again.
  const std::optional<SessionModel> replayed = Replay(session.History());
  ASSERT_TRUE(replayed);
  EXPECT_EQ(replayed->State().Hits, session.State().Hits);
  EXPECT_EQ(replayed->History(), session.History());
}

// A fork and a snapshot go on in the window given, as the session would,
// and do not fit one again at their next Run.
TEST(SessionMapsTest, ForkAndSnapshotKeepTheWindowGiven) {
  SessionModel session;
  session.SetThreads(1);
  const PlaceMaps dragon = MapsOf(FindIfsPreset("dragon").value().maps);
  session.PlaceMaps(dragon.Maps(), dragon.Weights());
  session.SetMapWindow({-1, -1, 3});
  SessionModel fork = session.Fork();
  SessionModel snapshot = session.Snapshot();
  session.Run();
  for (SessionModel* copy : {&fork, &snapshot}) {
    copy->Run();
    EXPECT_EQ(copy->State().Affine.Window, (MapWindow{-1, -1, 3}));
    EXPECT_EQ(copy->History(), session.History());
    EXPECT_EQ(copy->State().Hits, session.State().Hits);
  }
}

TEST(SessionMapsTest, AVertexTakesThePlaceOfTheMaps) {
  SessionModel session;
  const PlaceMaps dragon = MapsOf(FindIfsPreset("dragon").value().maps);
  session.PlaceMaps(dragon.Maps(), dragon.Weights());
  EXPECT_TRUE(HasMaps(session.State()));
  EXPECT_TRUE(session.PlaceVertex(100, 200));
  EXPECT_FALSE(HasMaps(session.State()));
  EXPECT_EQ(session.State().VertexCount, 1);
  // Maps take the place of the vertices in turn.
  session.PlaceMaps(dragon.Maps(), dragon.Weights());
  EXPECT_EQ(session.State().VertexCount, 0);
  EXPECT_FALSE(session.CanUndo());
}

// A snapshot (for Undo) and a fork (for Live and the exports) go on as the
// session would: a window typed or fitted is not fitted again.
TEST(SessionMapsTest, SnapshotsAndForksKeepTheWindowSet) {
  const PlaceMaps fern = MapsOf(FindIfsPreset("fern").value().maps);
  for (const bool typed : {true, false}) {
    SessionModel session;
    session.SetThreads(1);
    session.PlaceMaps(fern.Maps(), fern.Weights());
    EXPECT_FALSE(session.MapWindowSet());
    if (typed) {
      session.SetMapWindow({-3, -0.5, 11});
    } else {
      session.Run();  // fits the window at 0.50
    }
    ASSERT_TRUE(session.MapWindowSet()) << typed;
    SessionModel snapshot = session.Snapshot();
    SessionModel fork = session.Fork();
    // At 1.00 a new fit would give another window than the one in force.
    for (SessionModel* model : {&session, &snapshot, &fork}) {
      const std::size_t before = model->History().actions.size();
      model->SetTravelFrom(1.0);
      model->SetTravelTo(1.0);
      model->Run();
      EXPECT_EQ(model->History().actions.size(), before + 3) << typed;  // no window recorded
    }
    EXPECT_EQ(snapshot.State().Affine.Window, session.State().Affine.Window) << typed;
    EXPECT_EQ(fork.State().Affine.Window, session.State().Affine.Window) << typed;
    EXPECT_EQ(snapshot.State().Hits, session.State().Hits) << typed;
    EXPECT_EQ(fork.State().Hits, session.State().Hits) << typed;
  }
  // A vertex takes the maps and their window away.
  SessionModel session;
  session.PlaceMaps(fern.Maps(), fern.Weights());
  session.SetMapWindow({-3, -0.5, 11});
  session.PlaceVertex(10, 10);
  EXPECT_FALSE(session.MapWindowSet());
}

TEST(SessionMapsTest, RefusesMapsItCannotWalk) {
  SessionModel session;
  EXPECT_THROW(session.PlaceMaps({}, {}), std::invalid_argument);
  EXPECT_THROW(session.PlaceMaps({{1, 0, 0, 1, 0, 0}}, {0}), std::invalid_argument);
  EXPECT_THROW(session.PlaceMaps({{1, 0, 0, 1, 0, 0}}, {1, 1}), std::invalid_argument);
  EXPECT_THROW(session.PlaceMaps({{1, 0, 0, 1, 0, NAN}}, {1}), std::invalid_argument);
  EXPECT_THROW(session.SetMapWindow({0, 0, -1}), std::invalid_argument);
  EXPECT_EQ(session.History().actions.size(), 0U);
  session.PlaceMaps({{1, 0, 0, 1, 0, 0}, {0.5, 0, 0, 0.5, 0, 0}}, {1, 0});
  session.SetChoiceRule({0}, false);
  EXPECT_TRUE(session.RunRefused());
  EXPECT_THROW(session.Run(), std::invalid_argument);
}

}  // namespace
}  // namespace chaosplane::session
