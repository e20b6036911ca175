// SPDX-License-Identifier: MIT
// The built-in palettes against values read from matplotlib 3.6 when their
// tables were made, and the spreading of a file's n colours over 256 entries.
#include "render/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "render/palette_look.h"

namespace chaosplane {
namespace {

TEST(BuiltInPaletteTest, NamesEachPaletteOnceAndOnlyThose) {
  const std::vector<std::string_view> names(BuiltInPaletteNames().begin(),
                                            BuiltInPaletteNames().end());
  EXPECT_EQ(names, (std::vector<std::string_view>{"viridis", "magma", "inferno", "plasma",
                                                  "cividis", "turbo", "twilight", "hsv", "gray"}));
  for (const std::string_view name : names) {
    EXPECT_TRUE(BuiltInPalette(name)) << name;
  }
  EXPECT_FALSE(BuiltInPalette("Viridis"));
  EXPECT_FALSE(BuiltInPalette("jet"));
  EXPECT_FALSE(BuiltInPalette(""));
}

struct Entry {
  const char* palette;
  std::size_t index;
  PaletteColor color;
};

// cmap(i / 255, bytes=True) as matplotlib 3.6.3 printed it.
TEST(BuiltInPaletteTest, EntriesAreMatplotlibs) {
  const Entry entries[] = {
      {"viridis", 0, {68, 1, 84}},       {"viridis", 128, {32, 144, 140}},
      {"viridis", 255, {253, 231, 36}},  {"magma", 0, {0, 0, 3}},
      {"inferno", 255, {252, 254, 164}}, {"plasma", 128, {203, 71, 119}},
      {"cividis", 0, {0, 34, 77}},       {"turbo", 100, {63, 245, 138}},
      {"turbo", 255, {122, 4, 2}},       {"twilight", 0, {225, 216, 226}},
      {"twilight", 128, {47, 19, 54}},   {"twilight", 255, {225, 216, 225}},
      {"hsv", 255, {255, 0, 23}},        {"gray", 100, {100, 100, 100}},
  };
  for (const Entry& entry : entries) {
    EXPECT_EQ((*BuiltInPalette(entry.palette))[entry.index], entry.color)
        << entry.palette << "[" << entry.index << "]";
  }
}

// With K = 1, 8 bits and the linear tone, a cell of count k in a grid whose
// largest count is 10 takes matplotlib's cmap(k / 10, bytes=True): the look
// picks entry floor(t 256) as matplotlib's 256-entry colormaps do.
TEST(BuiltInPaletteTest, DensityColoursAreMatplotlibsAtTheSameValue) {
  struct Row {
    const char* palette;
    std::vector<PaletteColor> colors;  // cmap(k / 10) for k = 1..10
  };
  const Row rows[] = {
      {"viridis",
       {{72, 35, 116},
        {64, 67, 135},
        {52, 94, 141},
        {41, 120, 142},
        {32, 144, 140},
        {34, 167, 132},
        {68, 190, 112},
        {121, 209, 81},
        {189, 222, 38},
        {253, 231, 36}}},
      {"turbo",
       {{68, 88, 203},
        {62, 155, 254},
        {24, 213, 204},
        {70, 247, 131},
        {164, 252, 59},
        {225, 220, 55},
        {253, 163, 48},
        {239, 90, 17},
        {195, 36, 2},
        {122, 4, 2}}},
      {"hsv",
       {{255, 147, 0},
        {208, 255, 0},
        {61, 255, 0},
        {0, 255, 92},
        {0, 255, 245},
        {0, 116, 255},
        {37, 0, 255},
        {184, 0, 255},
        {255, 0, 171},
        {255, 0, 23}}},
  };
  const std::vector<std::int32_t> counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0};
  LookSettings settings;
  settings.tone = ToneMap::Linear;
  for (const Row& row : rows) {
    // A 4 x 4 grid: counts 1..10 fill columns 0, 1 and half of 2.
    const LookPicture picture =
        PaintLook(counts.data(), nullptr, 4, *BuiltInPalette(row.palette), settings);
    for (std::size_t k = 0; k < 10; ++k) {
      const std::size_t pixel = (k % 4) * 4 + k / 4;  // cell (k / 4, k % 4), row y = k % 4
      const PaletteColor got = {static_cast<std::uint8_t>(picture.rgb[pixel * 3]),
                                static_cast<std::uint8_t>(picture.rgb[pixel * 3 + 1]),
                                static_cast<std::uint8_t>(picture.rgb[pixel * 3 + 2])};
      EXPECT_EQ(got, row.colors[k]) << row.palette << " at " << k + 1 << "/10";
    }
  }
}

std::vector<PaletteColor> Reds(std::initializer_list<int> reds) {
  std::vector<PaletteColor> colors;
  for (const int red : reds) {
    colors.push_back({static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(255 - red), 7});
  }
  return colors;
}

struct SpreadCase {
  std::string name;
  std::vector<PaletteColor> colors;
  int (*red)(int i);  // the red of entry i, worked out by hand
};

void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

const SpreadCase SpreadCases[] = {
    // One colour fills every entry.
    {"one", Reds({200}), [](int) { return 200; }},
    // Two: f = i / 255 of the way from 0 to 255 is i.
    {"two", Reds({0, 255}), [](int i) { return i; }},
    // Three, 0 255 0: up by 2 a step to entry 127, then down from 254 at 128.
    {"three", Reds({0, 255, 0}), [](int i) { return i <= 127 ? 2 * i : 510 - 2 * i; }},
};

class SpreadPaletteTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadPaletteTest, EntriesLieBetweenTheirNeighbours) {
  const SpreadCase& spread = GetParam();
  const Palette palette = SpreadPalette(spread.colors);
  for (int i = 0; i < 256; ++i) {
    const PaletteColor& entry = palette[static_cast<std::size_t>(i)];
    EXPECT_EQ(entry[0], spread.red(i)) << "entry " << i;
    EXPECT_EQ(entry[0] + entry[1], 255) << "entry " << i;
    EXPECT_EQ(entry[2], 7) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpreadPaletteTest, ::testing::ValuesIn(SpreadCases),
                         testing::CaseName());

// 256 colours are the palette as they are.
TEST(SpreadPaletteEdges, TwoHundredFiftySixColoursStayAsTheyAre) {
  std::vector<PaletteColor> colors;
  for (int i = 0; i < 256; ++i) {
    colors.push_back({static_cast<std::uint8_t>((i * 37) % 256),
                      static_cast<std::uint8_t>((i * 101 + 3) % 256),
                      static_cast<std::uint8_t>(i)});
  }
  const Palette palette = SpreadPalette(colors);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), colors.begin()));
}

// 257 colours: entry i sits at i + i/255, between colours i and i + 1, so with
// colour j's red min(j, 255) it rounds up from entry 128 on; the last entry is
// the last colour.
TEST(SpreadPaletteEdges, TwoHundredFiftySevenColoursRoundBetweenNeighbours) {
  std::vector<PaletteColor> colors;
  for (int j = 0; j < 257; ++j) {
    colors.push_back({static_cast<std::uint8_t>(std::min(j, 255)), 0,
                      static_cast<std::uint8_t>(j == 256 ? 9 : 0)});
  }
  const Palette palette = SpreadPalette(colors);
  for (int i = 0; i < 256; ++i) {
    const int red = i < 128 ? i : std::min(i + 1, 255);
    EXPECT_EQ(palette[static_cast<std::size_t>(i)][0], red) << "entry " << i;
  }
  EXPECT_EQ(palette[254][2], 0);
  EXPECT_EQ(palette[255][2], 9);
}

TEST(SpreadPaletteEdges, NoColoursAreBlack) { EXPECT_EQ(SpreadPalette({}), Palette{}); }

}  // namespace
}  // namespace chaosplane
