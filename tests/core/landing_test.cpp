// SPDX-License-Identifier: MIT
#include "core/internal/landing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace chaosplane {
namespace {

// Each case is one input position and the Landing expected from it. inside is 1 or 0, and whenever
// it is 0 both expected cells are 0.
struct LandingCase {
  double x;
  double y;
  std::uint32_t inside;
  std::uint32_t cellX;
  std::uint32_t cellY;
};

class LandTest : public ::testing::TestWithParam<LandingCase> {};

void ExpectLanding(const Landing& landing, const LandingCase& c) {
  EXPECT_EQ(landing.inside, c.inside) << c.x << "," << c.y;
  EXPECT_EQ(landing.cellX, c.cellX) << c.x << "," << c.y;
  EXPECT_EQ(landing.cellY, c.cellY) << c.x << "," << c.y;
}

TEST_P(LandTest, PortableForm) {
  ExpectLanding(LandPortable(GetParam().x, GetParam().y), GetParam());
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Both signed zeros land in cell 0 and 499.999 lands in cell 499, while 500.0, anything below
// zero, NaN and infinities fall outside. 4294967296.0 + 7.0 is 2^32 + 7, which must count as
// outside rather than as the cell 7 that a 32-bit wrap would give.
INSTANTIATE_TEST_SUITE_P(
    Edges, LandTest,
    ::testing::Values(LandingCase{0.0, 0.0, 1, 0, 0}, LandingCase{-0.0, -0.0, 1, 0, 0},
                      LandingCase{499.999, 0.5, 1, 499, 0}, LandingCase{12.7, 499.999, 1, 12, 499},
                      LandingCase{500.0, 3.0, 0, 0, 0}, LandingCase{3.0, 500.0, 0, 0, 0},
                      LandingCase{-0.0001, 3.0, 0, 0, 0}, LandingCase{3.0, -0.0001, 0, 0, 0},
                      LandingCase{-0.5, -0.5, 0, 0, 0}, LandingCase{kNaN, 3.0, 0, 0, 0},
                      LandingCase{3.0, kNaN, 0, 0, 0}, LandingCase{kInf, 3.0, 0, 0, 0},
                      LandingCase{3.0, -kInf, 0, 0, 0}, LandingCase{1e300, -1e300, 0, 0, 0},
                      LandingCase{4294967296.0 + 7.0, 7.0, 0, 0, 0}));

}  // namespace
}  // namespace chaosplane
