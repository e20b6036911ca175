// SPDX-License-Identifier: MIT
#include "session/picture_text.h"

#include <string>

#include "session/number_text.h"
#include "session/recipe_file.h"

namespace chaosplane::session {
namespace {

// A vertex coordinate: its whole pixel, or the exact value when it has a fraction.
std::string CoordinateText(std::int32_t pixel, double exact) {
  // A coordinate with no fraction, such as pixel 12 with exact 12.0, is written as the plain
  // integer "12"; any other exact value goes through FormatShortest.
  return exact == static_cast<double>(pixel) ? std::to_string(pixel) : FormatShortest(exact);
}

// Joins the first VertexCount slots as "x,y" pairs separated by single spaces, so two whole
// vertices give "3,4 10,7", and no vertices give an empty string.
std::string VertexList(const PlaneState& state) {
  std::string vertices;
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(state.VertexCount); ++slot) {
    // A space goes before every pair but the first, so the list has no leading or trailing space.
    if (!vertices.empty()) {
      vertices += ' ';
    }
    vertices += CoordinateText(state.VertexX[slot], state.ExactX[slot]);
    vertices += ',';
    vertices += CoordinateText(state.VertexY[slot], state.ExactY[slot]);
  }
  return vertices;
}

}  // namespace

std::vector<files::PngText> PictureTexts(const SessionModel& model, std::string_view software) {
  const PlaneState& state = model.State();
  // The chunks keep this order, with the recipe chunk from the model's history last.
  return {
      {"vertices", VertexList(state)},
      {"from", FormatShortest(state.TravelFrom)},
      {"to", FormatShortest(state.TravelTo)},
      {"step", FormatShortest(state.TravelStep)},
      {"runs", std::to_string(model.RunsSinceReset())},
      {"scheme", state.ColorScheme},
      {"color-multiplier", std::to_string(state.ColorMultiplier)},
      {"Software", std::string(software)},
      RecipeChunk(model.History()),
  };
}

}  // namespace chaosplane::session
