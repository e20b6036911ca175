// SPDX-License-Identifier: MIT
#include "cli/render_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "chaosplane_version.h"
#include "cli/grid_writer.h"
#include "cli/progress_bar.h"
#include "cli/render_job.h"
#include "cli/run_summary.h"
#include "cli/signal_notice.h"
#include "core/huge_pages.h"
#include "files/file_transaction.h"
#include "files/file_writer.h"
#include "files/png_writer.h"
#include "files/printable_text.h"
#include "files/staged_folder.h"
#include "files/write_checks.h"
#include "render/picture_surface.h"
#include "render/scheme_renderer.h"
#include "session/frame_recorder.h"
#include "session/look_picture.h"
#include "session/picture_export.h"
#include "session/picture_text.h"
#include "session/recipe_file.h"
#include "session/sweep_video.h"
#include "session/video_encoder.h"

namespace chaosplane::cli {
namespace {

using session::CheckFrameDirectory;
using session::FrameError;
using session::FrameMode;
using session::FrameRecorder;
using session::IsFrameName;
using session::MakeFrameFolder;
using session::VideoEncoder;
using session::VideoError;

using files::ByteSink;
using files::PendingFile;
using files::WriteError;

std::string ErrorText(int error) {
  return error == 0 ? std::string("write error")
                    : std::error_code(error, std::generic_category()).message();
}

int Report(std::FILE* err, const std::string& message, int exitCode = ExitWriteFailure) {
  std::fprintf(err, "chaosplane-render: %s\n", message.c_str());
  return exitCode;
}

std::vector<std::string> Targets(const RenderOptions& options) {
  std::vector<std::string> targets;
  for (const auto& target : {options.output, options.grid, options.recipe, options.video}) {
    if (target) {
      targets.push_back(*target);
    }
  }
  return targets;
}

// The recipe to run: the replayed file's, or the one the options describe. A
// replayed picture is drawn again at its own side unless --size says otherwise.
session::ParsedRecipe ChooseRecipe(RenderOptions& options) {
  if (!options.replay) {
    return {RecipeFromOptions(options), {}};
  }
  session::RecipeFileRead read = session::ReadRecipeFile(*options.replay);
  if (read.fileFailed) {
    return {std::nullopt, "--replay: " + read.parsed.error};
  }
  session::ParsedRecipe& parsed = read.parsed;
  if (parsed.recipe) {
    if (auto refused = OverrideLook(*parsed.recipe, options.look)) {
      return {std::nullopt, *refused};
    }
  }
  if (!parsed.recipe) {
    parsed.error = "--replay " + files::QuotedText(*options.replay) + ": " +
                   files::PrintableText(parsed.error);
  } else if (!options.sizeGiven && parsed.pictureSide &&
             *parsed.pictureSide >= CountGrid::MinSide &&
             *parsed.pictureSide <= CountGrid::MaxSide) {
    options.size = *parsed.pictureSide;
  }
  return std::move(parsed);
}

// What a --size other than 500 adds: the finer grid the Runs count in and the
// picture it is rendered into, both on huge pages and allocated once.
struct SizedOutput {
  std::unique_ptr<CountGrid> grid;
  std::unique_ptr<PictureSurface> picture;
  // In the palette look: the look, the colour sums beside the fine grid and
  // the picture painted from them.
  std::optional<session::LookValues> look;
  std::unique_ptr<ColorSums> sums;
  std::optional<LookPicture> painted;
};

std::string Megabytes(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

std::string SideText(std::int32_t side) {
  return std::to_string(side) + " x " + std::to_string(side);
}

// The frames are coloured as the session is when each pass ends, so that a
// replayed recipe's scheme and multiplier hold for them too. The sweep stops
// at a signal, which a SignalNotice notes while frames are made.
std::unique_ptr<FrameRecorder> MakeRecorder(const RenderOptions& options, VideoEncoder* video,
                                            files::StagedFolder* folder,
                                            const std::optional<session::LookValues>& look) {
  if (folder == nullptr && video == nullptr) {
    return nullptr;
  }
  FrameRecorder::Settings settings;
  settings.folder = folder;
  settings.video = video;
  settings.mode = options.framesOfTotals ? FrameMode::Total : FrameMode::Pass;
  settings.every = options.frameEvery;
  settings.software = std::string("chaosplane-render ") + CHAOSPLANE_VERSION;
  settings.stopped = [] { return SignalNotice::Arrived() != 0; };
  // The sweep runs on one thread while it makes frames; the others make them.
  settings.workers = options.threads - 1;
  settings.supersample = look ? look->supersample : 1;
  settings.colorSums = look && look->colorBy == session::LookColorBy::Vertex;
  return std::make_unique<FrameRecorder>(std::move(settings), options.size * settings.supersample);
}

// The counts the Runs leave, as the renderer and the grid writers read them:
// the finer grid's, or the plane's own.
CountView CountsOf(const session::SessionModel& model, const SizedOutput& sized) {
  const PlaneState& state = model.State();
  if (sized.grid) {
    return {sized.grid->Cells(), sized.grid->Side(), sized.grid->MaxHits, state.ColorMultiplier};
  }
  return {state.Hits.data(), PlaneSize, state.MaxHits, state.ColorMultiplier};
}

RecipeHooks HooksFor(SizedOutput& sized, FrameRecorder* recorder, ProgressBar* bar,
                     std::int32_t threads) {
  RecipeHooks hooks;
  hooks.prepare = [&sized, recorder, bar, threads](session::SessionModel& model) {
    if (threads > 0) {
      model.SetThreads(threads);
    }
    model.CountInto(sized.grid.get());
    model.ColorInto(sized.sums.get());
    if (recorder != nullptr) {
      recorder->Follow(model, sized.grid.get(), sized.sums.get());
    }
    if (bar != nullptr) {
      // The bar only counts the passes, so the sweep stays on every thread.
      model.SetPassTold([bar](std::int32_t, double) { bar->PassDone(); });
    }
  };
  if (recorder != nullptr) {
    hooks.beforeAction = [recorder](const session::Action& action) {
      recorder->BeforeAction(action);
    };
  }
  return hooks;
}

session::SessionModel RunWithProgress(const session::Recipe& recipe, const RenderOptions& options,
                                      std::FILE* err, SizedOutput& sized, FrameRecorder* recorder) {
  if (!options.progress || ::isatty(::fileno(err)) == 0) {
    return PerformRecipe(recipe, {}, HooksFor(sized, recorder, nullptr, options.threads));
  }
  ProgressBar bar(err, CountRuns(recipe));
  session::SessionModel model = PerformRecipe(
      recipe, [&bar](std::int32_t run, std::int32_t percent) { bar.Show(run, percent); },
      HooksFor(sized, recorder, &bar, options.threads));
  bar.Finish();
  return model;
}

constexpr const char* kNoMemoryForPlane =
    "out of memory: no room for the plane (the 500 x 500 hit grid and the vertices)";
constexpr const char* kNoMemoryForPicture = "out of memory: no room for the 500 x 500 picture";

std::string WriteGrid(const CountView& counts, const std::string& path, const ByteSink& sink) {
  try {
    if (GridFormatOf(path) == GridFormat::Csv) {
      WriteCsv(counts, sink);
    } else {
      WriteNpy(counts, sink);
    }
  } catch (const std::bad_alloc&) {
    return "out of memory: no room for the grid's text";
  }
  return {};
}

std::string WritePicture(const ImageSurface& picture, const std::vector<files::PngText>& texts,
                         const ByteSink& sink) {
  try {
    const files::EncodedPng png = files::EncodePng(picture, texts);
    if (png.error.empty()) {
      sink(png.bytes);
    }
    return png.error;
  } catch (const std::bad_alloc&) {
    return "out of memory: no room for the PNG encoding of the picture";
  }
}

// The picture file: the finer grid rendered like the plane (every cell, then
// the frame), or the plane's picture, rendered here before the files are
// written in parallel.
PendingFile PictureFile(const session::SessionModel& model, const RenderOptions& options,
                        SizedOutput& sized) {
  const std::string software = std::string("chaosplane-render ") + CHAOSPLANE_VERSION;
  if (sized.look) {
    sized.painted = session::PaintGridLook(*sized.look, *sized.grid, sized.sums.get());
    return {*options.output, session::LookPictureFile(model, *sized.painted, software)};
  }
  if (sized.grid) {
    return {*options.output,
            session::GridPictureFile(model, *sized.grid, *sized.picture, software)};
  }
  const ImageSurface& picture = model.Picture();
  return {*options.output, [&picture, &model, software](const ByteSink& sink) {
            if (std::string why = session::UnopenableRecipe(model.History()); !why.empty()) {
              return why;
            }
            return WritePicture(picture, session::PictureTexts(model, software), sink);
          }};
}

std::vector<PendingFile> FilesToWrite(const session::SessionModel& model,
                                      const RenderOptions& options, SizedOutput& sized) {
  std::vector<PendingFile> files;
  if (options.output) {
    files.push_back(PictureFile(model, options, sized));
  }
  if (options.grid) {
    const CountView counts = CountsOf(model, sized);
    files.push_back({*options.grid, [counts, &options](const ByteSink& sink) {
                       return WriteGrid(counts, *options.grid, sink);
                     }});
  }
  if (options.recipe) {
    files.push_back({*options.recipe, [&model](const ByteSink& sink) {
                       const std::string text = session::SerializeRecipe(model.History());
                       std::string why = session::UnopenableRecipe(model.History(), text);
                       if (why.empty()) {
                         sink(text);
                       }
                       return why;
                     }});
  }
  return files;
}

// A target that is the directory of --frames, or --output as one of its
// frames, compared by where they lead rather than how they are written.
WriteError TargetAmongFrames(const RenderOptions& options) {
  const std::string frames = files::NormalPath(*options.frames);
  const std::pair<const char*, const std::optional<std::string>*> named[] = {
      {"--output", &options.output},
      {"--grid", &options.grid},
      {"--recipe", &options.recipe},
      {"--video", &options.video}};
  for (const auto& [option, target] : named) {
    if (*target && files::NormalPath(**target) == frames) {
      return std::string(option) + ": " + files::QuotedText(**target) +
             " is the directory of --frames (see --help)";
    }
  }
  if (options.output) {
    const std::filesystem::path output = files::NormalPath(*options.output);
    if (IsFrameName(output.filename().string()) && output.parent_path().string() == frames) {
      return "--output: " + files::QuotedText(*options.output) +
             " would be one of the frames of --frames (see --help)";
    }
  }
  return std::nullopt;
}

std::string QuotedList(const std::vector<std::string>& paths) {
  std::string list;
  for (const auto& path : paths) {
    list += (list.empty() ? "" : ", ") + files::QuotedText(path);
  }
  return list;
}

// Targets the command line itself gets wrong: a name longer than its
// directory allows, a target that is a FIFO or a device, a video without
// frames, or a picture that would be one of the frames.
WriteError RefusedTargets(const RenderOptions& options, const session::Recipe& recipe) {
  if (options.video && session::MakesNoFrame(recipe)) {
    return "--video: the run makes no frames to encode (see --help)";
  }
  const std::pair<const char*, const std::optional<std::string>*> named[] = {
      {"--output", &options.output},
      {"--grid", &options.grid},
      {"--recipe", &options.recipe},
      {"--video", &options.video},
      {"--frames", &options.frames}};
  for (const auto& [option, target] : named) {
    if (*target && !files::NameFits(**target)) {
      return std::string(option) + ": the name " + files::QuotedText(**target) +
             " is longer than its directory allows (see --help)";
    }
    struct stat status {};
    if (*target && target != &options.frames && ::stat((*target)->c_str(), &status) == 0 &&
        !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
      return std::string(option) + ": " + files::QuotedText(**target) +
             " exists and is not a regular file (see --help)";
    }
  }
  return options.frames ? TargetAmongFrames(options) : std::nullopt;
}

// Refuses, before a sweep is spent on them, a frame directory that cannot be
// used and a target that cannot be written.
WriteError CheckTargets(const RenderOptions& options) {
  if (options.frames) {
    if (const auto error = CheckFrameDirectory(*options.frames, options.overwrite)) {
      return "--frames: " + *error;
    }
  }
  for (const auto& target : Targets(options)) {
    if (const auto error = files::CheckWritable(target)) {
      return error;
    }
  }
  return std::nullopt;
}

// What the run writes into as it goes.
struct RunOutputs {
  std::unique_ptr<VideoEncoder> video;
  SizedOutput sized;
  std::unique_ptr<files::StagedFolder> frames;  // the frame files, staged until the end
  std::unique_ptr<FrameRecorder> recorder;
  std::vector<std::string> leftBehind;  // temporary files that could not be removed
};

// Starts the video encode and allocates the finer grid, its picture and the
// frames' buffers, all before the run.
WriteError PrepareOutputs(const RenderOptions& options, RunOutputs& outputs) {
  if (outputs.sized.look) {
    session::LookGrids grids;
    if (auto error = session::MakeLookGrids(*outputs.sized.look, options.size,
                                            options.view.value_or(PlotView{}), grids)) {
      return error;
    }
    outputs.sized.grid = std::move(grids.grid);
    outputs.sized.sums = std::move(grids.sums);
  }
  if (options.video) {
    std::string error;
    outputs.video = VideoEncoder::Start(*options.video, options.size, options.fps, options.loop,
                                        error, [] { return SignalNotice::Arrived() != 0; });
    if (!outputs.video) {
      return "--video: " + error;
    }
  }
  if (options.frames) {
    outputs.frames = MakeFrameFolder(*options.frames, options.overwrite);
    if (auto error = outputs.frames->Open()) {
      return "--frames: " + *error;
    }
  }
  try {
    if (!outputs.sized.look && (options.size != PlaneSize || options.view)) {
      outputs.sized.grid = MakeCountGridOnHugePages(options.size);
      outputs.sized.grid->View = options.view.value_or(PlotView{});
      // The picture only for a picture file: an 8192 picture is 256 MB
      // written all over.
      if (options.output) {
        outputs.sized.picture = MakePictureOnHugePages(options.size, session::WindowGray);
      }
    }
    outputs.recorder =
        MakeRecorder(options, outputs.video.get(), outputs.frames.get(), outputs.sized.look);
  } catch (const std::bad_alloc&) {
    return "out of memory: no room for the " + SideText(options.size) + " hit grid and pictures (" +
           Megabytes(CountGrid::BytesFor(options.size)) + " each)";
  }
  return std::nullopt;
}

// Performs the recipe into model, writing frames as the passes end.
WriteError RunRecipe(const session::Recipe& recipe, const RenderOptions& options, std::FILE* err,
                     RunOutputs& outputs, std::optional<session::SessionModel>& model) {
  try {
    model.emplace(RunWithProgress(recipe, options, err, outputs.sized, outputs.recorder.get()));
    if (outputs.recorder) {
      outputs.recorder->Finish();
    }
  } catch (const std::bad_alloc&) {
    return kNoMemoryForPlane;
  } catch (const session::FramesStopped& error) {
    return error.what();
  } catch (const VideoError& error) {
    return std::string("--video: ") + error.what();
  } catch (const FrameError& error) {
    return std::string("--frames: ") + error.what();
  }
  return std::nullopt;
}

// The one-line summary of the finished run, with its line end.
std::string SummaryLine(const session::SessionModel& model, const RenderOptions& options,
                        const RunOutputs& outputs) {
  const double maxHits = outputs.sized.grid ? outputs.sized.grid->MaxHits : model.State().MaxHits;
  const std::optional<std::int64_t> frames =
      outputs.recorder ? std::optional<std::int64_t>(outputs.recorder->Written()) : std::nullopt;
  const std::optional<std::int32_t> runs =
      options.quality ? std::optional<std::int32_t>(options.runs) : std::nullopt;
  return RunSummary(model.State(), model.Passes(), maxHits, frames, runs) + "\n";
}

// Writes the summary to standard output; says why it could not.
std::function<WriteError()> SummaryWriter(std::string summary, std::FILE* out) {
  return [summary = std::move(summary), out]() -> WriteError {
    errno = 0;
    if (std::fputs(summary.c_str(), out) < 0 || std::fflush(out) != 0) {
      return "cannot write the summary to standard output: " + ErrorText(errno) +
             "; no file was written";
    }
    return std::nullopt;
  };
}

// Stages every output and puts them in place. The summary goes out once every
// file is staged and before any replaces its target, so that exit 1 for an
// unwritable standard output leaves the targets as they were. A signal while
// files are staged stops the writing; the caller then ends the process.
WriteError WriteOutputs(const session::SessionModel& model, const RenderOptions& options,
                        RunOutputs& outputs, const std::function<WriteError()>& writeSummary) {
  std::vector<PendingFile> files;
  try {
    files = FilesToWrite(model, options, outputs.sized);
  } catch (const std::bad_alloc&) {
    return kNoMemoryForPicture;
  }
  if (outputs.video) {
    const VideoEncoder* encoded = outputs.video.get();
    files.push_back(
        {*options.video, [encoded](const ByteSink& sink) { return encoded->CopyTo(sink); }});
  }
  const SignalNotice notice;
  return files::WriteFilesInPlace(
      files, {[] { return SignalNotice::Arrived() != 0; }, writeSummary, outputs.frames.get(),
              [&outputs](const std::string& path) { outputs.leftBehind.push_back(path); }});
}

// Runs and writes everything once the options are known good.
WriteError RenderAndWrite(const session::Recipe& recipe, const RenderOptions& options,
                          std::FILE* out, std::FILE* err, RunOutputs& outputs) {
  outputs.sized.look = session::FinalLook(recipe);
  WriteError error = CheckTargets(options);
  if (!error) {
    error = PrepareOutputs(options, outputs);
  }
  std::optional<session::SessionModel> model;
  if (!error) {
    error = RunRecipe(recipe, options, err, outputs, model);
  }
  if (!error && outputs.video) {
    // A looped video's way back is still sent here; a signal stops it.
    error = outputs.video->Finish([] { return SignalNotice::Arrived() == 0; });
    if (error) {
      error = "--video: " + *error;
    }
  }
  if (!error) {
    error = WriteOutputs(*model, options, outputs,
                         SummaryWriter(SummaryLine(*model, options, outputs), out));
  }
  if (!error && outputs.video) {
    for (auto& path : outputs.video->CleanUp()) {
      outputs.leftBehind.push_back(std::move(path));
    }
  }
  return error;
}

}  // namespace

int RunRenderCommand(const RenderOptions& given, std::FILE* out, std::FILE* err) {
  RenderOptions options = given;
  session::ParsedRecipe recipe = ChooseRecipe(options);
  if (!recipe.recipe) {
    return Report(err, recipe.error, ExitBadOption);
  }
  // A replayed recipe counts its own view unless --view names another.
  if (options.view) {
    recipe.recipe->view = options.view;
  }
  options.view = recipe.recipe->view;
  if (const auto refused = RefusedTargets(options, *recipe.recipe)) {
    return Report(err, *refused, ExitBadOption);
  }
  WriteError error;
  std::vector<std::string> leftBehind;
  {
    // While frames are staged, a signal stops the sweep so that they can be
    // removed; without them the sweep leaves nothing behind and ends as usual.
    std::optional<SignalNotice> notice;
    if (options.frames || options.video) {
      notice.emplace();
    }
    RunOutputs outputs;
    error = RenderAndWrite(*recipe.recipe, options, out, err, outputs);
    leftBehind = std::move(outputs.leftBehind);
  }  // the staged frames and an unfinished encode go here
  // Once every target holds its new content the run has succeeded, whatever
  // signal arrives while it tidies up.
  if (error && SignalNotice::Arrived() != 0) {
    SignalNotice::EndBySignal();
  }
  if (error) {
    return Report(err, *error);
  }
  if (!leftBehind.empty()) {
    Report(err,
           "every output was written, but " + QuotedList(leftBehind) + " could not be removed");
  }
  return ExitSuccess;
}

}  // namespace chaosplane::cli
