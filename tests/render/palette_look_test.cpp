// SPDX-License-Identifier: MIT
// The palette look held to a model of its arithmetic written from the
// definitions: every tone, both ways of colouring, supersampling, 8 and 16
// bits, the gamma threshold on either side, vibrancy and the background.
#include "render/palette_look.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "case_name.h"
#include "look_model.h"

namespace chaosplane {
namespace {

using testing::LookGrid;
using testing::ModelLook;

// Counts a tone may see: about a third empty, most small, some in the
// thousands and, with large, a few beyond four million (which the tone's
// dense table does not hold) with repeats among them. Colour sums are at most
// 255 a each, as the walk's are.
LookGrid MakeGrid(std::int32_t fine, std::uint32_t seed, bool large) {
  LookGrid grid{fine, {}, {}};
  std::uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525U + 1013904223U;
    return state >> 8;
  };
  const auto cells = static_cast<std::size_t>(fine) * static_cast<std::size_t>(fine);
  for (std::size_t i = 0; i < cells; ++i) {
    const std::uint32_t kind = next() % 10;
    std::int32_t count = 0;
    if (kind >= 3 && kind < 8) {
      count = static_cast<std::int32_t>(1 + next() % 40);
    } else if (kind == 8) {
      count = static_cast<std::int32_t>(1000 + next() % 5000);
    } else if (kind == 9) {
      count = large ? static_cast<std::int32_t>(4'194'304 + (next() % 3) * 1'000'003)
                    : static_cast<std::int32_t>(1 + next() % 3);
    }
    grid.counts.push_back(count);
    for (int ch = 0; ch < 3; ++ch) {
      const std::uint64_t most = std::uint64_t{255} * static_cast<std::uint64_t>(count);
      grid.sums.push_back(most == 0 ? std::uint64_t{0} : next() % (most + 1));
    }
  }
  return grid;
}

// A palette whose neighbouring entries differ in every channel.
Palette Ramp() {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                  static_cast<std::uint8_t>((i * 7) % 256)};
  }
  return palette;
}

struct LookCase {
  std::string name;
  LookSettings settings;
  bool large;
  const char* palette;  // a built-in name, or null for Ramp()
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

LookSettings Settings(ColorBy by, ToneMap tone, std::int32_t k, std::int32_t depth, double gamma,
                      double threshold, double vibrancy, double brightness = 1.0,
                      PaletteColor background = {0, 0, 0}) {
  LookSettings settings;
  settings.colorBy = by;
  settings.tone = tone;
  settings.supersample = k;
  settings.depth = depth;
  settings.gamma = gamma;
  settings.gammaThreshold = threshold;
  settings.vibrancy = vibrancy;
  settings.brightness = brightness;
  settings.background = background;
  return settings;
}

constexpr ColorBy D = ColorBy::Density;
constexpr ColorBy V = ColorBy::Vertex;

const LookCase Cases[] = {
    {"density_linear_k1_8", Settings(D, ToneMap::Linear, 1, 8, 1, 0.01, 1), false, "viridis"},
    {"density_log_k2_16", Settings(D, ToneMap::Log, 2, 16, 2.2, 0.01, 1), false, "magma"},
    {"density_eqhist_k3_8_background",
     Settings(D, ToneMap::EqHist, 3, 8, 0.5, 0.01, 1, 1, {10, 20, 30}), false, "turbo"},
    {"density_eqhist_k1_16_bright_large", Settings(D, ToneMap::EqHist, 1, 16, 1, 0.01, 1, 2.5),
     true, nullptr},
    {"density_log_k3_16_large", Settings(D, ToneMap::Log, 3, 16, 1, 0.01, 1), true, "twilight"},
    {"density_linear_k2_8_large", Settings(D, ToneMap::Linear, 2, 8, 3, 0.01, 1, 40), true,
     nullptr},
    {"vertex_linear_k1_8", Settings(V, ToneMap::Linear, 1, 8, 1, 0.01, 1), false, nullptr},
    {"vertex_log_k2_8_below_threshold",
     Settings(V, ToneMap::Log, 2, 8, 2, 0.5, 0.5, 1, {255, 128, 0}), false, nullptr},
    {"vertex_eqhist_k3_16_vibrancy0", Settings(V, ToneMap::EqHist, 3, 16, 2.2, 0.01, 0), false,
     nullptr},
    {"vertex_eqhist_k1_16_threshold0", Settings(V, ToneMap::EqHist, 1, 16, 3, 0, 0.5), false,
     nullptr},
    {"vertex_linear_k2_16_large", Settings(V, ToneMap::Linear, 2, 16, 2, 0.01, 1, 1, {0, 0, 90}),
     true, nullptr},
    {"vertex_log_k1_8_vibrancy0_large", Settings(V, ToneMap::Log, 1, 8, 1, 0.2, 0), true, nullptr},
    {"vertex_eqhist_k2_8_bright",
     Settings(V, ToneMap::EqHist, 2, 8, 1.5, 0.01, 0.5, 3, {0, 0, 255}), false, nullptr},
    {"vertex_eqhist_k3_8_above_threshold",
     Settings(V, ToneMap::EqHist, 3, 8, 0.4, 0.001, 1, 1, {200, 200, 200}), true, nullptr},
    {"vertex_defaults", Settings(V, ToneMap::EqHist, 1, 8, 1, 0.01, 1), false, nullptr},
};

class PaletteLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(PaletteLookTest, PaintsAsTheModel) {
  const LookCase& look = GetParam();
  const std::int32_t side = 7;
  std::uint32_t seed = 2166136261U;
  for (const char c : look.name) {
    seed = (seed ^ static_cast<unsigned char>(c)) * 16777619U;
  }
  const LookGrid grid = MakeGrid(side * look.settings.supersample, seed, look.large);
  const Palette palette = look.palette != nullptr ? *BuiltInPalette(look.palette) : Ramp();
  const LookPicture picture =
      PaintLook(grid.counts.data(), grid.sums.data(), grid.fine, palette, look.settings);
  EXPECT_EQ(picture.side, side);
  EXPECT_EQ(picture.depth, look.settings.depth);
  const std::vector<std::uint16_t> expected = ModelLook(grid, palette, look.settings);
  ASSERT_EQ(picture.rgb.size(), expected.size());
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (picture.rgb[i] != expected[i] && mismatches++ < 5) {
      ADD_FAILURE() << "pixel " << i / 3 << " channel " << i % 3 << ": " << picture.rgb[i]
                    << ", the model " << expected[i];
    }
  }
  EXPECT_EQ(mismatches, 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteLookTest, ::testing::ValuesIn(Cases), testing::CaseName());

// Colour by vertex with K = 1 is painted in tiles of 64 x 64 pixels: a side
// of 70 has full and partial tiles both ways, and the counts beyond the dense
// table's bound reach the sorted list.
TEST(PaletteLookEdges, VertexLookAcrossTilesPaintsAsTheModel) {
  const LookGrid grid = MakeGrid(70, 977, true);
  const LookSettings cases[] = {
      Settings(V, ToneMap::EqHist, 1, 8, 1, 0.01, 1),
      Settings(V, ToneMap::EqHist, 1, 16, 2.2, 0.01, 0.5, 1, {30, 140, 255}),
      Settings(V, ToneMap::Linear, 1, 16, 3, 0, 1, 1, {0, 0, 90}),
      Settings(V, ToneMap::Log, 1, 8, 0.45, 0.3, 0, 3, {255, 128, 0}),
  };
  for (const LookSettings& settings : cases) {
    const LookPicture picture =
        PaintLook(grid.counts.data(), grid.sums.data(), grid.fine, Ramp(), settings);
    const std::vector<std::uint16_t> expected = ModelLook(grid, Ramp(), settings);
    ASSERT_EQ(picture.rgb.size(), expected.size());
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      mismatches += picture.rgb[i] != expected[i] ? 1U : 0U;
    }
    EXPECT_EQ(mismatches, 0U) << "gamma " << settings.gamma << ", vibrancy " << settings.vibrancy;
  }
}

// An empty grid has no largest count and no nonzero cell: every pixel is the
// background, in both ways of colouring and every tone.
TEST(PaletteLookEdges, EmptyGridIsTheBackground) {
  const LookGrid grid{6, std::vector<std::int32_t>(36, 0), std::vector<std::uint64_t>(108, 0)};
  for (const ColorBy by : {D, V}) {
    for (const ToneMap tone : {ToneMap::Linear, ToneMap::Log, ToneMap::EqHist}) {
      const LookSettings settings = Settings(by, tone, 2, 16, 1, 0.01, 1, 1, {1, 2, 255});
      const LookPicture picture =
          PaintLook(grid.counts.data(), grid.sums.data(), grid.fine, Ramp(), settings);
      ASSERT_EQ(picture.rgb.size(), 27U);
      for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        EXPECT_EQ(picture.rgb[i], 257);
        EXPECT_EQ(picture.rgb[i + 1], 514);
        EXPECT_EQ(picture.rgb[i + 2], 65535);
      }
    }
  }
}

// A fine grid that repeats each cell of a coarse one K x K times has the same
// tone values in every tone, so its density picture at supersampling K is the
// coarse grid's picture at K = 1.
TEST(PaletteLookEdges, RepeatedCellsSupersampleToTheCoarsePicture) {
  const LookGrid coarse = MakeGrid(9, 31, true);
  for (const ToneMap tone : {ToneMap::Linear, ToneMap::Log, ToneMap::EqHist}) {
    for (const std::int32_t k : {2, 3}) {
      LookGrid fine{9 * k, {}, {}};
      for (std::int32_t x = 0; x < fine.fine; ++x) {
        for (std::int32_t y = 0; y < fine.fine; ++y) {
          fine.counts.push_back(coarse.counts[static_cast<std::size_t>((x / k) * 9 + y / k)]);
        }
      }
      const Palette palette = *BuiltInPalette("inferno");
      const LookSettings one = Settings(D, tone, 1, 16, 1.7, 0.01, 1, 1, {40, 50, 60});
      LookSettings many = one;
      many.supersample = k;
      EXPECT_EQ(PaintLook(fine.counts.data(), nullptr, fine.fine, palette, many).rgb,
                PaintLook(coarse.counts.data(), nullptr, coarse.fine, palette, one).rgb)
          << "K = " << k;
    }
  }
}

// Pixels are written in image order, row y then x, from the x-major grid.
TEST(PaletteLookEdges, PicturesAreInImageOrder) {
  // 3 x 3 grid, one nonzero cell at x = 2, y = 0: the top row's last pixel.
  std::vector<std::int32_t> counts(9, 0);
  counts[2 * 3 + 0] = 5;
  const LookSettings settings = Settings(D, ToneMap::Linear, 1, 8, 1, 0.01, 1, 1, {0, 0, 0});
  const LookPicture picture =
      PaintLook(counts.data(), nullptr, 3, *BuiltInPalette("gray"), settings);
  for (std::size_t pixel = 0; pixel < 9; ++pixel) {
    EXPECT_EQ(picture.rgb[pixel * 3], pixel == 2 ? 255 : 0) << "pixel " << pixel;
  }
}

TEST(PaletteLookEdges, RefusesAnInconsistentCall) {
  const std::vector<std::int32_t> counts(25, 1);
  LookSettings settings;
  settings.supersample = 2;
  EXPECT_THROW(PaintLook(counts.data(), nullptr, 5, Ramp(), settings), std::invalid_argument);
  settings.supersample = 1;
  settings.depth = 12;
  EXPECT_THROW(PaintLook(counts.data(), nullptr, 5, Ramp(), settings), std::invalid_argument);
  settings.depth = 8;
  settings.colorBy = ColorBy::Vertex;
  EXPECT_THROW(PaintLook(counts.data(), nullptr, 5, Ramp(), settings), std::invalid_argument);
}

}  // namespace
}  // namespace chaosplane
