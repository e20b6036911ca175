#include "cli/render_command.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/grid_writer.h"
#include "cli/progress_bar.h"
#include "cli/render_job.h"
#include "cli/run_summary.h"
#include "cli/signal_notice.h"
#include "files/file_reader.h"
#include "files/png_writer.h"
#include "files/staged_file.h"
#include "session/picture_text.h"
#include "session/recipe_file.h"

namespace chaosplane::cli {
namespace {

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
  for (const auto& target : {options.output, options.grid, options.recipe}) {
    if (target) {
      targets.push_back(*target);
    }
  }
  return targets;
}

// The recipe to run: the replayed file's, or the one the options describe.
session::ParsedRecipe ChooseRecipe(const RenderOptions& options) {
  if (!options.replay) {
    return {RecipeFromOptions(options), {}};
  }
  const files::FileContent file =
      files::ReadWholeFile(*options.replay, session::MaxRecipeFileBytes);
  if (!file.bytes) {
    return {std::nullopt, "--replay: " + file.error};
  }
  session::ParsedRecipe parsed = session::ParseRecipeFile(*file.bytes);
  if (!parsed.recipe) {
    parsed.error = "--replay '" + *options.replay + "': " + parsed.error;
  }
  return parsed;
}

session::SessionModel RunWithProgress(const session::Recipe& recipe, const RenderOptions& options,
                                      std::FILE* err) {
  if (!options.progress || ::isatty(::fileno(err)) == 0) {
    return PerformRecipe(recipe);
  }
  ProgressBar bar(err, CountRuns(recipe));
  session::SessionModel model = PerformRecipe(
      recipe, [&bar](std::int32_t run, std::int32_t percent) { bar.Show(run, percent); });
  bar.Finish();
  return model;
}

constexpr const char* kNoMemoryForPlane =
    "out of memory: no room for the plane (the 500 x 500 hit grid and the vertices)";
constexpr const char* kNoMemoryForPicture = "out of memory: no room for the 500 x 500 picture";

std::string WriteGrid(const PlaneState& state, const std::string& path, const ByteSink& sink) {
  try {
    if (GridFormatOf(path) == GridFormat::Csv) {
      WriteCsv(state.Hits, sink);
    } else {
      WriteNpy(state.Hits, sink);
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

std::vector<PendingFile> FilesToWrite(const session::SessionModel& model,
                                      const RenderOptions& options) {
  std::vector<PendingFile> files;
  if (options.output) {
    // The picture is rendered here, before the files are written in parallel.
    const ImageSurface& picture = model.Picture();
    files.push_back(
        {*options.output, [&picture, &model](const ByteSink& sink) {
           return WritePicture(
               picture,
               session::PictureTexts(model, std::string("chaosplane-render ") + CHAOSPLANE_VERSION),
               sink);
         }});
  }
  if (options.grid) {
    files.push_back({*options.grid, [&model, &options](const ByteSink& sink) {
                       return WriteGrid(model.State(), *options.grid, sink);
                     }});
  }
  if (options.recipe) {
    files.push_back({*options.recipe, [&model](const ByteSink& sink) {
                       sink(session::SerializeRecipe(model.History()));
                       return std::string();
                     }});
  }
  return files;
}

}  // namespace

int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err) {
  const session::ParsedRecipe recipe = ChooseRecipe(options);
  if (!recipe.recipe) {
    return Report(err, recipe.error, ExitBadOption);
  }
  // Refuse an unwritable target before spending a sweep on it.
  for (const auto& target : Targets(options)) {
    if (const auto error = files::CheckWritable(target)) {
      return Report(err, *error);
    }
  }
  std::optional<session::SessionModel> model;
  try {
    model.emplace(RunWithProgress(*recipe.recipe, options, err));
  } catch (const std::bad_alloc&) {
    return Report(err, kNoMemoryForPlane);
  }

  // The summary goes out once every file is staged and before any replaces
  // its target, so that exit 1 for an unwritable standard output leaves the
  // targets as they were.
  const std::string summary = RunSummary(model->State(), model->Passes()) + "\n";
  const auto writeSummary = [&summary, out]() -> files::WriteError {
    errno = 0;
    if (std::fputs(summary.c_str(), out) < 0 || std::fflush(out) != 0) {
      return "cannot write the summary to standard output: " + ErrorText(errno) +
             "; no file was written";
    }
    return std::nullopt;
  };
  std::vector<PendingFile> files;
  try {
    files = FilesToWrite(*model, options);
  } catch (const std::bad_alloc&) {
    return Report(err, kNoMemoryForPicture);
  }
  // A signal while files are staged removes them before the process ends.
  WriteError error;
  {
    const SignalNotice notice;
    error = files::WriteFilesInPlace(files,
                                     {[] { return SignalNotice::Arrived() != 0; }, writeSummary});
    if (SignalNotice::Arrived() != 0) {
      SignalNotice::EndBySignal();
    }
  }
  return error ? Report(err, *error) : ExitSuccess;
}

}  // namespace chaosplane::cli
