// SPDX-License-Identifier: MIT
#include "session_support.h"

#include <sstream>

namespace chaosplane::session::testing {

::testing::AssertionResult SamePlane(const PlaneState& expected, const PlaneState& actual) {
  // Every differing field is named, not just the first, so one failure shows all the differences.
  std::ostringstream differences;
  // Generic lambda that works for scalars, strings and arrays alike; it is written as !(a == b),
  // so a field type needs only operator==.
  const auto compare = [&differences](const char* field, const auto& a, const auto& b) {
    if (!(a == b)) {
      differences << field << " differs; ";
    }
  };
  compare("Hits", expected.Hits, actual.Hits);
  compare("VertexX", expected.VertexX, actual.VertexX);
  compare("VertexY", expected.VertexY, actual.VertexY);
  compare("VertexCount", expected.VertexCount, actual.VertexCount);
  compare("WalkerX", expected.WalkerX, actual.WalkerX);
  compare("WalkerY", expected.WalkerY, actual.WalkerY);
  compare("ChosenVertex", expected.ChosenVertex, actual.ChosenVertex);
  compare("CellX", expected.CellX, actual.CellX);
  compare("CellY", expected.CellY, actual.CellY);
  compare("MaxHits", expected.MaxHits, actual.MaxHits);
  compare("Iterations", expected.Iterations, actual.Iterations);
  compare("TravelMultiplier", expected.TravelMultiplier, actual.TravelMultiplier);
  compare("TravelFrom", expected.TravelFrom, actual.TravelFrom);
  compare("TravelTo", expected.TravelTo, actual.TravelTo);
  compare("TravelStep", expected.TravelStep, actual.TravelStep);
  compare("ColorMultiplier", expected.ColorMultiplier, actual.ColorMultiplier);
  compare("ColorScheme", expected.ColorScheme, actual.ColorScheme);
  compare("ExactX", expected.ExactX, actual.ExactX);
  compare("ExactY", expected.ExactY, actual.ExactY);
  compare("Rule", expected.Rule, actual.Rule);
  compare("Weights", expected.Weights, actual.Weights);
  compare("LastChoice", expected.LastChoice, actual.LastChoice);
  compare("ChoiceBefore", expected.ChoiceBefore, actual.ChoiceBefore);
  // An empty report means every listed field matched. A field missing from this list is never
  // compared.
  if (differences.str().empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << differences.str();
}

::testing::AssertionResult SamePicture(const ImageSurface& expected, const ImageSurface& actual) {
  std::ostringstream differences;
  std::size_t count = 0;
  // Scans the whole Size by Size surface row by row.
  for (std::int32_t y = 0; y < ImageSurface::Size; ++y) {
    for (std::int32_t x = 0; x < ImageSurface::Size; ++x) {
      // Because && short-circuits, count grows only for differing pixels. Only the first five in
      // row order are written out, with colours in hex.
      if (expected.Pixel(x, y) != actual.Pixel(x, y) && ++count <= 5) {
        differences << "(" << x << ", " << y << "): " << std::hex << expected.Pixel(x, y)
                    << " expected, " << actual.Pixel(x, y) << std::dec << "; ";
      }
    }
  }
  if (count == 0) {
    return ::testing::AssertionSuccess();
  }
  // The total count is reported even when it is above the five pixels described.
  return ::testing::AssertionFailure() << count << " pixels differ: " << differences.str();
}

::testing::AssertionResult SameSession(const SessionModel& expected, const SessionModel& actual) {
  // Checks plane, generator, picture, then counters, and returns the first failure. The plane and
  // picture reports are passed on unchanged.
  if (auto plane = SamePlane(expected.State(), actual.State()); !plane) {
    return plane;
  }
  if (!(expected.Generator() == actual.Generator())) {
    return ::testing::AssertionFailure() << "the generators differ";
  }
  if (auto picture = SamePicture(expected.Picture(), actual.Picture()); !picture) {
    return picture;
  }
  if (expected.Passes() != actual.Passes() || expected.CountsShown() != actual.CountsShown() ||
      expected.CanUndo() != actual.CanUndo()) {
    return ::testing::AssertionFailure() << "passes, read-outs or undo differ";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace chaosplane::session::testing
