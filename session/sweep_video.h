// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/file_writer.h"
#include "session/controls.h"
#include "session/frame_recorder.h"
#include "session/picture_export.h"
#include "session/recipe.h"

namespace chaosplane::session {

// How the sweep of a recipe is filmed: as the renderer's --video with --size,
// --fps, --frame-mode, --frame-every and --loop.
struct VideoSettings {
  std::int32_t side = 500;
  double fps = FpsControl.start;
  FrameMode mode = FrameMode::Pass;
  std::int32_t every = 1;
  bool loop = false;  // there and back
  // Every pass filmed in this scheme (an index into SchemeNames), as the
  // recipe filmed records it; nothing: each pass in the scheme it had.
  std::optional<std::uint8_t> scheme{};
  // Only the passes after the recipe's last Reset are filmed (the Runs before
  // it still walk, so that the later ones take the same steps).
  bool sinceLastReset = false;
};

// The recipe a video films: the work's, with the settings' scheme chosen
// before everything and in place of every later scheme choice.
Recipe VideoRecipe(const Recipe& work, const VideoSettings& settings);

// The frames a video of the recipe's sweep holds: every kept pass (since the
// last Reset when the settings say so), and the way back when it loops.
std::int64_t VideoFrames(const Recipe& recipe, const VideoSettings& settings);

// Whether the recipe's Runs make no pass, so that a video of it has no frame.
bool MakesNoFrame(const Recipe& recipe);

// Why the recipe cannot be filmed into path: the name is no .mp4, .webm or
// .gif, or its Runs make no pass; or nothing. The window also refuses
// settings that film no frame (VideoFrames).
std::optional<std::string> VideoProblem(const Recipe& recipe, const std::string& path);

// Replays VideoRecipe(recipe, settings) on a fresh session counting on a side
// x side grid and encodes each kept pass's frame with ffmpeg, exactly as the
// renderer's --replay of that recipe with --video does (of its passes after
// the last Reset, with sinceLastReset), then writes the video staged beside path and
// renamed into place. Stops, leaving nothing behind, once progress.cancelled
// is set; progress counts the replay's units, the frames of the way back and
// the writing. Returns why it failed or was stopped.
files::WriteError ExportVideo(const Recipe& recipe, const VideoSettings& settings,
                              const std::string& path, ExportProgress& progress);

}  // namespace chaosplane::session
