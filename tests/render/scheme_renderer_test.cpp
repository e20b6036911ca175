// SPDX-License-Identifier: MIT
#include "render/scheme_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/iteration_sweep.h"
#include "reference_render.h"
#include "render/color_ramps.h"
#include "render/image_surface.h"
#include "render/scheme_names.h"

namespace chaosplane {
namespace {

// A fill colour unlike Black and White, so a pixel that no render touches shows as paper.
constexpr TColor kPaper = 0x123456;

// Records the order and number of the pixels a render sets.
class RecordingSurface final : public DrawingSurface {
 public:
  // Packs (x, y) as x * 500 + y. The positions strictly increase only when pixels arrive column by
  // column with no pixel repeated, and one out-of-order pixel clears inOrder for good.
  void SetPixel(std::int32_t x, std::int32_t y, TColor) override {
    const std::int64_t position = std::int64_t{x} * 500 + y;
    inOrder = inOrder && position > last;
    last = position;
    ++pixels;
  }
  void MoveTo(std::int32_t, std::int32_t) override {}
  void LineTo(std::int32_t, std::int32_t) override {}

  int pixels = 0;
  std::int64_t last = -1;
  bool inOrder = true;
};

class RendererTest : public ::testing::Test {
 protected:
  std::unique_ptr<PlaneState> state = std::make_unique<PlaneState>();
  std::unique_ptr<ImageSurface> surface = std::make_unique<ImageSurface>(kPaper);

  // The surface is not refilled between calls, so cells a scheme leaves unpainted keep pixels from
  // earlier renders.
  TColor Render(const std::string& scheme, std::int32_t x, std::int32_t y) {
    RenderPlane(*state, *surface, scheme);
    return surface->Pixel(x, y);
  }
};

// A fresh plane has no counts. Faux Shadows paints White inside because a zero diagonal is not
// greater than a zero cell. Row 0 and column 499 come out Black in every scheme.
TEST_F(RendererTest, EmptyGridIsBlackInEverySchemeButFauxShadows) {
  for (const std::string_view scheme : SchemeNames) {
    surface->Fill(kPaper);
    RenderPlane(*state, *surface, scheme);
    const TColor inside = scheme == "Faux Shadows" ? White : Black;
    for (std::int32_t x = 1; x < 499; ++x) {
      for (std::int32_t y = 1; y < 499; ++y) {
        ASSERT_EQ(surface->Pixel(x, y), inside) << scheme << " at " << x << "," << y;
      }
    }
    for (std::int32_t i = 0; i < 500; ++i) {
      ASSERT_EQ(surface->Pixel(i, 0), Black) << scheme;
      ASSERT_EQ(surface->Pixel(499, i), Black) << scheme;
    }
  }
}

// 250000 is every cell of the 500-cell side. 249001 = 499^2 for Faux Shadows, which skips row and
// column 0. 248004 = 498^2 for the two neighbour schemes, which skip the whole ring.
TEST_F(RendererTest, EachSchemePaintsItsCellsColumnByColumn) {
  const int expected[SchemeCount] = {250000, 250000, 250000, 250000, 249001, 250000,
                                     250000, 250000, 250000, 248004, 248004};
  for (std::size_t i = 0; i < SchemeCount; ++i) {
    RecordingSurface recorder;
    RenderPlane(*state, recorder, SchemeNames[i]);
    EXPECT_EQ(recorder.pixels, expected[i]) << SchemeNames[i];
    EXPECT_TRUE(recorder.inOrder) << SchemeNames[i];
  }
}

// Case, trailing spaces, spelling and the empty name all match nothing and paint no cell. Only the
// frame is drawn, so (0, 250) is Black while (250, 250) keeps the paper.
TEST_F(RendererTest, NamesMatchExactly) {
  for (const char* name : {"blue to red", "Blue to Red ", "Gray Nabor Shadows", ""}) {
    RecordingSurface recorder;
    RenderPlane(*state, recorder, name);
    EXPECT_EQ(recorder.pixels, 0) << name;
  }
  surface->Fill(kPaper);
  RenderPlane(*state, *surface, "Color Nabor Shadows");
  EXPECT_EQ(surface->Pixel(250, 250), kPaper);
  EXPECT_EQ(surface->Pixel(0, 250), Black);
}

// A count of M - 1 in "Blue to Red" with k = 1, across the wrapping product.
struct NearMaxCase {
  std::int32_t largest;
  TColor expected;
};

class NearMaxTest : public RendererTest, public ::testing::WithParamInterface<NearMaxCase> {};

// With multiplier 1 the cell's value is m - 1. The cell holding m itself is expected Black in
// every case.
TEST_P(NearMaxTest, BlueToRedColoursOneBelowTheLargestCount) {
  const std::int32_t m = GetParam().largest;
  state->Hits[10][10] = m;
  state->Hits[20][30] = m - 1;
  // MaxHits is set by hand because the renderer reads it, not the grid, for the cycle.
  state->MaxHits = m;
  EXPECT_EQ(Render("Blue to Red", 20, 30), GetParam().expected);
  EXPECT_EQ(surface->Pixel(10, 10), Black);
}

INSTANTIATE_TEST_SUITE_P(Values, NearMaxTest,
                         ::testing::Values(NearMaxCase{100, 0xFFEEFF}, NearMaxCase{1792, 0xFFFFFF},
                                           NearMaxCase{1198373, 0xFFFFFF},
                                           NearMaxCase{1198374, 0x010000},
                                           NearMaxCase{2000000, 0x9D0000}));

// With k = 3: "Blue to Red" gets 10 * 3 = 30, and "Red to Blue" gets (1000 - 10) * 3 = 2970 over a
// cycle of 1000.
TEST_F(RendererTest, ScaledSchemesUseTheColourMultiplier) {
  state->MaxHits = 1000;
  state->Hits[5][6] = 10;
  state->ColorMultiplier = 3;
  EXPECT_EQ(Render("Blue to Red", 5, 6), RainbowColor(30, 1000));
  EXPECT_EQ(Render("Red to Blue", 5, 6), 0xFFCAFF);  // (1000 - 10) * 3 mod 1000 = 970
  EXPECT_EQ(Render("Black to White", 5, 6), GrayColor(30, 1000));

  // 2,200,000 * 1000 wraps to -2,094,967,296.
  state->MaxHits = 2200000;
  state->Hits[5][6] = 2200000;
  state->ColorMultiplier = 1000;
  EXPECT_EQ(Render("Blue to Red", 5, 6), 0x320000);
}

// One hit gives White to Black the value (m - 1) * 1. The empty cell (9, 9) gives m and is
// expected Black.
TEST_F(RendererTest, WhiteToBlackGivesOneHitTheLevelBelowTheTop) {
  const std::pair<std::int32_t, TColor> cases[] = {{2, 0x7F7F7F}, {10, 0xE5E5E5}, {128, 0xFDFDFD}};
  for (const auto& [largest, expected] : cases) {
    state->MaxHits = largest;
    state->Hits[7][8] = 1;
    EXPECT_EQ(Render("White to Black", 7, 8), expected) << largest;
    EXPECT_EQ(surface->Pixel(9, 9), Black) << largest;
  }
}

// (11, 11) holds 4 under a diagonal of 5, so it is Black. (21, 21) ties at 5, so it is White. (10,
// 10) has an empty diagonal, so it is White. (12, 12) is empty under 4, so it is Black.
TEST_F(RendererTest, FauxShadowsDarkensCellsBelowABrighterDiagonal) {
  state->Hits[10][10] = 5;
  state->Hits[11][11] = 4;
  state->Hits[20][20] = 5;
  state->Hits[21][21] = 5;
  EXPECT_EQ(Render("Faux Shadows", 11, 11), Black);
  EXPECT_EQ(surface->Pixel(21, 21), White);
  EXPECT_EQ(surface->Pixel(10, 10), White);
  EXPECT_EQ(surface->Pixel(12, 12), Black);  // upper-left (11, 11) holds 4 > 0
}

TEST_F(RendererTest, LogSchemes) {
  state->MaxHits = 1000;
  state->Hits[30][40] = 10;
  state->Hits[31][40] = 1000;
  // L(10) = 230, L(1000) = 690, L(990) = 689.
  EXPECT_EQ(Render("Log Blue to Red", 30, 40), 0xAAFF00);
  EXPECT_EQ(surface->Pixel(50, 50), Black);
  EXPECT_EQ(Render("Log Black to White", 30, 40), 0x555555);
  EXPECT_EQ(Render("Log Red to Blue", 30, 40), 0xFFFDFF);
  EXPECT_EQ(surface->Pixel(31, 40), Black);
  EXPECT_EQ(surface->Pixel(50, 50), Black);  // L(M - 0) equals the cycle
  EXPECT_EQ(Render("Log White to Black", 30, 40), 0xFEFEFE);
}

// ln(123456789) * 100 truncates to 1863, and ln(2e9 - 123456789) * 100 truncates to 2135.
TEST_F(RendererTest, LogSchemesWithLargeCountsBypassTheTable) {
  state->MaxHits = 2000000000.0;
  state->Hits[30][40] = 123456789;
  const std::int32_t cycle = 2141;  // TruncToInt(ln 2e9 * 100)
  EXPECT_EQ(Render("Log Blue to Red", 30, 40), RainbowColor(1863, cycle));
  EXPECT_EQ(Render("Log Red to Blue", 30, 40), RainbowColor(2135, cycle));
}

// Neighbour schemes: A is the single-precision sum over the neighbours, dx
// outer, dy inner, divided by 7.
class NeighborTest : public RendererTest {
 protected:
  // Fills the whole 3x3 block around (100, 100), centre included, so tests overwrite the centre
  // afterwards.
  void SetNeighbors(std::int32_t value) {
    for (std::size_t x = 99; x <= 101; ++x) {
      for (std::size_t y = 99; y <= 101; ++y) {
        state->Hits[x][y] = value;
      }
    }
  }
};

// Dividing by 8 would give a = 7 and value 6, so the expected colour tells the divisors apart.
// With a centre of 7, (8 - 7) / 7 truncates to 0, which is expected Black.
TEST_F(NeighborTest, DivisorIsSeven) {
  SetNeighbors(7);
  state->Hits[100][100] = 1;  // A = 56 / 7 = 8, value 7 (8 would give 6)
  state->ColorMultiplier = 1000;
  EXPECT_EQ(Render("Color Neighbor Shadows", 100, 100), 0x0C0000);
  SetNeighbors(7);  // A = 8, (8 - 7) / 7 truncates to 0
  EXPECT_EQ(Render("Color Neighbor Shadows", 100, 100), Black);
}

// (99, 99) is visited first (dx = -1, dy = -1), so the seven later ones vanish into 2^24. Visited
// last, the ones add to 7 first and the float sum rounds 16777223 up to 16777224.
TEST_F(NeighborTest, SumIsSinglePrecisionInVisitingOrder) {
  SetNeighbors(1);
  state->ColorMultiplier = 1000;
  // First neighbour 2^24 absorbs the following ones: A = 2^24 / 7 -> 2396745.25.
  state->Hits[99][99] = 16777216;
  EXPECT_EQ(Render("Color Neighbor Shadows", 100, 100), RainbowColor(2396744, 1000));
  // Last neighbour 2^24 comes after the ones: sum 16777223 -> 16777224.
  state->Hits[99][99] = 1;
  state->Hits[101][101] = 16777216;
  EXPECT_EQ(Render("Color Neighbor Shadows", 100, 100), RainbowColor(2396745, 1000));
  EXPECT_NE(RainbowColor(2396744, 1000), RainbowColor(2396745, 1000));
}

// Neighbours of 3 give a = 24 / 7, about 3.43, and value 2. With a cycle of 1 this is expected
// Black; with a cycle of 7 it is GrayColor(2, 7).
TEST_F(NeighborTest, MultiplierOneBlackensEveryCountedCell) {
  SetNeighbors(3);
  state->Hits[100][100] = 1;
  EXPECT_EQ(Render("Gray Neighbor Shadows", 100, 100), Black);
  state->ColorMultiplier = 7;
  EXPECT_EQ(Render("Gray Neighbor Shadows", 100, 100), GrayColor(2, 7));
}

}  // namespace
}  // namespace chaosplane

namespace chaosplane {
namespace {

// Grids on which every scheme must paint exactly what the direct per-cell
// formulas give: a real swept picture, and random counts over the whole range.
struct GridCase {
  const char* name;
  std::int32_t multiplier;
  bool swept;
};

class RendererEquivalenceTest : public ::testing::TestWithParam<GridCase> {};

// A swept grid comes from a triangle run over travel 0.3 to 1.5 in steps of 0.2. A random grid is
// seeded with 99 and has one cell at CounterLimit, which is also made the maximum.
std::unique_ptr<PlaneState> MakeGrid(const GridCase& c) {
  auto state = std::make_unique<PlaneState>();
  if (c.swept) {
    AddVertex(*state, 10, 490);
    AddVertex(*state, 490, 490);
    AddVertex(*state, 250, 10);
    state->TravelFrom = 0.3;
    state->TravelTo = 1.5;
    state->TravelStep = 0.2;
    RandomGenerator generator;
    RunSweep(*state, generator);
  } else {
    RandomGenerator values(99);
    for (auto& count : state->Hits.Cells()) {
      const std::int32_t draw = values.Next();
      // Mostly small counts, some zeros, some anywhere up to the limit.
      count = draw % 4 == 0 ? 0 : draw % 4 == 1 ? draw % 70000 : draw % 3 == 0 ? draw : draw % 50;
    }
    state->Hits[7][9] = CounterLimit;
    state->MaxHits = CounterLimit;
  }
  state->ColorMultiplier = c.multiplier;
  return state;
}

// Both surfaces start as paper, so cells left unpainted must match too. Every pixel is compared,
// not only the painted ones.
TEST_P(RendererEquivalenceTest, EverySchemeMatchesTheDirectFormulas) {
  const auto state = MakeGrid(GetParam());
  auto fast = std::make_unique<ImageSurface>(kPaper);
  auto direct = std::make_unique<ImageSurface>(kPaper);
  for (const std::string_view scheme : SchemeNames) {
    fast->Fill(kPaper);
    direct->Fill(kPaper);
    RenderPlane(*state, *fast, scheme);
    testing::ReferenceRender(*state, *direct, scheme);
    int differing = 0;
    for (std::size_t i = 0; i < fast->Pixels().size(); ++i) {
      differing += fast->Pixels()[i] != direct->Pixels()[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << scheme;
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, RendererEquivalenceTest,
                         ::testing::Values(GridCase{"swept_k1", 1, true},
                                           GridCase{"swept_k7", 7, true},
                                           GridCase{"swept_k1000", 1000, true},
                                           GridCase{"random_k3", 3, false},
                                           GridCase{"random_k1000", 1000, false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace chaosplane
