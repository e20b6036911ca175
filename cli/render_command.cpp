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
#include "cli/settings_text.h"
#include "cli/signal_notice.h"
#include "files/png_writer.h"
#include "files/staged_file.h"

namespace chaosplane::cli {
namespace {

using files::ByteSink;
using files::EncodedPng;
using files::PendingFile;
using files::WriteError;

std::string ErrorText(int error) {
  return error == 0 ? std::string("write error")
                    : std::error_code(error, std::generic_category()).message();
}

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

constexpr const char* kNoMemoryForPlane =
    "out of memory: no room for the plane (the 500 x 500 hit grid and the vertices)";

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

std::string WritePicture(const PlaneState& state, const RenderOptions& options,
                         const ByteSink& sink) {
  try {
    const EncodedPng png = files::EncodePng(*PaintPicture(state), SettingsText(options));
    if (png.error.empty()) {
      sink(png.bytes);
    }
    return png.error;
  } catch (const std::bad_alloc&) {
    return "out of memory: no room for the 500 x 500 picture or its PNG encoding";
  }
}

}  // namespace

int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err) {
  // Refuse an unwritable target before spending a sweep on it.
  for (const auto& target : Targets(options)) {
    if (const auto error = files::CheckWritable(target)) {
      return Report(err, *error);
    }
  }
  EngineResult result;
  try {
    result = RunWithProgress(options, err);
  } catch (const std::bad_alloc&) {
    return Report(err, kNoMemoryForPlane);
  }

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
  // The summary goes out once every file is staged and before any replaces
  // its target, so that exit 1 for an unwritable standard output leaves the
  // targets as they were.
  const std::string summary = RunSummary(*result.state, result.passes) + "\n";
  const auto writeSummary = [&summary, out]() -> files::WriteError {
    errno = 0;
    if (std::fputs(summary.c_str(), out) < 0 || std::fflush(out) != 0) {
      return "cannot write the summary to standard output: " + ErrorText(errno) +
             "; no file was written";
    }
    return std::nullopt;
  };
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
