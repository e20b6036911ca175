// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

#include "session/picture_export.h"
#include "session/sweep_video.h"

namespace chaosplane {

// What the export dialogs check and show of the work: its recipe, and how
// long a pass of its Runs took in the window (nothing before the first Run).
struct ExportWork {
  session::Recipe recipe;
  std::optional<double> secondsPerPass;
};

// "12 Runs in all (10 of the work, 2 further), 840 passes; about 3.4 s": the
// large picture's Runs and the time its walk would take at the window's pace.
QString PictureSummary(const ExportWork& work, const session::ExportSettings& settings);

// "240 frames, 8.0 s at 30 fps": what a video of the work's sweep holds.
QString VideoSummary(const ExportWork& work, const session::VideoSettings& settings);

}  // namespace chaosplane
