// SPDX-License-Identifier: MIT
#include "session/look.h"

#include <algorithm>
#include <cmath>

namespace chaosplane::session {
namespace {

// The tables are indexed by enumerator value. ColorByName casts the enum to an index and
// FindColorBy casts the index back, so their order must match LookColorBy and LookTone.
constexpr std::string_view kColorByNames[] = {"density", "vertex"};
constexpr std::string_view kToneNames[] = {"linear", "log", "eq-hist"};

// Gives the value 0 to 15 of one hex digit in either case, and nothing for any other character.
std::optional<std::uint8_t> HexDigit(char digit) {
  if (digit >= '0' && digit <= '9') {
    return static_cast<std::uint8_t>(digit - '0');
  }
  if (digit >= 'a' && digit <= 'f') {
    return static_cast<std::uint8_t>(digit - 'a' + 10);
  }
  if (digit >= 'A' && digit <= 'F') {
    return static_cast<std::uint8_t>(digit - 'A' + 10);
  }
  return std::nullopt;
}

// "gamma must lie 0.1 to 10", or nothing for a value in range.
std::optional<std::string> OutOfRange(const Control& control, double value) {
  // The message joins the control's name with its LimitText, so it always quotes the control's own
  // limits.
  if (control.Contains(value)) {
    return std::nullopt;
  }
  return std::string(control.name) + " must lie " + control.LimitText();
}

}  // namespace

// The enumerator's value is used directly as the index into the name table.
std::string_view ColorByName(LookColorBy colorBy) {
  return kColorByNames[static_cast<std::size_t>(colorBy)];
}

std::string_view ToneName(LookTone tone) { return kToneNames[static_cast<std::size_t>(tone)]; }

// Exact match only: "vertex" is found at index 1 and becomes LookColorBy::Vertex, while "Vertex"
// gives nothing.
std::optional<LookColorBy> FindColorBy(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kColorByNames); ++i) {
    if (kColorByNames[i] == name) {
      return static_cast<LookColorBy>(i);
    }
  }
  return std::nullopt;
}

std::optional<LookTone> FindTone(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kToneNames); ++i) {
    if (kToneNames[i] == name) {
      return static_cast<LookTone>(i);
    }
  }
  return std::nullopt;
}

// Each channel gives its high nibble, then its low nibble, in lowercase. For example, channel 171
// gives 171 >> 4 = 10, written 'a', and 171 & 15 = 11, written 'b', so "ab".
std::string HexColor(const PaletteColor& color) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t channel : color) {
    text += kDigits[channel >> 4];
    text += kDigits[channel & 15];
  }
  return text;
}

// Needs exactly six characters; any non-hex character, sign or space gives nothing.
std::optional<PaletteColor> ParseHexColor(std::string_view text) {
  if (text.size() != 6) {
    return std::nullopt;
  }
  PaletteColor color{};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto digit = HexDigit(text[i]);
    if (!digit) {
      return std::nullopt;
    }
    // The index i / 2 picks the channel, and each digit shifts the channel up by 16 before adding
    // itself. For "ff8000", channel 0 becomes 15 * 16 + 15 = 255, channel 1 becomes 8 * 16 + 0 =
    // 128, and channel 2 stays 0.
    color[i / 2] = static_cast<std::uint8_t>(color[i / 2] * 16 + *digit);
  }
  return color;
}

// A file palette's stored entries win over the name. An unknown built-in name falls back to a
// default-constructed Palette, and LookProblem reports that case.
Palette PaletteOf(const LookValues& look) {
  if (look.fileEntries) {
    return *look.fileEntries;
  }
  return BuiltInPalette(look.palette).value_or(Palette{});
}

// The checks run in a fixed order and only the first problem found is reported.
std::optional<std::string> LookProblem(const LookValues& look) {
  if (!look.fileEntries && !BuiltInPalette(look.palette)) {
    return "the palette " + look.palette + " is not a built-in one";
  }
  // The count is checked before any single position is.
  if (look.vertexPositions.size() > MaxVertexPositions) {
    return "at most " + std::to_string(MaxVertexPositions) + " vertex positions";
  }
  for (const double position : look.vertexPositions) {
    if (auto problem = OutOfRange(VertexPositionControl, position)) {
      return problem;
    }
  }
  // Pairing each number with its control lets one loop check them all. The supersample is widened
  // to double so that Contains can take it.
  const std::pair<const Control*, double> numbers[] = {
      {&ColorSpeedControl, look.speed},
      {&BrightnessControl, look.brightness},
      {&GammaControl, look.gamma},
      {&GammaThresholdControl, look.threshold},
      {&VibrancyControl, look.vibrancy},
      {&SupersampleControl, static_cast<double>(look.supersample)},
  };
  for (const auto& [control, value] : numbers) {
    if (auto problem = OutOfRange(*control, value)) {
      return problem;
    }
  }
  // Depth has no Control entry, so it is checked here against its only two values.
  if (look.depth != 8 && look.depth != 16) {
    return std::string("the depth must be 8 or 16");
  }
  return std::nullopt;
}

}  // namespace chaosplane::session
