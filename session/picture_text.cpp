#include "session/picture_text.h"

#include <array>
#include <charconv>
#include <string>

#include "session/recipe_file.h"

namespace chaosplane::session {
namespace {

// The shortest decimal text that reads back as the same double.
std::string Shortest(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string VertexList(const PlaneState& state) {
  std::string vertices;
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(state.VertexCount); ++slot) {
    if (!vertices.empty()) {
      vertices += ' ';
    }
    vertices += std::to_string(state.VertexX[slot]);
    vertices += ',';
    vertices += std::to_string(state.VertexY[slot]);
  }
  return vertices;
}

}  // namespace

std::vector<files::PngText> PictureTexts(const SessionModel& model, std::string_view software) {
  const PlaneState& state = model.State();
  return {
      {"vertices", VertexList(state)},
      {"from", Shortest(state.TravelFrom)},
      {"to", Shortest(state.TravelTo)},
      {"step", Shortest(state.TravelStep)},
      {"runs", std::to_string(model.RunsSinceReset())},
      {"scheme", state.ColorScheme},
      {"color-multiplier", std::to_string(state.ColorMultiplier)},
      {"Software", std::string(software)},
      RecipeChunk(model.History()),
  };
}

}  // namespace chaosplane::session
