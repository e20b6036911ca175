// SPDX-License-Identifier: MIT
// Recipes from outside: every malformed one is refused with a one-line
// reason naming what is wrong, and the session it was opened on stays as it was.
#include <gtest/gtest.h>

#include "case_name.h"
#include "files/png_writer.h"
#include "session/recipe_file.h"
#include "session/replay.h"
#include "session_support.h"

namespace chaosplane::session::testing {
namespace {

// Wraps a comma-separated run of action objects in a version-1 recipe and adds the closing "]}"
// itself, so callers pass only what goes between the brackets; WithActions("") gives a recipe with
// an empty actions list.
std::string WithActions(const std::string& actions) {
  return R"({"format": "chaosplane-recipe", "version": 1, "actions": [)" + actions + "]}";
}

// Joins count copies of action with a comma before every copy but the first, then wraps them with
// WithActions; count 0 gives an empty actions list, and the reserve covers each copy plus one
// separator.
std::string Repeated(const std::string& action, std::size_t count) {
  std::string actions;
  actions.reserve((action.size() + 1) * count);
  for (std::size_t i = 0; i < count; ++i) {
    actions += i == 0 ? "" : ",";
    actions += action;
  }
  return WithActions(actions);
}

// Encodes a picture made from ImageSurface(WindowGray) with the given text chunks and keeps only
// the encoded bytes, so these cases feed real PNG data to the file readers.
std::string PngWith(const std::vector<files::PngText>& texts) {
  return files::EncodePng(ImageSurface(WindowGray), texts).bytes;
}

// One refused input: name labels the test instance, text is the exact input fed to the readers,
// and error is the whole one-line message the readers must give for it, compared byte for byte.
struct MalformedCase {
  std::string name;
  std::string text;
  std::string error;
};

// gtest calls this to print a parameter when a test fails; printing only the name keeps the output
// short, since some texts run to hundreds of kilobytes.
void PrintTo(const MalformedCase& malformed, std::ostream* out) { *out << malformed.name; }

// Every case here reaches ParseRecipeFile and OpenRecipeFile in the parameterized test below, and
// every non-PNG case also reaches ParseRecipe in pieces. Messages for JSON syntax errors are "the
// recipe is not JSON: " followed by the parser's own wording, line and column, so the expected
// texts must follow that wording exactly.
const std::vector<MalformedCase> kMalformed{
    {"Empty", "",
     "the recipe is not JSON: parse error at line 1, column 1: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {"UnclosedObject", R"({"format": "chaosplane-recipe", "version": 1, "actions": [)",
     "the recipe is not JSON: parse error at line 1, column 59: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {"TrailingText", WithActions("") + " x",
     "the recipe is not JSON: parse error at line 1, column 62: syntax error while parsing value - "
     "invalid literal; last read: '\"actions\": []} x'; expected end of input"},
    {"NumberOverflow", WithActions(R"({"action": "from", "value": 1e400})"),
     "the recipe cannot be read: number overflow parsing '1e400'"},
    {"NotAnObject", "[1, 2]", "not a chaosplane recipe: the document is not a JSON object"},
    {"WrongFormat", R"({"format": "chaosplane-picture", "version": 1, "actions": []})",
     "not a chaosplane recipe: \"format\" must be \"chaosplane-recipe\", got "
     "\"chaosplane-picture\""},
    {"NoFormat", R"({"version": 1, "actions": []})",
     "not a chaosplane recipe: \"format\" must be \"chaosplane-recipe\", got nothing"},
    {"UnknownVersion", R"({"format": "chaosplane-recipe", "version": 2, "actions": []})",
     "recipe version 2 is not supported; this program reads version 1"},
    {"VersionAsText", R"({"format": "chaosplane-recipe", "version": "1", "actions": []})",
     "recipe version \"1\" is not supported; this program reads version 1"},
    {"UnknownVersionWithNewActions",
     R"({"format": "chaosplane-recipe", "version": 3, "actions": [{"action": "zoom"}]})",
     "recipe version 3 is not supported; this program reads version 1"},
    {"NoActions", R"({"format": "chaosplane-recipe", "version": 1})",
     "the recipe has no \"actions\" list"},
    {"ActionsNotAList", R"({"format": "chaosplane-recipe", "version": 1, "actions": {}})",
     "the recipe has no \"actions\" list"},
    {"UnknownTopLevelKey",
     R"({"format": "chaosplane-recipe", "version": 1, "actions": [], "extra": 0})",
     "the recipe has an unknown key \"extra\""},
    {"UnknownAction", WithActions(R"({"action": "run"}, {"action": "jump"})"),
     "recipe action 2: unknown action \"jump\""},
    {"ActionNotAnObject", WithActions(R"({"action": "run"}, "run")"),
     "recipe action 2 is \"run\", not an object such as {\"action\": \"run\"}"},
    {"ActionWithoutName", WithActions(R"({"x": 1, "y": 2})"),
     "recipe action 1 has no \"action\" name"},
    {"ActionNameNotText", WithActions(R"({"action": 5})"),
     "recipe action 1 has no \"action\" name"},
    {"UnknownKeyInAction", WithActions(R"({"action": "run", "times": 2})"),
     "recipe action 1 (run) has an unknown key \"times\""},
    {"VertexWithoutY", WithActions(R"({"action": "vertex", "x": 1})"),
     "recipe action 1 (vertex) lacks its \"y\""},
    {"VertexAsText", WithActions(R"({"action": "vertex", "x": "10", "y": 20})"),
     "recipe action 1 (vertex) \"x\" must be a whole number from -2147483648 to 2147483647, got "
     "\"10\""},
    {"VertexFraction", WithActions(R"({"action": "vertex", "x": 10, "y": 20.5})"),
     "recipe action 1 (vertex) \"y\" must be a whole number from -2147483648 to 2147483647, got "
     "20.5"},
    {"VertexBeyond32Bits", WithActions(R"({"action": "vertex", "x": 2147483648, "y": 0})"),
     "recipe action 1 (vertex) \"x\" must be a whole number from -2147483648 to 2147483647, got "
     "2147483648"},
    {"VertexBelow32Bits", WithActions(R"({"action": "vertex", "x": 0, "y": -2147483649})"),
     "recipe action 1 (vertex) \"y\" must be a whole number from -2147483648 to 2147483647, got "
     "-2147483649"},
    {"FromBelowRange", WithActions(R"({"action": "from", "value": 0.0099})"),
     "recipe action 1 (from) \"value\" must be a number from 0.01 to 2.00, got 0.0099"},
    {"ToAboveRange", WithActions(R"({"action": "to", "value": 2.0000001})"),
     "recipe action 1 (to) \"value\" must be a number from 0.01 to 2.00, got 2.0000001"},
    {"StepZero", WithActions(R"({"action": "step", "value": 0})"),
     "recipe action 1 (step) \"value\" must be a number from 0.001 to 0.500, got 0"},
    {"StepAsBoolean", WithActions(R"({"action": "step", "value": true})"),
     "recipe action 1 (step) \"value\" must be a number from 0.001 to 0.500, got true"},
    {"MultiplierAboveRange", WithActions(R"({"action": "color-multiplier", "value": 1001})"),
     "recipe action 1 (color-multiplier) \"value\" must be a whole number from 1 to 1000, got "
     "1001"},
    {"MultiplierZero", WithActions(R"({"action": "color-multiplier", "value": 0})"),
     "recipe action 1 (color-multiplier) \"value\" must be a whole number from 1 to 1000, got "
     "0"},
    {"MultiplierNull", WithActions(R"({"action": "color-multiplier", "value": null})"),
     "recipe action 1 (color-multiplier) \"value\" must be a whole number from 1 to 1000, got "
     "null"},
    {"SchemeCaption", WithActions(R"({"action": "scheme", "name": "Gray Nabor Shadows"})"),
     "recipe action 1 (scheme) \"name\" must be one of the eleven scheme names, got \"Gray Nabor "
     "Shadows\""},
    {"SchemeInOtherCase", WithActions(R"({"action": "scheme", "name": "blue to red"})"),
     "recipe action 1 (scheme) \"name\" must be one of the eleven scheme names, got \"blue to "
     "red\""},
    {"UndoWithNothingToUndo", WithActions(R"({"action": "vertex", "x": 1, "y": 1},
        {"action": "run"}, {"action": "undo"})"),
     "recipe action 3 (undo) has no vertex placed since the last run or reset"},
    {"VertexPastTheHundredth", Repeated(R"({"action": "vertex", "x": 1, "y": 1})", 101),
     "recipe action 101 (vertex) places a vertex past the 100th without a reset"},
    // A long piece of text quoted by the parser is cut short.
    {"LongBadToken", WithActions("\"" + std::string(1000, 'a') + "\\u00"),
     [] {
       const std::string lead = "the recipe is not JSON: ";
       const std::string message =
           lead +
           "parse error at line 1, column 1064: syntax error while "
           "parsing value - invalid string: '\\u' must be followed by 4 hex digits; last read: "
           "'\"";
       // Pads with 'a' until the part after the lead is exactly 200 characters, then appends
       // "...". The expected message is therefore the parser's text, cut once 200 characters
       // follow the lead, with the cut falling inside the thousand quoted letters.
       return message + std::string(lead.size() + 200 - message.size(), 'a') + "...";
     }()},
    // Nesting deeper than a recipe needs is refused while parsing; a value
    // within the limit is shown cut short, as JSON writes it.
    {"NestedToTheLimit", WithActions(std::string(8, '[') + std::string(8, ']')),
     "recipe action 1 is [[[[[[[[]]]]]]]], not an object such as {\"action\": \"run\"}"},
    {"NestedPastTheLimit", WithActions(std::string(9, '[') + std::string(9, ']')),
     "the recipe nests lists and objects more than 10 levels deep"},
    {"DeeplyNestedAction", WithActions(std::string(100000, '[') + std::string(100000, ']')),
     "the recipe nests lists and objects more than 10 levels deep"},
    {"DeeplyNestedFormat",
     R"({"format": )" + std::string(100000, '[') + std::string(100000, ']') +
         R"(, "version": 1, "actions": []})",
     "the recipe nests lists and objects more than 10 levels deep"},
    {"WideListShownCut",
     WithActions("[" +
                 [] {
                   // Builds "1,2,...,100000", a list far longer than the message may show; the
                   // expected error keeps only its first characters and ends in "...".
                   std::string numbers = "1";
                   for (int i = 2; i <= 100000; ++i) {
                     numbers.append(",").append(std::to_string(i));
                   }
                   return numbers;
                 }() +
                 "]"),
     "recipe action 1 is [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,..., not an object such as "
     "{\"action\": \"run\"}"},
    {"ObjectShownWithSortedKeys",
     R"({"format": {"b": [true, null, 1.5], "a": "x"}, "version": 1, "actions": []})",
     "not a chaosplane recipe: \"format\" must be \"chaosplane-recipe\", got "
     "{\"a\":\"x\",\"b\":[true,null,1.5]}"},
    {"LongTextShownCut",
     [] {
       // Each "\\t" in the C++ source becomes a backslash and a t in the recipe text, which JSON
       // reads as one tab; the expected message writes the tabs back as escapes and cuts them
       // short with "...".
       std::string tabs;
       for (int i = 0; i < 100000; ++i) {
         tabs += "\\t";
       }
       return R"({"format": ")" + tabs + R"(", "version": 1, "actions": []})";
     }(),
     R"(not a chaosplane recipe: "format" must be "chaosplane-recipe", got )"
     R"("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\...)"},
    {"FirstBadActionIsNamed", WithActions(R"({"action": "run"}, {"action": "to", "value": 9},
        {"action": "jump"})"),
     "recipe action 2 (to) \"value\" must be a number from 0.01 to 2.00, got 9"},
    {"BadUtf8",
     std::string(R"({"format": "chaosplane-recipe", "version": 1, "actions": [{"action": ")") +
         "\xC3\x28" + "\"}]}",
     "the recipe is not JSON: parse error at line 1, column 72: syntax error while parsing value - "
     "invalid string: ill-formed UTF-8 byte; last read: '\"\xC3\x28'"},
    {"ExactVertexNotANumber", WithActions(R"({"action": "exact-vertex", "x": "1", "y": 2})"),
     "recipe action 1 (exact-vertex) \"x\" must be a number from -2147483648 to 2147483647, got "
     "\"1\""},
    {"ExactVertexOutOfRange", WithActions(R"({"action": "exact-vertex", "x": 1, "y": 3e9})"),
     "recipe action 1 (exact-vertex) \"y\" must be a number from -2147483648 to 2147483647, got "
     "3000000000.0"},
    {"RuleOffsetOutOfRange",
     WithActions(R"({"action": "rule", "forbid": [0, 101], "after-repeat": false})"),
     "recipe action 1 (rule) \"forbid\" must be a list of at most 201 whole numbers from -100 to "
     "100, got [0,101]"},
    {"RuleFlagNotABoolean", WithActions(R"({"action": "rule", "forbid": [], "after-repeat": 1})"),
     "recipe action 1 (rule) \"after-repeat\" must be true or false, got 1"},
    {"WeightOfZero", WithActions(R"({"action": "weights", "weights": [1, 0]})"),
     "recipe action 1 (weights) \"weights\" must be a list of at most 100 whole numbers from 1 to "
     "1000, got [1,0]"},
    {"RunWithEveryVertexForbidden",
     WithActions(R"({"action": "vertex", "x": 1, "y": 1}, {"action": "vertex", "x": 2, "y": 2},
        {"action": "rule", "forbid": [0, 1], "after-repeat": true}, {"action": "run"})"),
     "recipe action 4 (run): the choice rule forbids every one of the 2 vertices"},
    {"ViewOutsideThePlot",
     R"({"format": "chaosplane-recipe", "version": 1, "view": {"x": 400, "y": 0, "side": 200},
        "actions": []})",
     "the recipe's \"view\" must be {\"x\": X, \"y\": Y, \"side\": SIDE} with X,Y,SIDE with SIDE "
     "at "
     "least 0.000001 and the square inside the plot: X, Y >= 0 and X + SIDE, Y + SIDE <= 500, got "
     "{\"side\":200,\"x\":400,\"y\":0}"},
    {"QualityOfZero",
     R"({"format": "chaosplane-recipe", "version": 1, "quality": 0, "actions": []})",
     "the recipe's \"quality\" must be a number above 0 and at most 100000, got 0"},
    {"PngWithoutRecipe", PngWith({{"Title", "a picture"}}),
     "the PNG file holds no recipe (no \"chaosplane-recipe\" text chunk)"},
    {"PngWithBadRecipe", PngWith({{"chaosplane-recipe", "{\"format\"", true, true}}),
     "the recipe is not JSON: parse error at line 1, column 10: syntax error while parsing object "
     "separator - unexpected end of input; expected ':'"},
    {"TruncatedPng", PngWith({{"chaosplane-recipe", WithActions(""), true, true}}).substr(0, 60),
     "the PNG file ends early (it is truncated)"},
};

// Runs the IsRefusedWithItsReasonAndChangesNothing test once for each case in kMalformed.
class MalformedRecipeTest : public ::testing::TestWithParam<MalformedCase> {};

// Checks both ways in: the plain parse must give no recipe and exactly the expected reason on one
// line, and the open must leave an already-used session as it was.
TEST_P(MalformedRecipeTest, IsRefusedWithItsReasonAndChangesNothing) {
  const ParsedRecipe parsed = ParseRecipeFile(GetParam().text);
  EXPECT_FALSE(parsed.recipe);
  EXPECT_EQ(parsed.error, GetParam().error);
  // A newline in the reason would break the one-line rule stated in the file's header comment;
  // find returning npos proves the message has none.
  EXPECT_EQ(parsed.error.find('\n'), std::string::npos);

  // Leaves both a finished run and a vertex placed after it, so a failed open that reset the
  // session, or that replayed a few actions before failing, would show in the comparison.
  const auto work = [](SessionModel& model) {
    model.PlaceVertex(10, 400);
    model.Run();
    model.PlaceVertex(30, 30);
  };
  // The reference gets the same work and is never opened, so SameSession and History below compare
  // the target with a session that nothing touched.
  SessionModel target;
  work(target);
  SessionModel reference;
  work(reference);
  const OpenOutcome outcome = OpenRecipeFile(target, GetParam().text);
  EXPECT_FALSE(outcome.replaced);
  EXPECT_EQ(outcome.error, GetParam().error);
  EXPECT_TRUE(SameSession(reference, target));
  // SameSession alone could miss a change that leaves the state intact, so the recorded history is
  // compared as well.
  EXPECT_EQ(target.History(), reference.History());
}

INSTANTIATE_TEST_SUITE_P(Recipes, MalformedRecipeTest, ::testing::ValuesIn(kMalformed),
                         chaosplane::testing::CaseName());

// Each range is tried at both of its ends in one recipe, and every end must be accepted. The undo
// is allowed because the vertex at the start was placed with no run or reset after it.
TEST(RecipeParseTest, AcceptsTheLimitsOfEveryRange) {
  const ParsedRecipe parsed = ParseRecipe(WithActions(
      R"({"action": "vertex", "x": -2147483648, "y": 2147483647},
         {"action": "from", "value": 0.01}, {"action": "to", "value": 2},
         {"action": "step", "value": 0.001}, {"action": "step", "value": 0.5},
         {"action": "color-multiplier", "value": 1}, {"action": "color-multiplier", "value": 1000},
         {"action": "scheme", "name": "Color Neighbor Shadows"}, {"action": "undo"},
         {"action": "redraw"}, {"action": "reset"}, {"action": "run"})"));
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in int,
  // so -2147483648 would be a negated wider value. The scheme name is read as ChooseScheme{10}, an
  // index rather than text.
  EXPECT_EQ(parsed.recipe->actions,
            (std::vector<Action>{PlaceVertex{-2147483647 - 1, 2147483647}, SetTravelFrom{0.01},
                                 SetTravelTo{2.0}, SetTravelStep{0.001}, SetTravelStep{0.5},
                                 SetColorMultiplier{1}, SetColorMultiplier{1000}, ChooseScheme{10},
                                 UndoVertex{}, Redraw{}, session::Reset{}, session::Run{}}));
}

// ParseRecipe's second argument lowers the action limit so that the edge can be tried on a
// five-action recipe.
TEST(RecipeParseTest, RefusesMoreActionsThanTheLimit) {
  // The limit itself, on a short recipe: as many actions as allowed pass,
  // one more does not, whatever the actions are.
  const std::string redraw = R"({"action":"redraw"})";
  EXPECT_TRUE(ParseRecipe(Repeated(redraw, 5), 5).recipe);
  EXPECT_EQ(ParseRecipe(Repeated(redraw, 6), 5).error, "the recipe has more than 5 actions");
  // Six unknown "jump" actions give the count error rather than "unknown action" for action 1, so
  // too many actions are reported ahead of anything wrong inside them.
  EXPECT_EQ(ParseRecipe(Repeated(R"({"action":"jump"})", 6), 5).error,
            "the recipe has more than 5 actions");
  // The real limit, once.
  const ParsedRecipe tooMany = ParseRecipe(Repeated(redraw, MaxRecipeActions + 1));
  EXPECT_FALSE(tooMany.recipe);
  EXPECT_EQ(tooMany.error, "the recipe has more than 1000000 actions");
}

// Keys come in reverse order both at the top level and inside the action, and neither changes what
// is read.
TEST(RecipeParseTest, AcceptsKeysInAnyOrder) {
  const ParsedRecipe reordered = ParseRecipe(
      R"({"actions": [{"y": 4, "x": 3, "action": "vertex"}], "version": 1,
          "format": "chaosplane-recipe"})");
  ASSERT_TRUE(reordered.recipe) << reordered.error;
  EXPECT_EQ(reordered.recipe->actions, (std::vector<Action>{PlaceVertex{3, 4}}));
}

// count copies of item, comma-separated.
std::string Items(const std::string& item, std::size_t count) {
  // Same joining as Repeated but without the recipe around it, so the copies can sit inside any
  // list or object.
  std::string items;
  items.reserve((item.size() + 1) * count);
  for (std::size_t i = 0; i < count; ++i) {
    items += i == 0 ? "" : ",";
    items += item;
  }
  return items;
}

// Past MaxRecipeValues values, an action or the rest of the document is
// refused as soon as the parser reaches the value past the limit, with what
// its start shows wrong where that is known. Garbage after the limit proves
// that nothing past it was read.
const std::vector<MalformedCase> kPastTheLimits{
    {"LongWeightsList",
     WithActions(R"({"action": "weights", "weights": [)" + Items("1", 30000) + "]}"),
     "recipe action 1 (weights) \"weights\" must be a list of at most 100 whole numbers from 1 to "
     "1000, got [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1..."},
    {"LongWeightsListNotReadOn",
     WithActions(R"({"action": "weights", "weights": [)" + Items("1", 10000) + ",!!!"),
     "recipe action 1 (weights) \"weights\" must be a list of at most 100 whole numbers from 1 to "
     "1000, got [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1..."},
    {"LongRuleBeforeItsFlag",
     WithActions(R"({"action": "rule", "forbid": [)" + Items("0", 20000) +
                 R"(], "after-repeat": true})"),
     "recipe action 1 (rule) \"forbid\" must be a list of at most 201 whole numbers from -100 to "
     "100, got [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0..."},
    {"LongListUnderAnUnknownKey",
     WithActions(R"({"action": "run"}, {"action": "run", "times": [)" + Items("[]", 20000) + "]}"),
     "recipe action 2 (run) has an unknown key \"times\""},
    {"LongListBeforeTheName",
     WithActions(R"({"weights": [)" + Items("1", 20000) + R"(], "action": "weights"})"),
     "recipe action 1 holds more than 10000 values"},
    {"LongObjectAsAnAction",
     WithActions(R"({"action": "run"}, {)" +
                 [] {
                   // Builds 20000 members with distinct keys "k0" to "k19999", each set to 0, so
                   // the object's values alone pass the 10000-value limit.
                   std::string members;
                   for (int i = 0; i < 20000; ++i) {
                     members += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":0";
                   }
                   return members;
                 }() +
                 "}"),
     "recipe action 2 holds more than 10000 values"},
    {"LongUnknownTopLevelList",
     R"({"format": "chaosplane-recipe", "version": 1, "extra": [)" + Items("1", 20000) + "]}",
     "the recipe has an unknown key \"extra\""},
    {"LongListBeforeTheFormat",
     R"({"extra": [)" + Items("1", 20000) + R"(], "format": "chaosplane-recipe"})",
     "the recipe holds more than 10000 values outside its actions"},
    {"LongListAsTheFormat", R"({"format": [)" + Items("\"a\"", 20000) + "]}",
     "not a chaosplane recipe: \"format\" must be \"chaosplane-recipe\", got "
     "[\"a\",\"a\",\"a\",\"a\",\"a\",\"a\",\"a\",\"a\",\"a\",\"a\"..."},
    {"LongListAsTheDocument", "[" + Items("1", 20000) + "]",
     "not a chaosplane recipe: the document is not a JSON object"},
    {"SkippedActionsAreNotKept",
     WithActions(R"({"action": "jump"}, {"action": "weights", "weights": [)" + Items("1", 20000) +
                 "]}"),
     "recipe action 1: unknown action \"jump\""},
    {"LongString",
     WithActions(R"({"action": "scheme", "name": ")" + std::string(MaxRecipeTokenBytes + 1, 'a') +
                 "\"}"),
     "the recipe has a string or number longer than 1024 KiB"},
    {"LongEscapedString",
     WithActions(R"({"action": "scheme", "name": ")" + Items("\\t", MaxRecipeTokenBytes / 2 + 1) +
                 "\"}"),
     "the recipe has a string or number longer than 1024 KiB"},
    {"LongNumber",
     WithActions(R"({"action": "from", "value": )" + std::string(MaxRecipeTokenBytes + 1, '1') +
                 "}"),
     "the recipe has a string or number longer than 1024 KiB"},
    {"StringAtTheLimit",
     WithActions(R"({"action": "scheme", "name": ")" + std::string(MaxRecipeTokenBytes, 'a') +
                 "\"}"),
     "recipe action 1 (scheme) \"name\" must be one of the eleven scheme names, got "
     "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..."},
};

// Runs the IsRefusedAtOnceWithItsReason test once for each case in kPastTheLimits; only
// ParseRecipe is checked here.
class RecipePastTheLimitsTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(RecipePastTheLimitsTest, IsRefusedAtOnceWithItsReason) {
  const ParsedRecipe parsed = ParseRecipe(GetParam().text);
  EXPECT_FALSE(parsed.recipe);
  EXPECT_EQ(parsed.error, GetParam().error);
}

// Names each instance with the case name as written; gtest accepts only letters, digits and
// underscores in these names, which all the names in kPastTheLimits keep to.
INSTANTIATE_TEST_SUITE_P(Recipes, RecipePastTheLimitsTest, ::testing::ValuesIn(kPastTheLimits),
                         [](const ::testing::TestParamInfo<MalformedCase>& param) {
                           return param.param.name;
                         });

// Read in pieces, every recipe gives what the whole text gives, to the byte
// of every message (the parser's line and column among them).
TEST(RecipeParseTest, TextInPiecesReadsAsTheWholeText) {
  // Starts with one valid recipe so that reading in pieces is checked on an accepted recipe too,
  // not only on errors.
  std::vector<std::string> texts{
      WithActions(R"({"action": "vertex", "x": 3, "y": 4}, {"action": "run"})")};
  for (const auto* table : {&kMalformed, &kPastTheLimits}) {
    for (const MalformedCase& malformed : *table) {
      // Leaves out the PNG cases, whose bytes begin with the PNG signature; they are not recipe
      // text, and the comparison here is only for recipe text.
      if (!malformed.text.starts_with("\x89PNG")) {
        texts.push_back(malformed.text);
      }
    }
  }
  for (const std::string& text : texts) {
    const ParsedRecipe whole = ParseRecipe(text);
    // Pieces of 1 byte split every token, pieces of 7 put the piece edges at shifting points, and
    // pieces of 65536 are larger than most texts but still split the longest limit cases.
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
      RecipeTextInPieces pieces(text, pieceSize);
      const ParsedRecipe read = ParseRecipe(pieces);
      EXPECT_EQ(read.error, whole.error) << "pieces of " << pieceSize;
      // Both the error and the recipe must match, so an accepted recipe read in pieces has to
      // equal the one read whole.
      EXPECT_EQ(read.recipe, whole.recipe) << "pieces of " << pieceSize;
    }
  }
}

// A failure of the text's source ends the parsing and reaches the caller.
TEST(RecipeParseTest, SourceFailurePassesThrough) {
  // The first call returns an unfinished object, so the parser must ask for more; every later call
  // throws.
  struct Failing : RecipeText {
    std::string_view NextPiece() override {
      // The post-increment reads 0 on the first call only, so exactly one piece is handed out
      // before the failure.
      if (calls++ > 0) {
        throw std::runtime_error("read failed");
      }
      return R"({"format": "chaosplane-recipe", )";
    }
    int calls = 0;
  } failing;
  // The exception has to leave ParseRecipe as an exception; turning it into an error message would
  // fail this expectation.
  EXPECT_THROW(ParseRecipe(failing), std::runtime_error);
}

// What the writers refuse is exactly what could not be opened again: the
// action limit and the text limit, each at its edge.
TEST(RecipeParseTest, WritersRefuseWhatCannotBeOpenedAgain) {
  // Exactly MaxRecipeActions redraws, the largest count that can still be opened again.
  Recipe recipe;
  recipe.actions.assign(MaxRecipeActions, Redraw{});
  // An empty string means the recipe can be opened again; the one-argument form judges the actions
  // alone, and the two-argument form also judges the written text.
  EXPECT_EQ(UnopenableRecipe(recipe), "");
  const std::string text = SerializeRecipe(recipe);
  EXPECT_EQ(UnopenableRecipe(recipe, text), "");
  EXPECT_TRUE(ParseRecipe(text).recipe);
  // One action more, 1000001 in all, must be refused both by UnopenableRecipe and by ParseRecipe
  // on the serialized text.
  recipe.actions.emplace_back(Redraw{});
  EXPECT_EQ(UnopenableRecipe(recipe),
            "the recipe has 1000001 actions, more than the 1000000 that can be opened again");
  EXPECT_FALSE(ParseRecipe(SerializeRecipe(recipe)).recipe);
  // MaxRecipeBytes spaces is the longest text allowed; one more space tips it over, and the
  // message names that limit as 256 MiB.
  const std::string longest(MaxRecipeBytes, ' ');
  EXPECT_EQ(UnopenableRecipe({}, longest), "");
  EXPECT_EQ(UnopenableRecipe({}, longest + " "),
            "the recipe is larger than 256 MiB, more than can be opened again");
}

}  // namespace
}  // namespace chaosplane::session::testing
