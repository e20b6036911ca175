// SPDX-License-Identifier: MIT
// The palette look in the session and its recipe action "look": every value
// kept as given, a file palette's entries inline, a malformed action refused
// with one line, and the scheme look back with a scheme choice.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "case_name.h"
#include "session/recipe.h"
#include "session/session_model.h"

namespace chaosplane::session::testing {
namespace {

// Sets each field of the look, used both for the round trip and for the exact written form below.
LookValues EveryValueSet() {
  LookValues look;
  look.palette = "twilight";
  look.colorBy = LookColorBy::Vertex;
  look.vertexPositions = {0.125, 1.0, 0.0};
  look.speed = 0.3;
  look.tone = LookTone::Log;
  look.brightness = 2.5;
  look.gamma = 0.45;
  look.threshold = 0;
  look.vibrancy = 0.7;
  look.background = {0x12, 0xab, 0xff};
  look.supersample = 3;
  look.depth = 16;
  return look;
}

// Entry i is (i, 255 - i, 7), so every entry differs and the first two are written 00ff07 and
// 01fe07.
LookValues FilePalette() {
  LookValues look;
  look.palette = "my colours.gpl";
  Palette entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
  }
  look.fileEntries = entries;
  return look;
}

// The default look, every value set, and a file palette must each come back from text equal to the
// recipe they were written from.
TEST(LookRecipeTest, EveryValueRoundTripsAsGiven) {
  for (const LookValues& look : {LookValues{}, EveryValueSet(), FilePalette()}) {
    const Recipe recipe{{PlaceVertex{10, 20}, SetLook{look}, session::Run{}}};
    const ParsedRecipe parsed = ParseRecipe(SerializeRecipe(recipe));
    ASSERT_TRUE(parsed.recipe) << parsed.error;
    EXPECT_EQ(*parsed.recipe, recipe);
  }
}

// Keys are written in alphabetical order with lowercase hex. The threshold 0 is written 0.0, and
// the entries follow inline for a file palette.
TEST(LookRecipeTest, ActionIsWrittenWithEveryKey) {
  const std::string text = SerializeRecipe({{SetLook{EveryValueSet()}}});
  EXPECT_NE(text.find(R"({"action":"look","background":"12abff","brightness":2.5,)"
                      R"("color-by":"vertex","color-speed":0.3,"depth":16,"gamma":0.45,)"
                      R"("gamma-threshold":0.0,"palette":"twilight","supersample":3,)"
                      R"("tone":"log","vertex-colors":[0.125,1.0,0.0],"vibrancy":0.7})"),
            std::string::npos)
      << text;
  const std::string file = SerializeRecipe({{SetLook{FilePalette()}}});
  EXPECT_NE(file.find(R"("entries":["00ff07","01fe07",)"), std::string::npos) << file;
}

struct BadLook {
  std::string name;
  // Naming a key that the default action lacks adds it, as "hue" and "entries" do.
  std::string key;    // the key whose value is replaced, or added
  std::string value;  // its JSON; empty: the key is left out
  std::string error;
};

// Printed by name alone, so parameter values never appear in test names.
void PrintTo(const BadLook& bad, std::ostream* out) { *out << bad.name; }

// The default look's action with one key's value replaced, or a key added.
std::string LookActionWith(const std::string& key, const std::string& value) {
  // The default look written out in full. Each bad case changes exactly one key, so the error can
  // only come from that key.
  nlohmann::json action = nlohmann::json::parse(
      R"({"action":"look","background":"000000","brightness":1,"color-by":"density",)"
      R"("color-speed":0.5,"depth":8,"gamma":1,"gamma-threshold":0.01,"palette":"viridis",)"
      R"("supersample":1,"tone":"eq-hist","vertex-colors":[],"vibrancy":1})");
  if (value.empty()) {
    action.erase(key);
  } else {
    action[key] = nlohmann::json::parse(value);
  }
  // Wrapped as the only action of a version 1 recipe, so every error begins "recipe action 1
  // (look)".
  return R"({"format": "chaosplane-recipe", "version": 1, "actions": [)" + action.dump() + "]}";
}

const std::string kAt = "recipe action 1 (look) ";

// Each row pairs one wrong value with the whole one-line message, its offending value echoed as
// JSON.
const std::vector<BadLook> kBadLooks{
    {"UnknownKey", "hue", R"(1)", kAt + "has an unknown key \"hue\""},
    {"MissingTone", "tone", "", kAt + "lacks its \"tone\""},
    {"UnknownPalette", "palette", R"("rainbow")",
     kAt + "\"palette\" must be a built-in palette's name, or come "
           "with its \"entries\", got \"rainbow\""},
    {"PaletteNotText", "palette", R"(3)", kAt + "\"palette\" must be a text, got 3"},
    {"ShortEntries", "entries", R"(["000000"])",
     kAt + "\"entries\" must be a list of 256 colours RRGGBB, got "
           "[\"000000\"]"},
    {"ColorByUnknown", "color-by", R"("hue")",
     kAt + "\"color-by\" must be density or vertex, got \"hue\""},
    {"ToneUnknown", "tone", R"("sqrt")",
     kAt + "\"tone\" must be linear, log or eq-hist, got \"sqrt\""},
    {"SpeedAbove", "color-speed", R"(1.5)",
     kAt + "\"color-speed\" must be a number 0 to 1, got 1.5"},
    {"BrightnessZero", "brightness", R"(0)",
     kAt + "\"brightness\" must be a number above 0 and at most 100, got 0"},
    {"GammaBelow", "gamma", R"(0.05)", kAt + "\"gamma\" must be a number 0.1 to 10, got 0.05"},
    {"ThresholdText", "gamma-threshold", R"("0.1")",
     kAt + "\"gamma-threshold\" must be a number 0 to 1, got \"0.1\""},
    {"VibrancyAbove", "vibrancy", R"(2)", kAt + "\"vibrancy\" must be a number 0 to 1, got 2"},
    {"BackgroundShort", "background", R"("fff")",
     kAt + "\"background\" must be six hex digits RRGGBB, got \"fff\""},
    {"SupersampleFraction", "supersample", R"(1.5)",
     kAt + "\"supersample\" must be a whole number 1 to 4, got 1.5"},
    {"SupersampleFive", "supersample", R"(5)",
     kAt + "\"supersample\" must be a whole number 1 to 4, got 5"},
    {"DepthTwelve", "depth", R"(12)", kAt + "\"depth\" must be 8 or 16, got 12"},
    {"PositionAbove", "vertex-colors", R"([0.5, 1.5])",
     kAt + "\"vertex-colors\" must be a list of at most 100 numbers from 0 to 1, got [0.5,1.5]"},
};

class LookRecipeRefusalTest : public ::testing::TestWithParam<BadLook> {};

// A refused action yields no recipe at all, and an error equal to the expected line.
TEST_P(LookRecipeRefusalTest, IsRefusedWithOneLine) {
  const BadLook& bad = GetParam();
  const ParsedRecipe parsed = ParseRecipe(LookActionWith(bad.key, bad.value));
  EXPECT_FALSE(parsed.recipe);
  EXPECT_EQ(parsed.error, bad.error);
}

INSTANTIATE_TEST_SUITE_P(Actions, LookRecipeRefusalTest, ::testing::ValuesIn(kBadLooks),
                         chaosplane::testing::CaseName{});

// Both models get the same vertices and one thread. Only one gets a look. Choosing a scheme must
// drop the look and show exactly the plain model's pixels, which differ from the look's picture.
TEST(LookSessionTest, SchemeChoiceReturnsToTheSchemeLook) {
  SessionModel plain;
  SessionModel looked;
  for (SessionModel* model : {&plain, &looked}) {
    model->SetThreads(1);
    model->PlaceVertex(10, 490);
    model->PlaceVertex(490, 490);
    model->PlaceVertex(250, 10);
  }
  looked.SetLook(EveryValueSet());
  for (SessionModel* model : {&plain, &looked}) {
    model->Run();
  }
  ASSERT_TRUE(looked.Look());
  const std::vector<TColor> inLook(looked.Picture().Pixels().begin(),
                                   looked.Picture().Pixels().end());
  looked.ChooseScheme("Blue to Red");
  plain.ChooseScheme("Blue to Red");
  EXPECT_FALSE(looked.Look());
  const auto shown = looked.Picture().Pixels();
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), plain.Picture().Pixels().begin()));
  EXPECT_FALSE(std::equal(inLook.begin(), inLook.end(), shown.begin()));
}

// An out-of-range gamma and an unknown palette throw. The model keeps no look and records nothing
// in its history.
TEST(LookSessionTest, LookOutOfRangeIsRefusedAndChangesNothing) {
  SessionModel model;
  LookValues look;
  look.gamma = 20;
  EXPECT_THROW(model.SetLook(look), std::invalid_argument);
  look = LookValues{};
  look.palette = "rainbow";
  EXPECT_THROW(model.SetLook(look), std::invalid_argument);
  EXPECT_FALSE(model.Look());
  EXPECT_TRUE(model.History().actions.empty());
}

}  // namespace
}  // namespace chaosplane::session::testing
