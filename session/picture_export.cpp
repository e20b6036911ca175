// SPDX-License-Identifier: MIT
#include "session/picture_export.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "core/huge_pages.h"
#include "core/iteration_sweep.h"
#include "files/png_writer.h"
#include "files/staged_file.h"
#include "render/picture_surface.h"
#include "render/scheme_renderer.h"
#include "session/controls.h"
#include "session/look_picture.h"
#include "session/number_text.h"
#include "session/picture_text.h"
#include "session/recipe.h"
#include "session/replay.h"
#include "session/session_model.h"

namespace chaosplane::session {
namespace {

// The work's scheme and multiplier at its end.
std::pair<std::uint8_t, std::int32_t> LastLook(const Recipe& work) {
  // Starts from scheme 0 and the multiplier control's start value; the last action of each kind
  // wins.
  std::uint8_t scheme = 0;
  auto multiplier = static_cast<std::int32_t>(ColorMultiplierControl.start);
  for (const Action& action : work.actions) {
    if (const auto* chosen = std::get_if<ChooseScheme>(&action)) {
      scheme = chosen->scheme;
    } else if (const auto* set = std::get_if<SetColorMultiplier>(&action)) {
      multiplier = set->value;
    }
  }
  return {scheme, multiplier};
}

// The sweep the work's sliders set at its end: from, to and step.
struct SweepEnds {
  // Each end starts at its slider's start value, so a work that never moves a slider gets the
  // defaults.
  double from = TravelFromControl.start;
  double to = TravelToControl.start;
  double step = TravelStepControl.start;
};

// Each end is set independently, by the last action of its own kind.
SweepEnds LastSweep(const Recipe& work) {
  SweepEnds ends;
  for (const Action& action : work.actions) {
    if (const auto* from = std::get_if<SetTravelFrom>(&action)) {
      ends.from = from->value;
    } else if (const auto* to = std::get_if<SetTravelTo>(&action)) {
      ends.to = to->value;
    } else if (const auto* step = std::get_if<SetTravelStep>(&action)) {
      ends.step = step->value;
    }
  }
  return ends;
}

// ceil(Q * N * N / (passes per Run * StepsPerPass)), as the renderer's
// --quality; 0 when the sweep makes no pass.
double RunsForQuality(const Recipe& work, std::int32_t side, double quality) {
  // The pass count comes from the sweep as it stands at the work's end. The quotient is rounded
  // up, so a quotient of 3.2 gives 4 Runs.
  const SweepEnds ends = LastSweep(work);
  const std::int32_t passes = SweepPassCount(ends.from, ends.to, ends.step);
  // Returning early avoids dividing by zero passes; ExportProblem reports this case as an error.
  if (passes == 0) {
    return 0.0;
  }
  const double pixels = static_cast<double>(side) * static_cast<double>(side);
  return std::ceil(quality * pixels / (static_cast<double>(passes) * StepsPerPass));
}

}  // namespace

// The checks run in the order view, quality, then supersample and depth, and only the first
// problem found is reported.
std::optional<std::string> ExportProblem(const Recipe& work, const ExportSettings& settings) {
  if (settings.view && !ViewFits(*settings.view)) {
    return "the view must be a square inside the plot: X, Y >= 0 and X + SIDE, Y + SIDE <= 500";
  }
  if (settings.quality) {
    if (!QualityFits(*settings.quality)) {
      return "the quality must lie " + QualityControl.LimitText();
    }
    const double runs = RunsForQuality(work, settings.side, *settings.quality);
    if (runs == 0.0) {
      return std::string("the quality needs a sweep that makes a pass (From is above To)");
    }
    // The Run count is compared while still a double, before ExportRecipe turns it into a count of
    // actions.
    if (runs > RunsControl.highest) {
      return "the quality asks for " + FormatShortest(runs) + " Runs, more than " +
             std::string(RunsControl.highestText);
    }
  }
  if (settings.supersample || settings.depth) {
    // Supersample and depth are checked against the work's own final look, so they need a palette
    // chosen in the work.
    if (!FinalLook(work)) {
      return std::string(
          "supersample and depth belong to the palette look: choose a palette first");
    }
    if (settings.supersample && !SupersampleControl.Contains(*settings.supersample)) {
      return "the supersample must lie " + SupersampleControl.LimitText();
    }
    if (settings.depth && *settings.depth != 8 && *settings.depth != 16) {
      return std::string("the depth must be 8 or 16 bits");
    }
  }
  return std::nullopt;
}

// The size chunk is added only when the export side differs from the plot's side.
std::vector<files::PngText> PictureTextsAtSide(const SessionModel& model, std::int32_t side,
                                               std::string_view software) {
  std::vector<files::PngText> texts = PictureTexts(model, software);
  if (side != PlaneSize) {
    texts.push_back({"size", std::to_string(side)});
  }
  return texts;
}

// Actions are appended to the work, so the replay first reaches the work's own end state. A
// changed multiplier is followed by a Redraw, and a scheme is chosen only when it differs.
Recipe ExportRecipe(const Recipe& work, const ExportSettings& settings) {
  Recipe recipe = work;
  const auto [scheme, multiplier] = LastLook(work);
  if (settings.colorMultiplier != multiplier) {
    recipe.actions.push_back(SetColorMultiplier{settings.colorMultiplier});
    recipe.actions.push_back(Redraw{});
  }
  if (settings.scheme != scheme) {
    recipe.actions.push_back(ChooseScheme{settings.scheme});
  }
  // FinalLook reads the recipe after any ChooseScheme has been appended, so choosing a different
  // scheme drops the look. A SetLook is added only when supersample or depth actually change it.
  if (std::optional<LookValues> look = FinalLook(recipe)) {
    const LookValues before = *look;
    look->supersample = settings.supersample.value_or(look->supersample);
    look->depth = settings.depth.value_or(look->depth);
    if (*look != before) {
      recipe.actions.push_back(SetLook{*look});
    }
  }
  // A quality setting overrides the plain Run count. RunsForQuality already rounds up, so the cast
  // below loses nothing.
  const double runs = settings.quality ? RunsForQuality(work, settings.side, *settings.quality)
                                       : static_cast<double>(settings.runs);
  recipe.actions.insert(recipe.actions.end(), static_cast<std::size_t>(runs), Run{});
  recipe.view = settings.view;
  recipe.quality = settings.quality;
  return recipe;
}

files::WriteError ExportPicture(const Recipe& recipe, std::int32_t side, const std::string& path,
                                std::string_view software, ExportProgress& progress) {
  // The total counts every unit of replay work plus one for writing, and WriteExport adds that
  // final unit.
  progress.total = ReplayWork(recipe) + 1;  // the writing counts as one unit
  // Any look in force sends the whole export through the palette-look path.
  if (const std::optional<LookValues> look = FinalLook(recipe)) {
    return ExportLookPicture(recipe, *look, side, path, software, progress);
  }
  std::unique_ptr<CountGrid> grid;
  std::unique_ptr<PictureSurface> picture;
  SessionModel model;
  try {
    // A separate grid and picture are needed only for another side or a view. Otherwise the
    // model's own plane-sized picture is written.
    if (side != PlaneSize || recipe.view) {
      grid = MakeCountGridOnHugePages(side);
      grid->View = recipe.view.value_or(PlotView{});
      picture = MakePictureOnHugePages(side, WindowGray);
    }
  } catch (const std::bad_alloc&) {
    return "out of memory: no room for the " + std::to_string(side) + " x " + std::to_string(side) +
           " hit grid and picture";
  }
  // With no grid made, a null grid is passed and the model counts as it normally does.
  model.CountInto(grid.get());
  if (!ReplayActions(model, recipe, ExportHooks(progress))) {
    return kExportCancelled;
  }
  if (grid) {
    return WriteExport(path, GridPictureFile(model, *grid, *picture, software), progress);
  }
  // The writer below holds shown and texts by reference; that works because WriteExport calls the
  // writer before this function returns.
  const PictureSurface& shown = model.Picture();
  const std::vector<files::PngText> texts = PictureTextsAtSide(model, side, software);
  return WriteExport(
      path,
      [&](const files::ByteSink& sink) {
        if (std::string why = UnopenableRecipe(model.History()); !why.empty()) {
          return why;
        }
        return files::WritePng(shown, texts, sink);
      },
      progress);
}

// The counts are rendered into the picture at once, before the writer exists, so the writer only
// has to encode the picture. The picture is held by reference and must outlive the writer.
files::FileWriter GridPictureFile(const SessionModel& model, const CountGrid& grid,
                                  PictureSurface& picture, std::string_view software) {
  const PlaneState& state = model.State();
  RenderCounts({grid.Cells(), grid.Side(), grid.MaxHits, state.ColorMultiplier}, picture,
               state.ColorScheme);
  // A recipe that could not be opened again is not saved.
  return [&picture, unopenable = UnopenableRecipe(model.History()),
          texts = PictureTextsAtSide(model, grid.Side(), software)](
             const files::ByteSink& sink) -> std::string {
    if (!unopenable.empty()) {
      return unopenable;
    }
    try {
      return files::WritePng(picture, texts, sink);
    } catch (const std::bad_alloc&) {
      return "out of memory: no room for the PNG encoding of the picture";
    }
  };
}

// Every pass and every action adds one unit of progress and returns false to stop the replay once
// cancelled. The progress is captured by reference, so it must outlive the replay.
ReplayHooks ExportHooks(ExportProgress& progress) {
  ReplayHooks hooks;
  hooks.afterPass = [&progress](std::int32_t) {
    ++progress.done;
    return !progress.cancelled;
  };
  hooks.afterAction = [&progress](const Action&, std::int32_t) {
    ++progress.done;
    return !progress.cancelled;
  };
  hooks.jobSteps = kCancellableJobSteps;
  return hooks;
}

files::WriteError WriteExport(const std::string& path, const files::FileWriter& writer,
                              ExportProgress& progress) {
  files::StagedFile staged(path);
  // The writer runs into a staged file and polls the cancel flag while it writes.
  files::WriteError error = staged.Stage(writer, [&progress] { return progress.cancelled.load(); });
  // A cancellation seen after staging succeeded returns kExportCancelled without committing, so
  // the path is left untouched.
  if (!error && progress.cancelled) {
    return kExportCancelled;
  }
  if (!error) {
    error = staged.Commit();
  }
  if (!error) {
    // The unit is counted only after a successful commit, completing the total set up by
    // ExportPicture.
    ++progress.done;
  }
  return error;
}

}  // namespace chaosplane::session
