/*
 * Builds the PNG text entries that record a render's settings, writing the vertices as
 * space-separated x,y pairs and the travel numbers in their shortest text.
 */
#include "cli/settings_text.h"

#include <string>

namespace chaosplane::cli {

std::vector<files::PngText> SettingsText(const RenderOptions& options) {
  std::string vertices;
  for (const auto& vertex : options.vertices) {
    // A space goes only between pairs, so there is no leading or trailing space, and no vertices
    // leaves the entry empty.
    if (!vertices.empty()) {
      vertices += ' ';
    }
    vertices += std::to_string(vertex.x);
    vertices += ',';
    vertices += std::to_string(vertex.y);
  }
  return {
      {"vertices", vertices},
      {"from", FormatShortest(options.travelFrom)},
      {"to", FormatShortest(options.travelTo)},
      {"step", FormatShortest(options.travelStep)},
      {"runs", std::to_string(options.runs)},
      {"scheme", options.scheme},
      {"color-multiplier", std::to_string(options.colorMultiplier)},
      {"Software", std::string("chaosplane-render ") + CHAOSPLANE_VERSION},
  };
}

}  // namespace chaosplane::cli
