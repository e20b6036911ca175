// SPDX-License-Identifier: MIT
#include "render/image_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "render/scheme_renderer.h"

namespace chaosplane {
namespace {

// A background that is neither Black nor White, so counting it shows exactly how many pixels a
// test left untouched.
constexpr TColor kPaper = 0x123456;

class ImageSurfaceTest : public ::testing::Test {
 protected:
  // Each test gets a fresh surface filled with kPaper; the checks below treat it as 500 x 500, so
  // coordinates 0 to 499 are inside.
  std::unique_ptr<ImageSurface> surface = std::make_unique<ImageSurface>(kPaper);

  // Scans every pixel, so an unexpected pixel anywhere on the surface changes the count.
  int CountOf(TColor color) const {
    int count = 0;
    for (const TColor pixel : surface->Pixels()) {
      count += pixel == color ? 1 : 0;
    }
    return count;
  }
};

TEST_F(ImageSurfaceTest, SetPixelIsClippedToThePlot) {
  // Points one step past each edge, plus the lowest int32 value, written as -2147483647 - 1
  // because 2147483648 does not fit in an int literal.
  const std::int32_t outside[][2] = {{-1, 0}, {0, -1}, {500, 0}, {0, 500}, {-2147483647 - 1, 5}};
  for (const auto& point : outside) {
    surface->SetPixel(point[0], point[1], White);
  }
  EXPECT_EQ(CountOf(kPaper), 500 * 500);
  surface->SetPixel(499, 0, White);
  EXPECT_EQ(surface->Pixel(499, 0), White);
  // (499, 0) is set but (0, 499) stays paper, so x and y are not swapped.
  EXPECT_EQ(surface->Pixel(0, 499), kPaper);
}

TEST_F(ImageSurfaceTest, LineExcludesItsEndAndMovesThePen) {
  surface->MoveTo(10, 20);
  surface->LineTo(14, 20);
  for (std::int32_t x = 10; x < 14; ++x) {
    EXPECT_EQ(surface->Pixel(x, 20), Black) << x;
  }
  EXPECT_EQ(surface->Pixel(14, 20), kPaper);
  EXPECT_EQ(surface->PenX(), 14);
  // Only x = 10, 11, 12 and 13 are drawn; the end point at 14 is not.
  EXPECT_EQ(CountOf(Black), 4);

  surface->LineTo(14, 20);  // zero length draws nothing
  EXPECT_EQ(CountOf(Black), 4);

  surface->LineTo(17, 23);  // diagonal
  // The pen starts at (14, 20), so stepping one diagonally gives (15, 21); the end (17, 23) stays
  // paper.
  EXPECT_EQ(surface->Pixel(15, 21), Black);
  EXPECT_EQ(surface->Pixel(17, 23), kPaper);
}

TEST_F(ImageSurfaceTest, LineIsClippedAndFarLinesReturnAtOnce) {
  surface->MoveTo(-10, 5);
  surface->LineTo(3, 5);
  // From x = -10 to 3 at y = 5, only x = 0, 1 and 2 fall inside the plot, which gives 3 pixels.
  EXPECT_EQ(CountOf(Black), 3);
  surface->MoveTo(-2147483647 - 1, -2147483647 - 1);
  // This line spans the whole int32 range at y = INT32_MIN, entirely above the plot, so the count
  // must not change.
  surface->LineTo(2147483647, -2147483647 - 1);
  EXPECT_EQ(CountOf(Black), 3);
}

TEST_F(ImageSurfaceTest, FrameBlackensExactlyTheOuterRing) {
  DrawFrame(*surface);
  // Each side has 500 pixels and the four corners are shared, so 4 * 500 - 4 = 1996 = 4 * 499.
  EXPECT_EQ(CountOf(Black), 4 * 499);
  for (std::int32_t i = 0; i < 500; ++i) {
    EXPECT_EQ(surface->Pixel(i, 0), Black);
    EXPECT_EQ(surface->Pixel(i, 499), Black);
    EXPECT_EQ(surface->Pixel(0, i), Black);
    EXPECT_EQ(surface->Pixel(499, i), Black);
  }
  EXPECT_EQ(surface->PenX(), 0);
  EXPECT_EQ(surface->PenY(), 0);
}

// A picture on huge pages starts all background, whatever the memory held
// before, and draws as one held in ordinary memory.
TEST(HugePagePictureTest, StartsFilledAndDrawsAsAnOrdinaryPicture) {
  for (const TColor background : {kPaper, White}) {
    const std::unique_ptr<PictureSurface> huge = MakePictureOnHugePages(777, background);
    PictureSurface plain(777, background);
    ASSERT_EQ(huge->Side(), 777);
    EXPECT_TRUE(std::equal(huge->Pixels().begin(), huge->Pixels().end(), plain.Pixels().begin(),
                           plain.Pixels().end()));
    for (PictureSurface* picture : {huge.get(), &plain}) {
      picture->MoveTo(-5, 3);
      // Both pictures are 777 on a side; this line starts left of the plot and ends past the right
      // and bottom edges, so both get the same clipping.
      picture->LineTo(900, 770);
      picture->SetPixel(776, 0, White);
    }
    EXPECT_TRUE(std::equal(huge->Pixels().begin(), huge->Pixels().end(), plain.Pixels().begin(),
                           plain.Pixels().end()));
  }
}

}  // namespace
}  // namespace chaosplane
