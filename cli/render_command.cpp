#include "cli/render_command.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/grid_writer.h"
#include "cli/progress_bar.h"
#include "cli/render_job.h"
#include "cli/run_summary.h"
#include "cli/settings_text.h"
#include "files/png_writer.h"
#include "files/staged_file.h"

namespace chaosplane::cli {
namespace {

using files::ByteSink;
using files::EncodedPng;
using files::PendingFile;

int Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "chaosplane-render: %s\n", message.c_str());
  return ExitWriteFailure;
}

std::vector<std::string> Targets(const RenderOptions& options) {
  std::vector<std::string> targets;
  for (const auto& target : {options.output, options.grid}) {
    if (target) {
      targets.push_back(*target);
    }
  }
  return targets;
}

EngineResult RunWithProgress(const RenderOptions& options, std::FILE* err) {
  if (!options.progress || ::isatty(::fileno(err)) == 0) {
    return RunEngine(options);
  }
  ProgressBar bar(err, options.runs);
  EngineResult result = RunEngine(
      options, [&bar](std::int32_t run, std::int32_t percent) { bar.Show(run, percent); });
  bar.Finish();
  return result;
}

std::string WriteGrid(const PlaneState& state, const std::string& path, const ByteSink& sink) {
  if (GridFormatOf(path) == GridFormat::Csv) {
    WriteCsv(state.Hits, sink);
  } else {
    WriteNpy(state.Hits, sink);
  }
  return {};
}

std::string WritePicture(const PlaneState& state, const RenderOptions& options,
                         const ByteSink& sink) {
  const EncodedPng png = files::EncodePng(*PaintPicture(state), SettingsText(options));
  if (png.error.empty()) {
    sink(png.bytes);
  }
  return png.error;
}

}  // namespace

int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err) {
  // Refuse an unwritable target before spending a sweep on it.
  for (const auto& target : Targets(options)) {
    if (const auto error = files::CheckWritable(target)) {
      return Report(err, *error);
    }
  }
  const EngineResult result = RunWithProgress(options, err);

  const PlaneState& state = *result.state;
  std::vector<PendingFile> files;
  if (options.output) {
    files.push_back({*options.output, [&state, &options](const ByteSink& sink) {
                       return WritePicture(state, options, sink);
                     }});
  }
  if (options.grid) {
    files.push_back({*options.grid, [&state, &options](const ByteSink& sink) {
                       return WriteGrid(state, *options.grid, sink);
                     }});
  }
  if (const auto error = files::WriteFilesInPlace(files)) {
    return Report(err, *error);
  }

  const std::string summary = RunSummary(*result.state, result.passes) + "\n";
  if (std::fputs(summary.c_str(), out) < 0 || std::fflush(out) != 0) {
    return Report(err, "cannot write the summary to standard output");
  }
  return ExitSuccess;
}

}  // namespace chaosplane::cli
