// SPDX-License-Identifier: MIT
#include "session/recipe.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/plane_state.h"
#include "render/scheme_names.h"
#include "session/controls.h"
#include "session/out_of_memory.h"
#include "session/recipe_cursor.h"
#include "session/recipe_look.h"
#include "session/recipe_maps.h"

namespace chaosplane::session {
namespace {

using nlohmann::json;

template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// The action's name in the document.
struct ActionName {
  std::string_view operator()(const PlaceVertex&) const { return "vertex"; }
  std::string_view operator()(const UndoVertex&) const { return "undo"; }
  std::string_view operator()(const SetTravelFrom&) const { return "from"; }
  std::string_view operator()(const SetTravelTo&) const { return "to"; }
  std::string_view operator()(const SetTravelStep&) const { return "step"; }
  std::string_view operator()(const SetColorMultiplier&) const { return "color-multiplier"; }
  std::string_view operator()(const ChooseScheme&) const { return "scheme"; }
  std::string_view operator()(const Redraw&) const { return "redraw"; }
  std::string_view operator()(const Run&) const { return "run"; }
  std::string_view operator()(const Reset&) const { return "reset"; }
  std::string_view operator()(const PlaceExactVertex&) const { return "exact-vertex"; }
  std::string_view operator()(const SetChoiceRule&) const { return "rule"; }
  std::string_view operator()(const SetWeights&) const { return "weights"; }
  std::string_view operator()(const StoppedRun&) const { return StoppedRunName; }
  std::string_view operator()(const PlaceMaps&) const { return "maps"; }
  std::string_view operator()(const SetMapWindow&) const { return "window"; }
  std::string_view operator()(const SetLook&) const { return LookActionName; }
};

json ToJson(const Action& action) {
  json object{{"action", std::visit(ActionName{}, action)}};
  std::visit(Overloaded{
                 [&object](const PlaceVertex& vertex) {
                   object["x"] = vertex.x;
                   object["y"] = vertex.y;
                 },
                 [&object](const SetTravelFrom& set) { object["value"] = set.value; },
                 [&object](const SetTravelTo& set) { object["value"] = set.value; },
                 [&object](const SetTravelStep& set) { object["value"] = set.value; },
                 [&object](const SetColorMultiplier& set) { object["value"] = set.value; },
                 [&object](const ChooseScheme& choice) {
                   object["name"] = std::string(SchemeNames.at(choice.scheme));
                 },
                 [&object](const PlaceExactVertex& vertex) {
                   object["x"] = vertex.x;
                   object["y"] = vertex.y;
                 },
                 [&object](const SetChoiceRule& rule) {
                   object["forbid"] = rule.forbid;
                   object["after-repeat"] = rule.afterRepeat;
                 },
                 [&object](const SetWeights& set) { object["weights"] = set.weights; },
                 [&object](const StoppedRun& run) { object["passes"] = run.passes; },
                 [&object](const PlaceMaps& maps) { WriteMapAction(maps, object); },
                 [&object](const SetMapWindow& window) { WriteMapAction(window, object); },
                 [&object](const SetLook& set) { WriteLook(set.look, object); },
                 [](const auto&) {},
             },
             action);
  return object;
}

// A refusal of the whole recipe, with its one-line reason.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Why an action or the document cannot be judged yet, where it was cut
// short: it may only be told once the rest of it is read.
struct Unsettled {};

// Appends the start of a string's JSON text: enough of it to fill the limit.
void AppendShownText(const std::string& value, std::string& text, std::size_t limit) {
  // A few more bytes than the limit, so that a character cut at the end
  // does not leave the text short.
  constexpr std::size_t kSpare = 8;
  const std::size_t room = limit + kSpare - std::min(text.size(), limit);
  text += json(value.substr(0, room)).dump(-1, ' ', false, json::error_handler_t::ignore);
}

// Appends the value's JSON text (as dump() writes it) until the text is longer
// than the limit. Each level of nesting writes a bracket first, so the calls
// go at most limit deep, whatever the value.
void AppendShown(const json& value, std::string& text, std::size_t limit) {
  if (text.size() > limit) {
    return;
  }
  if (value.is_string()) {
    AppendShownText(value.get_ref<const std::string&>(), text, limit);
    return;
  }
  if (!value.is_structured()) {
    text += value.dump();
    return;
  }
  text += value.is_object() ? '{' : '[';
  for (auto item = value.begin(); item != value.end() && text.size() <= limit; ++item) {
    if (item != value.begin()) {
      text += ',';
    }
    if (value.is_object()) {
      AppendShownText(item.key(), text, limit);
      text += ':';
    }
    AppendShown(item.value(), text, limit);
  }
  text += value.is_object() ? '}' : ']';
}

// A value as it appears in the document, shortened to fit in a message; only
// as much of it is written as the message shows.
std::string Shown(const json& value) {
  constexpr std::size_t kLongest = 40;
  std::string text;
  AppendShown(value, text, kLongest);
  if (text.size() > kLongest) {
    text = text.substr(0, kLongest) + "...";
  }
  return text;
}

// Whether the value is a whole number from lowest to highest. The parser
// keeps a number from 0 up as unsigned, which may lie beyond std::int64_t.
bool WholeWithin(const json& value, std::int64_t lowest, std::int64_t highest) {
  if (!value.is_number_integer()) {
    return false;
  }
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return false;
  }
  const auto number = value.get<std::int64_t>();
  return number >= lowest && number <= highest;
}

// Reads one action object; throws RecipeError naming what is wrong with it.
class ActionReader {
 public:
  // A partial object is one cut short while read: a missing key may yet
  // come, so it is not a fault (Unsettled is thrown where one is needed).
  ActionReader(const json& object, std::size_t number, bool partial = false)
      : object_(object), number_(number), partial_(partial) {}

  Action Read() {
    if (!object_.is_object()) {
      Fail("is " + Shown(object_) + ", not an object such as {\"action\": \"run\"}");
    }
    const auto name = object_.find("action");
    if (partial_ && name == object_.end()) {
      throw Unsettled{};
    }
    if (name == object_.end() || !name->is_string()) {
      Fail("has no \"action\" name");
    }
    name_ = name->get<std::string>();
    return ReadNamed();
  }

 private:
  Action ReadNamed() {
    if (name_ == "vertex") {
      Expect({"x", "y"});
      return PlaceVertex{Whole("x", std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()),
                         Whole("y", std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max())};
    }
    if (name_ == "from" || name_ == "to") {
      Expect({"value"});
      const double value = Real("value", TravelFromControl);
      return name_ == "from" ? Action{SetTravelFrom{value}} : Action{SetTravelTo{value}};
    }
    if (name_ == "step") {
      Expect({"value"});
      return SetTravelStep{Real("value", TravelStepControl)};
    }
    if (name_ == "color-multiplier") {
      Expect({"value"});
      return SetColorMultiplier{Whole("value", ColorMultiplierControl)};
    }
    if (name_ == "scheme") {
      Expect({"name"});
      return ChooseScheme{SchemeIndex()};
    }
    if (name_ == "exact-vertex") {
      Expect({"x", "y"});
      return PlaceExactVertex{Coordinate("x"), Coordinate("y")};
    }
    if (name_ == "rule") {
      Expect({"forbid", "after-repeat"});
      return SetChoiceRule{WholeList("forbid", -MaxRuleOffset, MaxRuleOffset, MaxRuleOffsets),
                           Flag("after-repeat")};
    }
    if (name_ == "weights") {
      Expect({"weights"});
      return SetWeights{WholeList("weights", 1, MaxWeight, MaxWeights)};
    }
    if (name_ == StoppedRunName) {
      Expect({"passes"});
      return StoppedRun{Whole("passes", FewestStoppedPasses, MostStoppedPasses)};
    }
    if (name_ == LookActionName) {
      return ReadLookAction();
    }
    const ActionChecks checks{[this](auto keys) { Expect(keys); },
                              [this](const std::string& what) { Fail(what); }};
    if (auto action = ReadMapAction(name_, object_, checks)) {
      return std::move(*action);
    }
    Expect({});
    if (name_ == "undo") {
      return UndoVertex{};
    }
    if (name_ == "redraw") {
      return Redraw{};
    }
    if (name_ == "run") {
      return Run{};
    }
    if (name_ == "reset") {
      return Reset{};
    }
    throw RecipeError("recipe action " + std::to_string(number_) + ": unknown action " +
                      Shown(json(name_)));
  }

  SetLook ReadLookAction() const {
    if (partial_) {
      throw Unsettled{};  // a look is judged whole: its keys may yet come
    }
    LookRead read = ReadLook(object_);
    if (!read.look) {
      Fail(read.problem);
    }
    return SetLook{std::move(*read.look)};
  }

  [[noreturn]] void Fail(const std::string& what) const {
    std::string where = "recipe action " + std::to_string(number_);
    if (!name_.empty()) {
      where += " (" + name_ + ")";
    }
    throw RecipeError(where + " " + what);
  }

  // Every key but "action" must be one of these, and all of them must be there.
  void Expect(std::initializer_list<std::string_view> keys) const {
    for (const auto& [key, value] : object_.items()) {
      if (key != "action" && std::find(keys.begin(), keys.end(), key) == keys.end()) {
        Fail("has an unknown key " + Shown(json(key)));
      }
    }
    for (const auto key : keys) {
      if (!partial_ && !object_.contains(key)) {
        Fail("lacks its \"" + std::string(key) + "\"");
      }
    }
  }

  std::int32_t Whole(const char* key, std::int64_t lowest, std::int64_t highest) const {
    const json& value = object_.at(key);
    if (!WholeWithin(value, lowest, highest)) {
      Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lowest) +
           " to " + std::to_string(highest) + ", got " + Shown(value));
    }
    return static_cast<std::int32_t>(value.get<std::int64_t>());
  }

  std::int32_t Whole(const char* key, const Control& control) const {
    return Whole(key, static_cast<std::int64_t>(control.lowest),
                 static_cast<std::int64_t>(control.highest));
  }

  double Real(const char* key, const Control& control) const {
    const json& value = object_.at(key);
    if (!value.is_number() || !control.Contains(value.get<double>())) {
      Fail(std::string("\"") + key + "\" must be a number from " + control.RangeText() + ", got " +
           Shown(value));
    }
    return value.get<double>();
  }

  double Coordinate(const char* key) const {
    const json& value = object_.at(key);
    if (!value.is_number() || !(value.get<double>() >= LowestCoordinate) ||
        !(value.get<double>() <= HighestCoordinate)) {
      Fail(std::string("\"") + key + "\" must be a number from " + CoordinateControl.RangeText() +
           ", got " + Shown(value));
    }
    return value.get<double>();
  }

  // A list of at most longest whole numbers, each from lowest to highest.
  std::vector<std::int32_t> WholeList(const char* key, std::int64_t lowest, std::int64_t highest,
                                      std::size_t longest) const {
    const json& value = object_.at(key);
    const bool fits = value.is_array() && value.size() <= longest &&
                      std::all_of(value.begin(), value.end(), [&](const json& item) {
                        return WholeWithin(item, lowest, highest);
                      });
    if (!fits) {
      Fail(std::string("\"") + key + "\" must be a list of at most " + std::to_string(longest) +
           " whole numbers from " + std::to_string(lowest) + " to " + std::to_string(highest) +
           ", got " + Shown(value));
    }
    std::vector<std::int32_t> numbers;
    for (const json& item : value) {
      numbers.push_back(static_cast<std::int32_t>(item.get<std::int64_t>()));
    }
    return numbers;
  }

  bool Flag(const char* key) const {
    const json& value = object_.at(key);
    if (!value.is_boolean()) {
      Fail(std::string("\"") + key + "\" must be true or false, got " + Shown(value));
    }
    return value.get<bool>();
  }

  std::uint8_t SchemeIndex() const {
    const json& value = object_.at("name");
    const auto index = value.is_string() ? FindScheme(value.get<std::string>()) : std::nullopt;
    if (!index) {
      Fail("\"name\" must be one of the eleven scheme names, got " + Shown(value));
    }
    return static_cast<std::uint8_t>(*index);
  }

  const json& object_;
  std::size_t number_;
  bool partial_;
  std::string name_;
};

// Builds a recipe's JSON values from the parser's events, keeping no more
// than a recipe needs: each element of the top-level "actions" list becomes
// an action as soon as it is complete and is dropped, so even a long recipe
// never stands in memory as a tree of JSON values. An action, or the other
// keys together, holding more than MaxRecipeValues values is refused at
// once. The first problem of an action is kept and reported once the format
// and version are known good; the actions after it are counted, not built.
class RecipeBuilder {
 public:
  explicit RecipeBuilder(std::size_t maxActions) : maxActions_(maxActions) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(json::number_integer_t value) { return Value(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Value(value); }
  bool number_float(json::number_float_t value, const std::string& /*text*/) {
    return Value(value);
  }
  bool string(std::string& value) { return Value(std::move(value)); }
  bool binary(json::binary_t& value) { return Value(json::binary(std::move(value))); }
  bool start_object(std::size_t /*size*/) { return Open(json::object()); }
  bool start_array(std::size_t /*size*/) {
    if (depth_ == 1 && key_ == "actions") {
      return OpenActions();
    }
    return Open(json::array());
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    if (depth_ == 1) {
      key_ = name;
    }
    if (Building()) {
      Count();
      member_ = &(*open_.back())[name];
    }
    return true;
  }
  // The parser's own error, thrown as the type it was made as.
  template <typename Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& error) {
    throw error;
  }

  const json& Document() const { return document_; }
  bool SawActions() const { return sawActions_; }
  const std::string& Error() const { return error_; }
  std::vector<Action> TakeActions() { return std::move(actions_); }

 private:
  bool InAction() const { return inActions_ && depth_ >= 2; }
  // Whether the value under way is kept: not in an action after a bad one.
  bool Building() const { return !InAction() || error_.empty(); }
  json& Root() { return InAction() ? action_ : document_; }

  bool Value(json value) {
    if (Building()) {
      Insert(std::move(value));
    }
    if (InAction() && depth_ == 2) {
      EndAction();
    }
    return true;
  }

  bool Open(json container) {
    // depth_ counts the lists and objects around this one: nothing deeper
    // is built, so no value in a message is deep.
    if (depth_ >= MaxRecipeNesting) {
      throw RecipeError("the recipe nests lists and objects more than " +
                        std::to_string(MaxRecipeNesting) + " levels deep");
    }
    if (Building()) {
      open_.push_back(Insert(std::move(container)));
    }
    ++depth_;
    return true;
  }

  bool OpenActions() {
    if (sawActions_) {
      throw RecipeError("the recipe has more than one \"actions\" list");
    }
    Insert(json::array());
    ++depth_;
    inActions_ = true;
    sawActions_ = true;
    outside_ = std::move(open_);
    open_.clear();
    return true;
  }

  bool Close() {
    const bool building = Building();
    --depth_;
    if (inActions_ && depth_ == 1) {
      inActions_ = false;
      open_ = std::move(outside_);
      return true;
    }
    if (building) {
      open_.pop_back();
    }
    if (InAction() && depth_ == 2) {
      EndAction();
    }
    return true;
  }

  // Places a value where the parser is: as the root, in a list, or at the
  // last key read.
  json* Insert(json value) {
    Count();
    if (open_.empty()) {
      Root() = std::move(value);
      return &Root();
    }
    json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    *member_ = std::move(value);
    return member_;
  }

  void Count() {
    if (++kept_[InAction() ? 1 : 0] > MaxRecipeValues) {
      throw RecipeError(InAction() ? ActionTooLarge() : DocumentTooLarge());
    }
  }

  // An action that grew past its limit: what its start, as far as it was
  // read, shows wrong, or that it is too large.
  std::string ActionTooLarge() const {
    const std::size_t number = actions_.size() + 1;
    try {
      (void)ActionReader(action_, number, true).Read();
    } catch (const RecipeError& problem) {
      return problem.what();
    } catch (const Unsettled&) {
    } catch (const json::exception&) {
    }
    return "recipe action " + std::to_string(number) + " holds more than " +
           std::to_string(MaxRecipeValues) + " values";
  }

  std::string DocumentTooLarge() const;

  void EndAction() {
    kept_[1] = 0;
    if (actions_.size() + failed_ >= maxActions_) {
      throw RecipeError("the recipe has more than " + std::to_string(maxActions_) + " actions");
    }
    if (!error_.empty()) {
      ++failed_;
      return;
    }
    try {
      actions_.push_back(ActionReader(action_, actions_.size() + 1).Read());
    } catch (const RecipeError& problem) {
      error_ = problem.what();
      ++failed_;
    }
    action_ = nullptr;
  }

  std::size_t maxActions_;
  json document_;
  json action_;
  std::vector<json*> open_;     // the lists and objects being built, innermost last
  std::vector<json*> outside_;  // those of the document, while an action is built
  json* member_ = nullptr;      // where an object's next value goes
  int depth_ = 0;
  std::size_t kept_[2] = {0, 0};  // values kept outside the actions, and in this action
  std::vector<Action> actions_;
  std::size_t failed_ = 0;
  std::string error_;
  std::string key_;
  bool inActions_ = false;
  bool sawActions_ = false;
};

// The format, the version and the keys of the document. Of a partial
// document (one cut short), only what is there is judged.
void CheckHeader(const json& document, bool sawActions, bool partial = false) {
  if (!document.is_object()) {
    throw RecipeError("not a chaosplane recipe: the document is not a JSON object");
  }
  const auto format = document.find("format");
  const auto version = document.find("version");
  if (partial && format == document.end()) {
    throw Unsettled{};
  }
  if (format == document.end() || !format->is_string() ||
      format->get<std::string>() != RecipeFormat) {
    throw RecipeError("not a chaosplane recipe: \"format\" must be \"" + std::string(RecipeFormat) +
                      "\", got " +
                      (format == document.end() ? std::string("nothing") : Shown(*format)));
  }
  if (partial && version == document.end()) {
    throw Unsettled{};
  }
  if (version == document.end() || !version->is_number_integer() || *version != RecipeVersion) {
    throw RecipeError(
        "recipe version " + (version == document.end() ? std::string("(none)") : Shown(*version)) +
        " is not supported; this program reads version " + std::to_string(RecipeVersion));
  }
  for (const auto& [key, value] : document.items()) {
    if (key != "format" && key != "version" && key != "actions" && key != "view" &&
        key != "quality") {
      throw RecipeError("the recipe has an unknown key " + Shown(json(key)));
    }
  }
  if (!sawActions) {
    throw RecipeError("the recipe has no \"actions\" list");
  }
}

// The document outside the actions grew past its limit: what its start, as
// far as it was read, shows wrong, or that it is too large.
std::string RecipeBuilder::DocumentTooLarge() const {
  try {
    CheckHeader(document_, true, true);
  } catch (const RecipeError& problem) {
    return problem.what();
  } catch (const Unsettled&) {
  } catch (const json::exception&) {
  }
  return "the recipe holds more than " + std::to_string(MaxRecipeValues) +
         " values outside its actions";
}

// The recipe's view, if it has one: {"x": X, "y": Y, "side": SIDE}.
std::optional<PlotView> ReadView(const json& document) {
  const auto view = document.find("view");
  if (view == document.end()) {
    return std::nullopt;
  }
  const auto number = [&view](const char* key) {
    const auto item = view->find(key);
    return item != view->end() && item->is_number() ? item->get<double>() : -1.0;
  };
  const PlotView read{number("x"), number("y"), number("side")};
  if (!view->is_object() || view->size() != 3 || !ViewFits(read)) {
    throw RecipeError("the recipe's \"view\" must be {\"x\": X, \"y\": Y, \"side\": SIDE} with " +
                      std::string(ViewLimitsText) + ", got " + Shown(*view));
  }
  return read;
}

std::optional<double> ReadQuality(const json& document) {
  const auto quality = document.find("quality");
  if (quality == document.end()) {
    return std::nullopt;
  }
  if (!quality->is_number() || !QualityFits(quality->get<double>())) {
    throw RecipeError("the recipe's \"quality\" must be a number " + QualityControl.LimitText() +
                      ", got " + Shown(*quality));
  }
  return quality->get<double>();
}

// The order of the actions must make sense: at most MaxVertices vertices
// between resets, and an undo only when a vertex placed since the last Run
// or Reset is left to remove, and no Run whose choice rule forbids every vertex.
void CheckSequence(const std::vector<Action>& actions) {
  std::int32_t vertices = 0;
  std::int32_t undoable = 0;
  ChoiceRule rule;
  MapPlacement maps;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const std::string where = "recipe action " + std::to_string(i + 1);
    if (const auto* set = std::get_if<SetChoiceRule>(&actions[i])) {
      rule = RuleOf(*set);
    }
    const bool run =
        std::holds_alternative<Run>(actions[i]) || std::holds_alternative<StoppedRun>(actions[i]);
    maps.See(actions[i]);
    if (std::string problem = maps.RunProblem(rule); !problem.empty() && run) {
      throw RecipeError(where + " (run): " + problem);
    }
    if (std::holds_alternative<PlaceMaps>(actions[i])) {
      vertices = 0;
      undoable = 0;
    }
    if (run && ForbidsEveryVertex(rule, vertices)) {
      throw RecipeError(where + " (run): the choice rule forbids every one of the " +
                        std::to_string(vertices) + " vertices");
    }
    if (std::holds_alternative<PlaceVertex>(actions[i]) ||
        std::holds_alternative<PlaceExactVertex>(actions[i])) {
      if (vertices == MaxVertices) {
        throw RecipeError(where + " (vertex) places a vertex past the " +
                          std::to_string(MaxVertices) + "th without a reset");
      }
      ++vertices;
      ++undoable;
    } else if (std::holds_alternative<UndoVertex>(actions[i])) {
      if (undoable == 0) {
        throw RecipeError(where + " (undo) has no vertex placed since the last run or reset");
      }
      --vertices;
      --undoable;
    } else if (run) {
      undoable = 0;
    } else if (std::holds_alternative<Reset>(actions[i])) {
      vertices = 0;
      undoable = 0;
    }
  }
}

// nlohmann's message without its "[json.exception.parse_error.101] " tag,
// cut short where it quotes a long piece of the text.
std::string ParserMessage(const std::string& message) {
  constexpr std::size_t kLongest = 200;
  const auto end = message.find("] ");
  std::string text = message.rfind("[json.exception.", 0) == 0 && end != std::string::npos
                         ? message.substr(end + 2)
                         : message;
  if (text.size() > kLongest) {
    text = text.substr(0, kLongest) + "...";
  }
  return text;
}

}  // namespace

std::string UnopenableRecipe(const Recipe& recipe, std::string_view text) {
  if (recipe.actions.size() > MaxRecipeActions) {
    return "the recipe has " + std::to_string(recipe.actions.size()) + " actions, more than the " +
           std::to_string(MaxRecipeActions) + " that can be opened again";
  }
  if (text.size() > MaxRecipeBytes) {
    return RecipeTooLargeText() + ", more than can be opened again";
  }
  return {};
}

ChoiceRule RuleOf(const SetChoiceRule& set) {
  ChoiceRule rule;
  const std::size_t count = std::min(set.forbid.size(), MaxRuleOffsets);
  std::copy_n(set.forbid.begin(), count, rule.Offsets.begin());
  rule.OffsetCount = static_cast<std::int32_t>(count);
  rule.AfterRepeat = set.afterRepeat;
  return rule;
}

namespace {

std::string SerializedText(const Recipe& recipe) {
  std::string text = "{\"format\": " + json(RecipeFormat).dump() +
                     ", \"version\": " + std::to_string(RecipeVersion);
  if (recipe.view) {
    const nlohmann::ordered_json view{
        {"x", recipe.view->X}, {"y", recipe.view->Y}, {"side", recipe.view->Side}};
    text += ", \"view\": " + view.dump();
  }
  if (recipe.quality) {
    text += ", \"quality\": " + json(*recipe.quality).dump();
  }
  text += ", \"actions\": [";
  // Room for the usual action at once, so that a long recipe's text is not
  // copied again and again as it grows.
  constexpr std::size_t kUsualActionBytes = 48;
  text.reserve(text.size() + recipe.actions.size() * kUsualActionBytes);
  for (std::size_t i = 0; i < recipe.actions.size(); ++i) {
    text += i == 0 ? "\n  " : ",\n  ";
    text += ToJson(recipe.actions[i]).dump();
  }
  text += recipe.actions.empty() ? "]}\n" : "\n]}\n";
  return text;
}

}  // namespace

std::string SerializeRecipe(const Recipe& recipe) {
  try {
    return SerializedText(recipe);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("out of memory: no room for the recipe's text");
  }
}

ParsedRecipe ParseRecipe(std::string_view text, std::size_t maxActions) {
  if (text.size() > MaxRecipeBytes) {
    return {std::nullopt, RecipeTooLargeText()};
  }
  RecipeTextInPieces whole(text);
  return ParseRecipe(whole, maxActions);
}

ParsedRecipe ParseRecipe(RecipeText& text, std::size_t maxActions) {
  RecipeBuilder builder(maxActions);
  try {
    RecipeCursor cursor(text);
    json::sax_parse(RecipeIterator(cursor), RecipeIterator(), &builder);
    const json& document = builder.Document();
    CheckHeader(document, builder.SawActions());
    if (!builder.Error().empty()) {
      return {std::nullopt, builder.Error()};
    }
    Recipe recipe{builder.TakeActions(), ReadView(document), ReadQuality(document)};
    CheckSequence(recipe.actions);
    return {std::move(recipe), {}};
  } catch (const RecipeError& error) {
    return {std::nullopt, error.what()};
  } catch (const RecipeLimitError& error) {
    return {std::nullopt, error.what()};
  } catch (const json::parse_error& error) {
    return {std::nullopt, "the recipe is not JSON: " + ParserMessage(error.what())};
  } catch (const json::exception& error) {
    return {std::nullopt, "the recipe cannot be read: " + ParserMessage(error.what())};
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("out of memory: no room for the recipe's actions");
  }
}

}  // namespace chaosplane::session
