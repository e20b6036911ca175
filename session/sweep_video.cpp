// SPDX-License-Identifier: MIT
#include "session/sweep_video.h"

#include <memory>
#include <new>

#include "core/count_grid.h"
#include "files/write_checks.h"
#include "session/available_threads.h"
#include "session/replay.h"
#include "session/session_model.h"
#include "session/video_encoder.h"

namespace chaosplane::session {
namespace {

// The grid the frames are made from: a finer one, or none for the plane's.
std::unique_ptr<CountGrid> FrameGrid(const Recipe& recipe, std::int32_t side) {
  if (side == PlaneSize && !recipe.view) {
    return nullptr;
  }
  std::unique_ptr<CountGrid> grid = MakeCountGridOnHugePages(side);
  grid->View = recipe.view.value_or(PlotView{});
  return grid;
}

// Where filming starts: at the last Reset when asked, else at once.
std::size_t FilmStart(const Recipe& recipe, const VideoSettings& settings) {
  if (settings.sinceLastReset) {
    for (std::size_t index = recipe.actions.size(); index > 0; --index) {
      if (std::holds_alternative<Reset>(recipe.actions[index - 1])) {
        return index - 1;
      }
    }
  }
  return 0;
}

// The passes the Runs from the action at start on make.
std::int64_t FilmedPasses(const Recipe& recipe, std::size_t start) {
  const auto passes = [](const Recipe& part) {
    return ReplayWork(part) - static_cast<std::int64_t>(part.actions.size());
  };
  Recipe before = recipe;
  before.actions.resize(start);
  return passes(recipe) - passes(before);
}

// Replays the recipe into the encoder. Returns why it failed or was stopped.
files::WriteError Film(const Recipe& recipe, const VideoSettings& settings, VideoEncoder& video,
                       ExportProgress& progress) {
  try {
    const std::unique_ptr<CountGrid> grid = FrameGrid(recipe, settings.side);
    FrameRecorder::Settings recording;
    recording.video = &video;
    recording.mode = settings.mode;
    recording.every = settings.every;
    recording.stopped = [&progress] { return progress.cancelled.load(); };
    recording.workers = AvailableThreads() - 1;
    FrameRecorder recorder(std::move(recording), settings.side);
    SessionModel model;
    model.CountInto(grid.get());
    // The passes before the start walk without a frame.
    const std::size_t start = FilmStart(recipe, settings);
    std::size_t next = 0;
    ReplayHooks hooks = ExportHooks(progress);
    hooks.beforeAction = [&](const Action& action) {
      if (next++ == start) {
        recorder.Follow(model, grid.get());
      }
      recorder.BeforeAction(action);
    };
    if (!ReplayActions(model, recipe, hooks)) {
      return kExportCancelled;
    }
    recorder.Finish();
  } catch (const std::bad_alloc&) {
    return "out of memory: no room for the " + std::to_string(settings.side) + " x " +
           std::to_string(settings.side) + " hit grid and frames";
  } catch (const FrameError& error) {
    return progress.cancelled ? std::string(kExportCancelled) : std::string(error.what());
  }
  return std::nullopt;
}

// The frames of the way back: every kept pass (counted across Runs) but the
// first and the last.
std::int64_t FramesBack(const Recipe& recipe, const VideoSettings& settings) {
  const std::int64_t passes = FilmedPasses(recipe, FilmStart(recipe, settings));
  const std::int64_t kept = (passes + settings.every - 1) / settings.every;
  return settings.loop && kept > 2 ? kept - 2 : 0;
}

}  // namespace

Recipe VideoRecipe(const Recipe& work, const VideoSettings& settings) {
  if (!settings.scheme) {
    return work;
  }
  Recipe filmed = work;
  for (Action& action : filmed.actions) {
    if (std::holds_alternative<ChooseScheme>(action)) {
      action = ChooseScheme{*settings.scheme};
    }
  }
  filmed.actions.insert(filmed.actions.begin(), ChooseScheme{*settings.scheme});
  return filmed;
}

std::int64_t VideoFrames(const Recipe& recipe, const VideoSettings& settings) {
  const std::int64_t passes = FilmedPasses(recipe, FilmStart(recipe, settings));
  return (passes + settings.every - 1) / settings.every + FramesBack(recipe, settings);
}

bool MakesNoFrame(const Recipe& recipe) {
  return ReplayWork(recipe) == static_cast<std::int64_t>(recipe.actions.size());
}

std::optional<std::string> VideoProblem(const Recipe& recipe, const std::string& path) {
  if (!VideoFormatOf(path)) {
    return std::string("a video's name ends in .mp4, .webm or .gif");
  }
  if (MakesNoFrame(recipe)) {
    return std::string("the work has no Run that makes a pass: there is no frame to film");
  }
  return std::nullopt;
}

files::WriteError ExportVideo(const Recipe& work, const VideoSettings& settings,
                              const std::string& path, ExportProgress& progress) {
  const Recipe recipe = VideoRecipe(work, settings);
  // The writing counts as one unit.
  progress.total = ReplayWork(recipe) + FramesBack(recipe, settings) + 1;
  // A target that cannot be written is refused before the film is made.
  if (files::WriteError unwritable = files::CheckWritable(path)) {
    return unwritable;
  }
  std::string error;
  const std::unique_ptr<VideoEncoder> video =
      VideoEncoder::Start(path, settings.side, settings.fps, settings.loop, error,
                          [&progress] { return progress.cancelled.load(); });
  if (!video) {
    return progress.cancelled ? std::string(kExportCancelled) : error;
  }
  if (files::WriteError filmed = Film(recipe, settings, *video, progress)) {
    return filmed;
  }
  files::WriteError encoded = video->Finish([&progress] {
    ++progress.done;
    return !progress.cancelled;
  });
  if (progress.cancelled) {
    return kExportCancelled;
  }
  if (encoded) {
    return encoded;
  }
  return WriteExport(
      path, [&video](const files::ByteSink& sink) { return video->CopyTo(sink); }, progress);
}

}  // namespace chaosplane::session
