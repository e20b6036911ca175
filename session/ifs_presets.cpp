// SPDX-License-Identifier: MIT
#include "session/ifs_presets.h"

#include <algorithm>

namespace chaosplane::session {
namespace {

using files::IfsMap;

// Each map as a b c d e f p, the order of the .ifs files and of the sources.
constexpr IfsMap kFern[] = {{{0, 0, 0, .16, 0, 0}, .01},
                            {{.85, .04, -.04, .85, 0, 1.6}, .85},
                            {{.2, -.26, .23, .22, 0, 1.6}, .07},
                            {{-.15, .28, .26, .24, 0, .44}, .07}};

// All three maps share a b c d and differ only in e and f; .33 + .33 + .34 make 1.
constexpr IfsMap kSierpinski[] = {
    {{.5, 0, 0, .5, 1, 1}, .33}, {{.5, 0, 0, .5, 1, 50}, .33}, {{.5, 0, 0, .5, 50, 50}, .34}};

// The second map flips the signs of a and d of the first; each has p .5.
constexpr IfsMap kDragon[] = {{{.5, -.5, .5, .5, 0, 0}, .5}, {{-.5, -.5, .5, -.5, 1, 0}, .5}};

// Its first map equals kDragon's first; only the second differs.
constexpr IfsMap kLevyC[] = {{{.5, -.5, .5, .5, 0, 0}, .5}, {{.5, .5, -.5, .5, .5, .5}, .5}};

// .10 + .35 + .35 + .20 make 1.
constexpr IfsMap kMaple[] = {{{.14, .01, 0, .51, -.08, -1.31}, .10},
                             {{.43, .52, -.45, .50, 1.49, -.75}, .35},
                             {{.45, -.49, .47, .47, -1.62, -.74}, .35},
                             {{.49, 0, 0, .51, .02, 1.62}, .20}};

// .895652 + .052174 + .052174 make 1.000000 to six places.
constexpr IfsMap kSpiral[] = {{{.787879, -.424242, .242424, .859848, 1.758647, 1.408065}, .895652},
                              {{-.121212, .257576, .151515, .053030, -6.721654, 1.377236}, .052174},
                              {{.181818, -.136364, .090909, .181818, 6.086107, 1.568035}, .052174}};

// .05 + .4 + .4 + .15 make 1; the middle two maps differ only in the signs of b and c.
constexpr IfsMap kTree[] = {{{0, 0, 0, .5, 0, 0}, .05},
                            {{.42, -.42, .42, .42, 0, .2}, .4},
                            {{.42, .42, -.42, .42, 0, .2}, .4},
                            {{.1, 0, 0, .1, 0, .2}, .15}};

// .747826 + .252174 make 1.
constexpr IfsMap kCrystal[] = {
    {{.696970, -.481061, -.393939, -.662879, 2.147003, 10.310288}, .747826},
    {{.090909, -.443182, .515152, -.094697, 4.286558, 2.925762}, .252174}};

// Five maps whose p add to 1: 2 * .151515 + 2 * .253788 + .189394.
constexpr IfsMap kKoch[] = {{{.307692, 0, 0, .294118, 4.119164, 1.604278}, .151515},
                            {{.192308, -.205882, .653846, .088235, -.688840, 5.978916}, .253788},
                            {{-.192308, .205882, .653846, .088235, .668580, 5.962514}, .253788},
                            {{.307692, 0, 0, .294118, -4.136530, 1.604278}, .151515},
                            {{.384615, 0, 0, -.294118, -.007718, 2.941176}, .189394}};

// One source text shared by two presets below.
constexpr std::string_view kFractint = "Fractint's fractint.ifs";

// IfsPresets gives this order; FindIfsPreset takes the first entry of a name, so a repeated name
// would hide the later one.
const IfsPreset kPresets[] = {
    {"fern", "Barnsley, Fractals Everywhere (1988), the fern; fractint.ifs \"fern\"", kFern},
    {"sierpinski", "Barnsley, Fractals Everywhere (1988), the Sierpinski triangle", kSierpinski},
    {"dragon", "Heighway's dragon as in Edgar, Measure, Topology, and Fractal Geometry (1990)",
     kDragon},
    {"levy-c", "Levy's C curve (1938) as in Peitgen, Juergens and Saupe, Chaos and Fractals (1992)",
     kLevyC},
    {"maple", "the maple leaf of Barnsley's IFS collections", kMaple},
    {"spiral", kFractint, kSpiral},
    {"tree", "Barnsley, Fractals Everywhere (1988), the tree; fractint.ifs \"tree\"", kTree},
    {"crystal", kFractint, kCrystal},
    {"koch", "fractint.ifs \"koch3\"", kKoch},
};

}  // namespace

// A span over the static table, valid for the whole run.
std::span<const IfsPreset> IfsPresets() { return kPresets; }

std::optional<IfsPreset> FindIfsPreset(std::string_view name) {
  // A linear scan with exact comparison: "Fern" does not find "fern".
  const auto found = std::find_if(std::begin(kPresets), std::end(kPresets),
                                  [name](const IfsPreset& preset) { return preset.name == name; });
  // A copy of the entry, or nullopt when no name matches.
  return found == std::end(kPresets) ? std::nullopt : std::optional(*found);
}

}  // namespace chaosplane::session
