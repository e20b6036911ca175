// SPDX-License-Identifier: MIT
#include "session/recipe_look.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "session/recipe.h"

namespace chaosplane::session {

// A recipe of a million actions must stay small: the look is held on the heap.
static_assert(sizeof(SetLook) <= sizeof(SetChoiceRule));

namespace {

using nlohmann::json;

// A value as a message shows it, cut short.
std::string Shown(const json& value) {
  // The value is dumped compactly, with invalid UTF-8 replaced, then cut to 40 bytes plus "...". A
  // 50-byte dump therefore shows its first 40 bytes followed by "...".
  constexpr std::size_t kLongest = 40;
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  return text.size() > kLongest ? text.substr(0, kLongest) + "..." : text;
}

// Reads one key after another, keeping the first problem.
class LookReader {
 public:
  explicit LookReader(const json& object) : object_(object) {}

  // CheckKeys runs first, so an unknown or missing key is the message reported. Once problem_ is
  // set, Value returns null to every later reader, so each reader falls back to its default and
  // only the first problem survives.
  LookRead Read() {
    LookValues look;
    CheckKeys();
    look.palette = Text("palette");
    if (object_.contains("entries")) {
      look.fileEntries = Entries();
    }
    // Named returns nothing on failure, so value_or keeps LookValues' default; Read returns
    // nullopt in that case anyway.
    look.colorBy = Named("color-by", FindColorBy, "density or vertex").value_or(look.colorBy);
    look.vertexPositions = Positions();
    look.speed = Real("color-speed", ColorSpeedControl);
    look.tone = Named("tone", FindTone, "linear, log or eq-hist").value_or(look.tone);
    look.brightness = Real("brightness", BrightnessControl);
    look.gamma = Real("gamma", GammaControl);
    look.threshold = Real("gamma-threshold", GammaThresholdControl);
    look.vibrancy = Real("vibrancy", VibrancyControl);
    look.background = Color("background").value_or(look.background);
    // The cast keeps the value as written, since Real accepts only a whole number when the control
    // is whole.
    look.supersample = static_cast<std::int32_t>(Real("supersample", SupersampleControl));
    look.depth = Depth();
    if (!problem_.empty()) {
      return {std::nullopt, problem_};
    }
    // The palette name is checked only after every value is valid. With entries, any name is
    // accepted; without them, the name must be built-in.
    if (!look.fileEntries && !BuiltInPalette(look.palette)) {
      return {std::nullopt,
              "\"palette\" must be a built-in palette's name, or come with its "
              "\"entries\", got " +
                  Shown(json(look.palette))};
    }
    return {std::move(look), {}};
  }

 private:
  // Every key is required except "entries". CheckKeys uses this list both to reject unknown keys
  // and to find missing ones.
  static constexpr std::string_view kKeys[] = {
      "palette",    "entries", "color-by",        "vertex-colors", "color-speed",
      "tone",       "gamma",   "gamma-threshold", "vibrancy",      "background",
      "brightness", "depth",   "supersample"};

  void Fail(const std::string& what) {
    if (problem_.empty()) {
      problem_ = what;
    }
  }

  void CheckKeys() {
    // "action" is allowed because the action object carries its own type under that key.
    for (const auto& [key, value] : object_.items()) {
      if (key != "action" &&
          std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
        Fail("has an unknown key " + Shown(json(key)));
      }
    }
    for (const std::string_view key : kKeys) {
      if (key != "entries" && !object_.contains(key)) {
        Fail("lacks its \"" + std::string(key) + "\"");
      }
    }
  }

  // The key's value, or nothing once a problem is known.
  const json* Value(const char* key) {
    const auto found = object_.find(key);
    // Returns null both for an absent key and for any key once a problem is known; this is what
    // stops every check after the first failure.
    return problem_.empty() && found != object_.end() ? &*found : nullptr;
  }

  std::string Text(const char* key) {
    const json* value = Value(key);
    if (value != nullptr && !value->is_string()) {
      Fail(std::string("\"") + key + "\" must be a text, got " + Shown(*value));
    }
    // An empty text is returned on failure; Read then discards it.
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
  }

  template <typename Find>
  auto Named(const char* key, Find find, const char* names) -> decltype(find("")) {
    const json* value = Value(key);
    if (value == nullptr) {
      return std::nullopt;
    }
    const auto found = value->is_string() ? find(value->get<std::string>()) : std::nullopt;
    if (!found) {
      Fail(std::string("\"") + key + "\" must be " + names + ", got " + Shown(*value));
    }
    return found;
  }

  double Real(const char* key, const Control& control) {
    const json* value = Value(key);
    if (value == nullptr) {
      return control.start;
    }
    // A whole control needs a JSON integer. For example, 2.0 parses as a float and is refused even
    // though its value is whole.
    const bool fits = control.whole ? value->is_number_integer() : value->is_number();
    if (!fits || !control.Contains(value->get<double>())) {
      Fail(std::string("\"") + key + "\" must be " +
           (control.whole ? "a whole number " : "a number ") + control.LimitText() + ", got " +
           Shown(*value));
      return control.start;
    }
    return value->get<double>();
  }

  std::optional<PaletteColor> Color(const char* key) {
    const json* value = Value(key);
    if (value == nullptr) {
      return std::nullopt;
    }
    const auto color = value->is_string() ? ParseHexColor(value->get<std::string>()) : std::nullopt;
    if (!color) {
      Fail(std::string("\"") + key + "\" must be six hex digits RRGGBB, got " + Shown(*value));
    }
    return color;
  }

  std::int32_t Depth() {
    const json* value = Value("depth");
    if (value == nullptr) {
      return 8;
    }
    // Only the integers 8 and 16 are accepted; anything else, 8.0 included, fails.
    if (!value->is_number_integer() || (*value != 8 && *value != 16)) {
      Fail("\"depth\" must be 8 or 16, got " + Shown(*value));
      return 8;
    }
    return value->get<std::int32_t>();
  }

  std::vector<double> Positions() {
    const json* value = Value("vertex-colors");
    if (value == nullptr) {
      return {};
    }
    // An empty list passes, because all_of is true on no items, and gives an empty vector.
    const bool fits =
        value->is_array() && value->size() <= MaxVertexPositions &&
        std::all_of(value->begin(), value->end(), [](const json& item) {
          return item.is_number() && VertexPositionControl.Contains(item.get<double>());
        });
    if (!fits) {
      Fail("\"vertex-colors\" must be a list of at most " + std::to_string(MaxVertexPositions) +
           " numbers from " + VertexPositionControl.RangeText() + ", got " + Shown(*value));
      return {};
    }
    return value->get<std::vector<double>>();
  }

  Palette Entries() {
    const json* value = Value("entries");
    // Entries runs only when "entries" is present, so a null value here means an earlier problem
    // is already recorded; no new one is added.
    Palette palette{};
    const bool fits = value != nullptr && value->is_array() && value->size() == palette.size() &&
                      std::all_of(value->begin(), value->end(), [](const json& item) {
                        return item.is_string() && ParseHexColor(item.get<std::string>());
                      });
    if (!fits) {
      if (value != nullptr) {
        Fail("\"entries\" must be a list of 256 colours RRGGBB, got " + Shown(*value));
      }
      return palette;
    }
    // Each entry was checked above to parse, so each dereferenced result holds a colour.
    for (std::size_t i = 0; i < palette.size(); ++i) {
      palette[i] = *ParseHexColor((*value)[i].get<std::string>());
    }
    return palette;
  }

  const json& object_;
  std::string problem_;
};

}  // namespace

// Writes all thirteen keys that ReadLook checks for, with "entries" only when fileEntries is set,
// so ReadLook reads back what this writes. The "action" key is left to the caller.
void WriteLook(const LookValues& look, json& object) {
  object["palette"] = look.palette;
  if (look.fileEntries) {
    json entries = json::array();
    for (const PaletteColor& color : *look.fileEntries) {
      entries.push_back(HexColor(color));
    }
    object["entries"] = std::move(entries);
  }
  object["color-by"] = std::string(ColorByName(look.colorBy));
  object["vertex-colors"] = look.vertexPositions;
  object["color-speed"] = look.speed;
  object["tone"] = std::string(ToneName(look.tone));
  object["brightness"] = look.brightness;
  object["gamma"] = look.gamma;
  object["gamma-threshold"] = look.threshold;
  object["vibrancy"] = look.vibrancy;
  object["background"] = HexColor(look.background);
  object["supersample"] = look.supersample;
  object["depth"] = look.depth;
}

// A fresh reader is made for each call, so no problem carries over from one action to the next.
LookRead ReadLook(const json& object) { return LookReader(object).Read(); }

}  // namespace chaosplane::session
