#include "cli/render_command.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/grid_writer.h"
#include "cli/png_writer.h"
#include "cli/progress_bar.h"
#include "cli/render_job.h"
#include "cli/run_summary.h"
#include "cli/staged_file.h"

namespace chaosplane::cli {
namespace {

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

std::string EncodeGrid(const PlaneState& state, const std::string& path) {
  return GridFormatOf(path) == GridFormat::Csv ? EncodeCsv(state.Hits) : EncodeNpy(state.Hits);
}

}  // namespace

int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err) {
  // Refuse an unwritable target before spending a sweep on it.
  for (const auto& target : Targets(options)) {
    if (const auto error = CheckWritable(target)) {
      return Report(err, *error);
    }
  }
  const EngineResult result = RunWithProgress(options, err);

  std::vector<FileContent> files;
  if (options.output) {
    const EncodedPng png = EncodePng(*PaintPicture(*result.state), SettingsText(options));
    if (!png.error.empty()) {
      return Report(err, "cannot write '" + *options.output + "': " + png.error);
    }
    files.push_back({*options.output, png.bytes});
  }
  if (options.grid) {
    files.push_back({*options.grid, EncodeGrid(*result.state, *options.grid)});
  }
  if (const auto error = WriteFilesInPlace(files)) {
    return Report(err, *error);
  }

  const std::string summary = RunSummary(*result.state, result.passes) + "\n";
  if (std::fputs(summary.c_str(), out) < 0 || std::fflush(out) != 0) {
    return Report(err, "cannot write the summary to standard output");
  }
  return ExitSuccess;
}

}  // namespace chaosplane::cli
