// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/color_walk.h"
#include "core/count_grid.h"
#include "core/huge_pages.h"
#include "core/iteration_sweep.h"
#include "core/parallel_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"
#include "render/image_surface.h"
#include "session/controls.h"
#include "session/look.h"
#include "session/recipe.h"

namespace chaosplane::session {

// One working session of the window, without the window: the plane, the
// generator, the plot's picture and the history of what was done, with one
// method per user action. The window's handlers call these and show the
// result; the headless renderer replays recipes through the same methods, so
// both produce the same picture pixel for pixel.
//
// The picture is what the plot shows: window gray with the black frame at
// start and after a Reset, the rendered plane after a Run, a scheme choice or
// a redraw, and a black dot for every vertex placed since.
// A copy of colour sums, or nothing for nothing.
std::unique_ptr<ColorSums> CopyOfSums(const ColorSums* sums);

class SessionModel {
 public:
  SessionModel();
  ~SessionModel();
  SessionModel(SessionModel&&) noexcept;
  SessionModel& operator=(SessionModel&&) noexcept;
  SessionModel(const SessionModel&) = delete;
  SessionModel& operator=(const SessionModel&) = delete;

  const PlaneState& State() const { return *state_; }
  const RandomGenerator& Generator() const { return generator_; }
  // The plot as the window shows it.
  const ImageSurface& Picture() const;
  // Every action performed so far; slider moves in a row count as the last one.
  const Recipe& History() const { return history_; }
  // Passes of all Runs so far.
  std::int64_t Passes() const { return passes_; }
  // Whether the Iterations and Max Hits read-outs show the counts of a Run
  // (true from the end of a Run to the next Reset); otherwise they read "0".
  bool CountsShown() const { return countsShown_; }
  // Runs since start or the last Reset.
  std::int32_t RunsSinceReset() const { return runsSinceReset_; }
  // Whether UndoVertex has a vertex to remove.
  bool CanUndo() const { return !undoable_.empty(); }

  // A click at plot pixel (x, y): stores the vertex and draws its black dot
  // (clipped to the plot). Returns false, and changes nothing, once
  // MaxVertices vertices are placed.
  bool PlaceVertex(std::int32_t x, std::int32_t y);
  // A point of a layout or typed in, its fraction kept for the walk; the dot
  // goes on its whole pixel (rounded down). Otherwise as PlaceVertex; the
  // coordinates must be finite.
  bool PlaceExactVertex(double x, double y);
  // Removes the last vertex placed since the last Run or Reset: its slot gets
  // back the coordinates it held before, so that a later Reset and Run heads
  // for the same point as if the vertex had never been placed, and its dot
  // gives way to the pixel it covered (unless a render has painted over the
  // dot since). Returns false, and changes nothing, when there is none.
  bool UndoVertex();
  // The travel sliders: from and to 0.01-2.00, step 0.001-0.500. Only stored.
  void SetTravelFrom(double value);
  void SetTravelTo(double value);
  void SetTravelStep(double value);
  // The vertex-choice rule: offsets in RuleOffsetControl (at most 201; none means
  // any vertex) and the after-repeat flag. Only stored.
  void SetChoiceRule(const std::vector<std::int32_t>& forbid, bool afterRepeat);
  // Weights in WeightControl for vertex indices 0, 1, ... (at most 100); the
  // rest weigh 1. Only stored.
  void SetWeights(const std::vector<std::int32_t>& weights);
  // The affine maps (1 to MaxMaps, finite numbers) with one weight each (0 to
  // MaxMapWeight, at least one above 0), in place of any vertices or maps;
  // the window is fitted at the next Run unless SetMapWindow gives one.
  // Only stored. A vertex placed later takes the maps away.
  void PlaceMaps(const std::vector<AffineMap>& maps, const std::vector<std::int32_t>& weights);
  // The square of the maps' plane the grids show (finite, side above 0). Only stored.
  void SetMapWindow(const MapWindow& window);
  // Whether State().Affine.Window is the maps' window: one was set, or fitted
  // at a Run, since the maps were placed. Until then the next Run fits one.
  bool MapWindowSet() const { return HasMaps(*state_) && windowGiven_; }
  // Whether a Run would be refused because the choice rule forbids every
  // vertex placed, or the rule and the weights leave a step no map to choose.
  bool RunRefused() const;
  // The colour slider, 1-1000. Only stored; Redraw shows it.
  void SetColorMultiplier(std::int32_t value);
  // One of SchemeNames; renders at once.
  void ChooseScheme(std::string_view name);
  // The delayed render after colour-slider changes.
  void Redraw();
  // The sweep with progress after each pass, then the render. Returns the
  // passes performed. Throws std::invalid_argument, and changes nothing, when
  // RunRefused().
  std::int32_t Run(const ProgressSink& progress = {});
  // That many Runs in a row, as one job where the threads allow it: the same
  // results as as many Runs. After each Run's progress values, afterEach is
  // told its passes. In one job both are told as the passes become final; a
  // false from afterEach stops the telling and an exception from either is
  // thrown again once every Run of the job is done and recorded. Returns
  // false when afterEach stopped.
  bool RunSeveral(std::int32_t runs, const ProgressSink& progress = {},
                  const std::function<bool(std::int32_t passes)>& afterEach = {});
  // A Run that can be stopped between its passes: the sweep is walked in
  // pieces (see PieceSizes), and stop is asked after each piece. The passes walked stay; the Run is
  // recorded as a Run, or as a StoppedRun with them when some were left.
  // The results are those of Run, or of RunFirstPasses of the passes
  // walked. walked (which must not throw) is told the passes as they become
  // final. Returns the passes walked; throws as Run.
  std::int32_t RunStoppable(const StopRequest& stop, const PassesWalked& walked,
                            const PieceSizes& sizes);
  // The first passes of a Run's sweep (all when it has fewer), with progress
  // as Run; recorded as a StoppedRun. Returns the passes walked.
  std::int32_t RunFirstPasses(std::int32_t passes, const ProgressSink& progress = {});
  // Gray plot with the frame, plane and counters back to their start values.
  void Reset();
  // The palette look, checked as LookProblem checks it; paints at once, in
  // place of the scheme until the next ChooseScheme. Under colour by vertex
  // the Runs from now on carry the colour coordinate into the sums given
  // to ColorInto.
  void SetLook(const LookValues& look);
  // The palette look chosen, or nothing while a scheme paints.
  const std::optional<LookValues>& Look() const { return look_; }
  // The colour walk of the look's palette, positions and speed for the
  // vertices placed now.
  ColorWalk WalkOfLook() const;

  // Counts the landings of the Runs from now on in grid, which must outlive
  // its use, instead of the plane's own grid (nullptr: the plane's own again).
  // A Reset empties it as well. The picture still shows the plane's own grid.
  void CountInto(CountGrid* grid) { grid_ = grid; }
  // The colour sums, of the side of CountInto's grid, that the Runs add to
  // under colour by vertex (nullptr: none; such Runs count only). A Reset
  // empties them as well. Without a grid given, the Runs under colour by
  // vertex add to sums of the session's own, kept beside the plane's counts
  // (emptied by a Reset, copied by Snapshot and Fork), and the picture is
  // painted from both.
  void ColorInto(ColorSums* sums) { sums_ = sums; }
  // Those own sums, or nothing before a Run under colour by vertex.
  const ColorSums* OwnColorSums() const { return ownSums_.get(); }
  // Called after each pass of a Run with its number within the Run and its
  // travel multiplier; the pass's counts are in the grid by then.
  void SetPassSink(PassSink sink) { passSink_ = std::move(sink); }
  // Called after each pass of a Run with its number and multiplier, in
  // order, as the progress values are; unlike the pass sink it may come
  // before the pass's counts are in the grid, and it leaves the sweep on
  // every thread.
  void SetPassTold(PassSink sink) { passTold_ = std::move(sink); }

  // Notes in the history how the Runs are counted (see Recipe): the view and
  // the quality a renderer was asked for.
  void NoteCounting(std::optional<PlotView> view, std::optional<double> quality) {
    history_.view = view;
    history_.quality = quality;
  }
  // The threads a Run's sweep may use (at least 1); the result is the same
  // for any number. A new session uses every processor it may run on.
  void SetThreads(std::int32_t threads) { sweep_ = ParallelSweep(threads); }
  std::int32_t Threads() const { return sweep_.Threads(); }

  // A session that goes on from this one's state, generator, history and
  // counters, without its picture (gray with its frame until a Reset or a
  // render), undo list, count grid or sinks: the actions it performs next give
  // what they would give here. It uses as many threads.
  SessionModel Fork() const;

  // Performs one action of a recipe; the range checks are the caller's
  // (ParseRecipe makes them). Returns the passes a Run performed, else 0.
  std::int32_t Apply(const Action& action, const ProgressSink& progress = {});

  // Setters throw std::invalid_argument for a value out of its range, and
  // ChooseScheme for a name that is not a scheme.

  // A copy of the whole session as it stands (plane, generator, picture,
  // history and the vertices still undoable), for an undo that brings it back
  // exactly. Throws std::bad_alloc when there is no memory.
  SessionModel Snapshot() const;

 private:
  // A placed vertex that can still be undone.
  struct PlacedVertex {
    std::int32_t x;
    std::int32_t y;
    std::int32_t formerX;  // the slot's coordinates before
    std::int32_t formerY;
    double formerExactX;
    double formerExactY;
    TColor covered;              // the pixel under the dot
    std::uint64_t pictureIndex;  // which picture the dot was drawn on
  };

  void Record(const Action& action);
  // How a Run's passes are walked (session_stoppable_run.cpp).
  struct PassWalk {
    StopRequest stop;
    PassesWalked walked;
    PieceSizes sizes;
    ProgressSink progress;
  };
  // Walks the first count of the Run's passes in pieces; what the sinks
  // throw waits in failure.
  std::int32_t WalkPasses(const std::vector<double>& multipliers, std::size_t count,
                          const PassWalk& walk, std::exception_ptr& failure);
  // What every Run does once its passes are walked.
  void EndRun(std::int32_t passes, const Action& recorded);
  // Stores a vertex through store (AddVertex or AddExactVertex) and draws its
  // dot at (x, y).
  template <typename Store>
  bool StoreVertex(std::int32_t x, std::int32_t y, Store store);
  // With maps placed and no window given since, the fitted window, set and
  // recorded before the Run that needs it.
  void FitWindowIfUnset();
  // Renders are done when the picture is next needed: a render covers every
  // pixel, so of several renders in a row only the last one shows.
  void RequestRender();
  void RenderPending() const;
  // The picture, made gray with its frame when first needed: a run that is
  // never looked at costs no picture.
  ImageSurface& Plot() const;
  // The pixel at (x, y) of the picture not made yet: gray with its frame and
  // the dots placed so far.
  TColor UnmadePixel(std::int32_t x, std::int32_t y) const;

  HugePagePtr<PlaneState> state_;
  RandomGenerator generator_;
  mutable std::unique_ptr<ImageSurface> picture_;
  // Dots placed before the picture was made, drawn when it is.
  mutable std::vector<std::pair<std::int32_t, std::int32_t>> unmadeDots_;
  Recipe history_;
  std::vector<PlacedVertex> undoable_;
  std::int64_t passes_ = 0;
  std::int32_t runsSinceReset_ = 0;
  std::uint64_t pictureIndex_ = 0;
  // Whether the Runs carry the colour coordinate into sums_.
  bool ColorWalked() const;
  // Paints the plot in the look: the counts of grid_ at the plot's side, or
  // the plane's own.
  void PaintLookPlot() const;

  // The grid and sums a colour walk counts in: those given, or the plane's
  // own counts (through planeGrid_) and ownSums_, made when first needed.
  CountGrid& ColorGrid();
  ColorSums& ColorSumsOf();
  // After a colour walk on the plane's own counts: its largest count.
  void EndColorWalk();
  // The sums the picture is painted from, or nothing.
  const std::uint64_t* PaintedSums() const;

  CountGrid* grid_ = nullptr;
  ColorSums* sums_ = nullptr;
  std::unique_ptr<CountGrid> planeGrid_;  // the plane's Hits, not owned
  std::unique_ptr<ColorSums> ownSums_;
  std::optional<LookValues> look_;
  PassSink passSink_;
  PassSink passTold_;
  ParallelSweep sweep_;
  mutable bool renderPending_ = false;
  bool countsShown_ = false;
  bool windowGiven_ = false;  // a window set since the maps were placed
};

}  // namespace chaosplane::session
