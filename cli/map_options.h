// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/render_options.h"
#include "core/affine_maps.h"

namespace chaosplane::cli {

// The map options as given, before they are checked together.
struct MapOptionValues {
  std::optional<std::string> ifs;  // FILE or FILE:NAME
  std::vector<AffineMap> maps;     // --map, in order
  std::optional<std::string> preset;
  std::optional<MapWindow> window;
  std::optional<std::string> listIfs;
};

// Adds --ifs, --map, --ifs-preset, --window and --list-ifs, each excluding the
// vertex placements and --view; returns those that --replay excludes.
std::vector<CLI::Option*> AddMapOptions(CLI::App& app, MapOptionValues& values);

// What the map options come to once parsed: the listing of --list-ifs to
// print, or the one-line refusal; neither when the options now hold the maps
// (with their weights) and the sweep's default ends for them.
struct MapOutcome {
  std::optional<std::string> listing;
  std::optional<std::string> refusal;
};
MapOutcome ApplyMapOptions(const CLI::App& app, const MapOptionValues& values,
                           RenderOptions& options);

}  // namespace chaosplane::cli
