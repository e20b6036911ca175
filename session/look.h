// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/palette.h"
#include "session/controls.h"

namespace chaosplane::session {

// The palette look's settings as the user gave them: the window's Colour
// dialog, the renderer's options and the recipe's "look" action all hold
// these values, and a picture is painted from them alone.
// (The painter's own ColorBy and Tone stay out of this header: the window
// has a Tone of its own, the sound of a finished Run.)
enum class LookColorBy : std::uint8_t { Density, Vertex };
enum class LookTone : std::uint8_t { Linear, Log, EqHist };

struct LookValues {
  // A built-in palette's name, or the palette file's name as given.
  std::string palette = "viridis";
  // A file palette's 256 entries, kept so that a replay needs no file;
  // nothing for a built-in palette.
  std::optional<Palette> fileEntries{};
  LookColorBy colorBy = LookColorBy::Density;
  // Palette positions of vertices 0, 1, ... as given; the rest take j / n.
  std::vector<double> vertexPositions{};
  double speed = 0.5;
  LookTone tone = LookTone::EqHist;
  double brightness = 1.0;
  double gamma = 1.0;
  double threshold = 0.01;
  double vibrancy = 1.0;
  PaletteColor background{0, 0, 0};
  std::int32_t supersample = 1;  // the walk is counted on a (K * N)^2 grid
  std::int32_t depth = 8;        // bits per channel of a PNG file
  friend bool operator==(const LookValues&, const LookValues&) = default;
};

// The look held on the heap, so that a recipe action stays as small as the
// others (a recipe may hold a million actions): copies share the values, which
// never change, and it compares by value.
class HeldLook {
 public:
  HeldLook() : values_(std::make_shared<const LookValues>()) {}
  HeldLook(LookValues values)  // NOLINT(google-explicit-constructor): stands for the values
      : values_(std::make_shared<const LookValues>(std::move(values))) {}
  operator const LookValues&() const { return *values_; }  // NOLINT(google-explicit-constructor)
  const LookValues& Values() const { return *values_; }
  friend bool operator==(const HeldLook& a, const HeldLook& b) {
    return a.values_ == b.values_ || *a.values_ == *b.values_;
  }

 private:
  std::shared_ptr<const LookValues> values_;
};

// clang-format off
//                                                name                lowest highest start  lowest, highest and start as text whole  positions decimals
inline constexpr Control VertexPositionControl{   "vertex position",   0,     1,      0,     "0",    "1",    "0",             false, 1000,     3};
inline constexpr Control ColorSpeedControl{       "colour speed",      0,     1,      0.5,   "0",    "1",    "0.5",           false, 1000,     3};
inline constexpr Control BrightnessControl{       "brightness",        0,     100,    1,     "0",    "100",  "1",             false, 100,      2, true};
inline constexpr Control GammaControl{            "gamma",             0.1,   10,     1,     "0.1",  "10",   "1",             false, 100,      2};
inline constexpr Control GammaThresholdControl{   "gamma threshold",   0,     1,      0.01,  "0",    "1",    "0.01",          false, 1000,     3};
inline constexpr Control VibrancyControl{         "vibrancy",          0,     1,      1,     "0",    "1",    "1",             false, 100,      2};
inline constexpr Control SupersampleControl{      "supersample",       1,     4,      1,     "1",    "4",    "1",             true,  1,        0};
// clang-format on

// Most vertex positions a look gives: one per vertex slot.
inline constexpr std::size_t MaxVertexPositions = 100;

// The names as options and recipes write them.
std::string_view ColorByName(LookColorBy colorBy);
std::string_view ToneName(LookTone tone);
std::optional<LookColorBy> FindColorBy(std::string_view name);
std::optional<LookTone> FindTone(std::string_view name);

// "rrggbb", and its reading (six hex digits, either case).
std::string HexColor(const PaletteColor& color);
std::optional<PaletteColor> ParseHexColor(std::string_view text);

// The palette the look paints with: the file's entries, or the built-in one.
Palette PaletteOf(const LookValues& look);

// Why the values could not make a picture (a number out of its range, an
// unknown palette name, a depth other than 8 or 16), or nothing.
std::optional<std::string> LookProblem(const LookValues& look);

}  // namespace chaosplane::session
