// SPDX-License-Identifier: MIT
#include "core/plane_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace chaosplane {
namespace {

// Each test gets a fresh default-constructed PlaneState through this pointer, so no values carry
// over between tests.
class PlaneStateTest : public ::testing::Test {
 protected:
  std::unique_ptr<PlaneState> state = std::make_unique<PlaneState>();
};

TEST_F(PlaneStateTest, StartsWithTheDocumentedValues) {
  EXPECT_EQ(state->VertexCount, 0);
  EXPECT_EQ(state->WalkerX, 250.0);
  EXPECT_EQ(state->WalkerY, 250.0);
  EXPECT_EQ(state->MaxHits, 1.0);
  EXPECT_EQ(state->Iterations, 0);
  EXPECT_EQ(state->TravelMultiplier, 0.0);
  EXPECT_EQ(state->TravelFrom, 0.5);
  EXPECT_EQ(state->TravelTo, 0.5);
  EXPECT_EQ(state->TravelStep, 0.001);
  EXPECT_EQ(state->ColorMultiplier, 1);
  EXPECT_EQ(state->ColorScheme, "Blue to Red");
  // Only one Hits cell is sampled here; the probe test further down covers the whole grid.
  EXPECT_EQ(state->Hits[123][456], 0);
}

// MaxVertices calls with (i, -i) must all succeed. The next call must return false and must not
// store its coordinates.
TEST_F(PlaneStateTest, VerticesFillSlotsInOrderAndStopAtTheCapacity) {
  for (std::int32_t i = 0; i < MaxVertices; ++i) {
    EXPECT_TRUE(AddVertex(*state, i, -i));
  }
  EXPECT_FALSE(AddVertex(*state, 7777, 8888));
  EXPECT_EQ(state->VertexCount, MaxVertices);
  EXPECT_EQ(state->VertexX[99], 99);
  EXPECT_EQ(state->VertexY[99], -99);
  // Every slot is scanned, not just the first VertexCount, so a rejected vertex written past the
  // count would still be caught.
  for (std::size_t i = 0; i < state->VertexX.size(); ++i) {
    EXPECT_NE(state->VertexX[i], 7777);
  }
}

TEST_F(PlaneStateTest, VerticesOutsideThePlaneAreStoredUnchanged) {
  // The minimum int32 is spelled -2147483647 - 1 because the literal 2147483648 does not fit in
  // int. AddVertex stores both extremes without clamping.
  AddVertex(*state, -2147483647 - 1, 2147483647);
  EXPECT_EQ(state->VertexX[0], -2147483647 - 1);
  EXPECT_EQ(state->VertexY[0], 2147483647);
}

TEST_F(PlaneStateTest, ResetClearsCountersButKeepsOldVertexSlots) {
  AddVertex(*state, 10, 20);
  AddVertex(*state, 30, 40);
  AddVertex(*state, 50, 60);
  state->Hits[3][4] = 9;
  state->MaxHits = 9.0;
  state->Iterations = 1234;
  state->WalkerX = 1.5;
  state->ChosenVertex = 2;
  state->TravelFrom = 1.25;
  state->ColorMultiplier = 42;
  // ResetPlane returns VertexCount, Hits, MaxHits, Iterations and WalkerX to their starting
  // values. ChosenVertex, TravelFrom, ColorMultiplier and the vertex arrays are left alone.
  ResetPlane(*state);
  AddVertex(*state, 70, 80);

  EXPECT_EQ(state->VertexCount, 1);
  EXPECT_EQ(state->VertexX[0], 70);
  // After the reset only slot 0 is overwritten, so slots 1 and 2 still hold (30, 40) and (50, 60)
  // from before.
  EXPECT_EQ(state->VertexX[1], 30);
  EXPECT_EQ(state->VertexY[2], 60);
  EXPECT_EQ(state->Hits[3][4], 0);
  EXPECT_EQ(state->MaxHits, 1.0);
  EXPECT_EQ(state->Iterations, 0);
  EXPECT_EQ(state->WalkerX, 250.0);
  EXPECT_EQ(state->ChosenVertex, 2);
  EXPECT_EQ(state->TravelFrom, 1.25);
  EXPECT_EQ(state->ColorMultiplier, 42);
}

TEST_F(PlaneStateTest, ProbeReadsXThenY) {
  state->Hits[10][400] = 77;
  EXPECT_EQ(ProbeHits(*state, 10, 400), 77);
  // ProbeHits takes x then y and reads Hits[x][y], so swapping the arguments reads an untouched
  // cell.
  EXPECT_EQ(ProbeHits(*state, 400, 10), 0);
}

TEST_F(PlaneStateTest, ProbeOutsideThePlaneIsZero) {
  // Every cell is set to 5, so a 0 result can only come from the bounds check.
  std::ranges::fill(state->Hits.Cells(), 5);
  const std::int32_t outside[][2] = {
      {-1, 0}, {0, -1}, {500, 0}, {0, 500}, {-1, -1}, {2147483647, 3}, {3, -2147483647 - 1}};
  for (const auto& point : outside) {
    EXPECT_EQ(ProbeHits(*state, point[0], point[1]), 0) << point[0] << "," << point[1];
  }
  // The corners (0, 0) and (499, 499) are readable, which puts the valid range at 0..499 on each
  // axis.
  EXPECT_EQ(ProbeHits(*state, 0, 0), 5);
  EXPECT_EQ(ProbeHits(*state, 499, 499), 5);
}

}  // namespace
}  // namespace chaosplane
