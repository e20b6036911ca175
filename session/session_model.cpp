// SPDX-License-Identifier: MIT
#include "session/session_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/map_window_fit.h"
#include "render/scheme_names.h"
#include "render/scheme_renderer.h"
#include "session/available_threads.h"
#include "session/controls.h"
#include "session/held_sink.h"
#include "session/look_picture.h"
#include "session/map_choice.h"

namespace chaosplane::session {
namespace {

// Vertices may lie outside the picture; those get no dot and have nothing to restore on undo.
bool InPlot(std::int32_t x, std::int32_t y) {
  return x >= 0 && x < ImageSurface::Size && y >= 0 && y < ImageSurface::Size;
}

// The plot gray with its pixels on huge pages: a render writes all of them at
// once. Throws std::bad_alloc when there is no memory.
std::unique_ptr<ImageSurface> NewGrayPlot() {
  return std::make_unique<ImageSurface>(WindowGray, HugePagePixels(ImageSurface::Size));
}

// Setters call this before changing anything, so a refused action leaves the state and the history
// as they were.
void Require(bool valid, const std::string& what) {
  if (!valid) {
    throw std::invalid_argument(what);
  }
}

void RequireIn(const Control& control, double value) {
  if (!control.Contains(value)) {
    throw std::invalid_argument(std::string(control.name) + " must lie in " +
                                std::string(control.lowestText) + " .. " +
                                std::string(control.highestText));
  }
}

bool MapIsFinite(const AffineMap& map) {
  return std::isfinite(map.A) && std::isfinite(map.B) && std::isfinite(map.C) &&
         std::isfinite(map.D) && std::isfinite(map.E) && std::isfinite(map.F);
}

// Applies the same rule the recipe reader uses: one weight per map, each from 0 to MaxMapWeight,
// with at least one above 0.
bool MapWeightsFit(const std::vector<std::int32_t>& weights, std::size_t maps) {
  return weights.size() == maps &&
         std::all_of(weights.begin(), weights.end(),
                     [](std::int32_t weight) { return weight >= 0 && weight <= MaxMapWeight; }) &&
         std::any_of(weights.begin(), weights.end(),
                     [](std::int32_t weight) { return weight > 0; });
}

// Actions that only store a slider value: of several in a row of the same
// kind only the last one counts.
bool IsSliderAction(const Action& action) {
  // Record merges consecutive actions of one of these kinds, so a dragged slider leaves a single
  // action in the history.
  return std::holds_alternative<SetTravelFrom>(action) ||
         std::holds_alternative<SetTravelTo>(action) ||
         std::holds_alternative<SetTravelStep>(action) ||
         std::holds_alternative<SetColorMultiplier>(action);
}

}  // namespace

// Makes a deep copy of every channel of every cell; a null pointer gives null.
std::unique_ptr<ColorSums> CopyOfSums(const ColorSums* sums) {
  if (sums == nullptr) {
    return nullptr;
  }
  auto copy = std::make_unique<ColorSums>(sums->Side());
  std::copy_n(sums->Sums(), sums->CellCount() * ColorSums::Channels, copy->Sums());
  return copy;
}

SessionModel::SessionModel() : state_(MakeOnHugePages<PlaneState>()), sweep_(AvailableThreads()) {}

SessionModel::~SessionModel() = default;
SessionModel::SessionModel(SessionModel&&) noexcept = default;
SessionModel& SessionModel::operator=(SessionModel&&) noexcept = default;

// Any render still pending is done first, so the caller sees the current counts and not a stale
// plot.
const ImageSurface& SessionModel::Picture() const {
  RenderPending();
  return Plot();
}

// Creates the picture lazily. Dots placed before it existed were kept in unmadeDots_; they are
// drawn after the frame, so a dot on the border stays visible. The list is then emptied, and later
// dots go straight onto the picture.
ImageSurface& SessionModel::Plot() const {
  if (!picture_) {
    picture_ = NewGrayPlot();
    DrawFrame(*picture_);
    for (const auto& [x, y] : unmadeDots_) {
      picture_->SetPixel(x, y, Black);
    }
    unmadeDots_.clear();
  }
  return *picture_;
}

// Gives what the picture would hold at this pixel if it were made now: black on the frame or under
// a noted dot, gray elsewhere. StoreVertex saves this as the pixel to restore on undo.
TColor SessionModel::UnmadePixel(std::int32_t x, std::int32_t y) const {
  const bool onFrame =
      x == 0 || y == 0 || x == ImageSurface::Size - 1 || y == ImageSurface::Size - 1;
  const bool underDot =
      std::find(unmadeDots_.begin(), unmadeDots_.end(), std::pair{x, y}) != unmadeDots_.end();
  return onFrame || underDot ? Black : WindowGray;
}

// Example: SetTravelFrom 1 followed by SetTravelFrom 2 leaves one action holding 2. SetTravelFrom,
// then SetTravelTo, then SetTravelFrom stay as three actions, because only the last recorded
// action is compared.
void SessionModel::Record(const Action& action) {
  if (IsSliderAction(action) && !history_.actions.empty() &&
      history_.actions.back().index() == action.index()) {
    history_.actions.back() = action;
    return;
  }
  history_.actions.push_back(action);
}

// Raising pictureIndex_ marks every dot drawn so far as belonging to an older picture, so
// UndoVertex will not repaint pixels that the render is about to replace.
void SessionModel::RequestRender() {
  renderPending_ = true;
  ++pictureIndex_;
}

// When a look is set it wins over the colour scheme. The method is const because it only refreshes
// the cached picture.
void SessionModel::RenderPending() const {
  if (renderPending_ && look_) {
    PaintLookPlot();
    renderPending_ = false;
  } else if (renderPending_) {
    RenderPlane(*state_, Plot(), state_->ColorScheme);
    renderPending_ = false;
  }
}

// Returns false without any change when all MaxVertices slots are in use. The pending render is
// done before the dot is drawn, so the dot lands on the rendered picture and the saved pixel is
// the rendered one. The slot's old values are read before store() overwrites them, so that undo
// can put them back.
template <typename Store>
bool SessionModel::StoreVertex(std::int32_t x, std::int32_t y, Store store) {
  const std::int32_t slot = state_->VertexCount;
  if (slot >= MaxVertices) {
    return false;
  }
  RenderPending();
  const auto index = static_cast<std::size_t>(slot);
  PlacedVertex placed{x,
                      y,
                      state_->VertexX[index],
                      state_->VertexY[index],
                      state_->ExactX[index],
                      state_->ExactY[index],
                      Black,
                      pictureIndex_};
  store();
  if (InPlot(x, y) && !picture_) {
    placed.covered = UnmadePixel(x, y);
    unmadeDots_.push_back({x, y});
  } else if (InPlot(x, y)) {
    placed.covered = picture_->Pixel(x, y);
    picture_->SetPixel(x, y, Black);
  }
  undoable_.push_back(placed);
  return true;
}

// The maps are cleared before the vertex is added, so placing a vertex ends any maps placement. A
// refused vertex is not recorded.
bool SessionModel::PlaceVertex(std::int32_t x, std::int32_t y) {
  ClearMaps(*state_);
  if (!StoreVertex(x, y, [&] { AddVertex(*state_, x, y); })) {
    return false;
  }
  Record(session::PlaceVertex{x, y});
  return true;
}

bool SessionModel::PlaceExactVertex(double x, double y) {
  Require(std::isfinite(x) && std::isfinite(y), "a vertex must have finite coordinates");
  ClearMaps(*state_);
  if (!StoreVertex(WholePixelOf(x), WholePixelOf(y), [&] { AddExactVertex(*state_, x, y); })) {
    return false;
  }
  Record(session::PlaceExactVertex{x, y});
  return true;
}

// Removes the last vertex placed and restores the slot values saved for it. The dot is erased only
// if no render has happened since it was drawn. When the picture has not been made, that dot is
// the last one in unmadeDots_, because both lists grow in the same order.
bool SessionModel::UndoVertex() {
  if (undoable_.empty()) {
    return false;
  }
  RenderPending();
  const PlacedVertex placed = undoable_.back();
  undoable_.pop_back();
  --state_->VertexCount;
  const auto index = static_cast<std::size_t>(state_->VertexCount);
  state_->VertexX[index] = placed.formerX;
  state_->VertexY[index] = placed.formerY;
  state_->ExactX[index] = placed.formerExactX;
  state_->ExactY[index] = placed.formerExactY;
  if (placed.pictureIndex == pictureIndex_ && InPlot(placed.x, placed.y)) {
    if (picture_) {
      picture_->SetPixel(placed.x, placed.y, placed.covered);
    } else {
      unmadeDots_.pop_back();  // the last dot placed on the picture still to be made
    }
  }
  Record(session::UndoVertex{});
  return true;
}

void SessionModel::SetTravelFrom(double value) {
  RequireIn(TravelFromControl, value);
  state_->TravelFrom = value;
  Record(session::SetTravelFrom{value});
}

void SessionModel::SetTravelTo(double value) {
  RequireIn(TravelToControl, value);
  state_->TravelTo = value;
  Record(session::SetTravelTo{value});
}

void SessionModel::SetTravelStep(double value) {
  RequireIn(TravelStepControl, value);
  state_->TravelStep = value;
  Record(session::SetTravelStep{value});
}

// Every offset is checked before the rule is replaced, so a bad offset leaves the old rule in
// force.
void SessionModel::SetChoiceRule(const std::vector<std::int32_t>& forbid, bool afterRepeat) {
  Require(forbid.size() <= MaxRuleOffsets,
          "a choice rule has at most " + std::to_string(MaxRuleOffsets) + " offsets");
  for (const std::int32_t offset : forbid) {
    RequireIn(RuleOffsetControl, offset);
  }
  const session::SetChoiceRule action{forbid, afterRepeat};
  state_->Rule = RuleOf(action);
  Record(action);
}

// Starts from UnitWeights and copies the given values over the front of it, so a list shorter than
// MaxWeights leaves the remaining weights at their unit values.
void SessionModel::SetWeights(const std::vector<std::int32_t>& weights) {
  Require(weights.size() <= MaxWeights, "at most " + std::to_string(MaxWeights) + " weights");
  for (const std::int32_t weight : weights) {
    RequireIn(WeightControl, weight);
  }
  state_->Weights = UnitWeights();
  std::copy(weights.begin(), weights.end(), state_->Weights.begin());
  Record(session::SetWeights{weights});
}

// Clearing undoable_ stops UndoVertex from reaching vertices placed before the maps. Resetting
// windowGiven_ makes the next Run fit a window to these maps unless SetMapWindow gives one first.
void SessionModel::PlaceMaps(const std::vector<AffineMap>& maps,
                             const std::vector<std::int32_t>& weights) {
  Require(!maps.empty() && maps.size() <= static_cast<std::size_t>(MaxMaps),
          "from 1 to " + std::to_string(MaxMaps) + " maps");
  Require(std::all_of(maps.begin(), maps.end(), MapIsFinite), "a map must have finite numbers");
  Require(MapWeightsFit(weights, maps.size()),
          "one weight a map, each from 0 to 1000000 and at least one above 0");
  chaosplane::PlaceMaps(*state_, maps, state_->Affine.Window);
  state_->Weights = UnitWeights();
  std::copy(weights.begin(), weights.end(), state_->Weights.begin());
  undoable_.clear();
  windowGiven_ = false;
  session::PlaceMaps placed;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    placed.maps.push_back({maps[i], weights[i]});
  }
  Record(placed);
}

void SessionModel::SetMapWindow(const MapWindow& window) {
  Require(std::isfinite(window.X0) && std::isfinite(window.Y0) && std::isfinite(window.Side) &&
              window.Side > 0.0,
          "a window must have finite numbers and a side above 0");
  state_->Affine.Window = window;
  windowGiven_ = true;
  Record(session::SetMapWindow{window});
}

// The fitted window goes through SetMapWindow, so it is recorded ahead of the Run. On replay, that
// recorded window is set before the Run, and the Run does not fit one again.
void SessionModel::FitWindowIfUnset() {
  if (HasMaps(*state_) && !windowGiven_) {
    SetMapWindow(FitMapWindow(*state_, generator_, state_->TravelFrom));
  }
}

// Under maps only the first Affine.Count weights count, because state_->Weights holds a slot for
// each possible map.
bool SessionModel::RunRefused() const {
  if (HasMaps(*state_)) {
    const auto count = static_cast<std::size_t>(state_->Affine.Count);
    return MapChoiceStranded(state_->Rule, std::span(state_->Weights).first(count));
  }
  return RuleForbidsEveryVertex(*state_);
}

void SessionModel::SetColorMultiplier(std::int32_t value) {
  RequireIn(ColorMultiplierControl, value);
  // A render still to be done uses the multiplier it was asked with.
  RenderPending();
  state_->ColorMultiplier = value;
  Record(session::SetColorMultiplier{value});
}

// Clears the look so the chosen scheme paints the next render. The scheme is recorded by its index
// among the scheme names.
void SessionModel::ChooseScheme(std::string_view name) {
  const auto index = FindScheme(name);
  Require(index.has_value(), "not a colour scheme name");
  state_->ColorScheme = std::string(name);
  look_.reset();
  RequestRender();
  Record(session::ChooseScheme{static_cast<std::uint8_t>(*index)});
}

void SessionModel::Redraw() {
  RequestRender();
  Record(session::Redraw{});
}

// Refused runs throw before anything changes. Clearing renderPending_ skips a render that
// RequestRender below asks for again anyway. Held keeps an exception from either sink until the
// passes are counted and the Run is recorded, then rethrows it.
std::int32_t SessionModel::Run(const ProgressSink& progress) {
  Require(!RunRefused(), "the choice rule forbids every vertex");
  FitWindowIfUnset();
  // The render at the end covers any render still to be done.
  renderPending_ = false;
  // What the sinks that tell of the passes throw waits until the Run is done
  // and recorded, as in RunSeveral.
  std::exception_ptr failure;
  const ProgressSink told = Held(progress, failure);
  const PassSink passTold = Held(passTold_, failure);
  std::int32_t passes = 0;
  if (ColorWalked()) {
    passes = sweep_.Run(*state_, ColorGrid(), ColorSumsOf(), WalkOfLook(), generator_, told,
                        passSink_, passTold);
    EndColorWalk();
  } else {
    // With no grid_ attached, the sweep counts into the plane's own hits.
    passes = grid_ != nullptr ? sweep_.Run(*state_, *grid_, generator_, told, passSink_, passTold)
                              : sweep_.Run(*state_, generator_, told, passSink_, passTold);
  }
  passes_ += passes;
  ++runsSinceReset_;
  countsShown_ = true;
  undoable_.clear();
  RequestRender();
  Record(session::Run{});
  if (failure) {
    std::rethrow_exception(failure);
  }
  return passes;
}

// Without multiple threads, or with a pass sink set, the runs are done one at a time through Run.
// Otherwise they are swept as one job. afterEach returning false stops the job at the end of a
// run, and the method then returns false.
bool SessionModel::RunSeveral(std::int32_t runs, const ProgressSink& progress,
                              const std::function<bool(std::int32_t)>& afterEach) {
  Require(!RunRefused(), "the choice rule forbids every vertex");
  FitWindowIfUnset();
  if (passSink_ || sweep_.Threads() <= 1) {
    for (std::int32_t run = 0; run < runs; ++run) {
      const std::int32_t passes = Run(progress);
      if (afterEach && !afterEach(passes)) {
        return false;
      }
    }
    return true;
  }
  renderPending_ = false;
  // The sinks are told during the job, as the passes become final; what they
  // throw waits until every Run of the job is done and recorded.
  std::exception_ptr failure;
  bool stopped = false;
  const ProgressSink told = Held(progress, failure);
  const PassSink passTold = Held(passTold_, failure);
  const std::function<void(std::int32_t)> afterRun = [&stopped, &afterEach](std::int32_t passes) {
    stopped = !afterEach(passes);
  };
  const std::function<void(std::int32_t)> heldAfterRun = Held(afterRun, failure);
  // Tells the sweep whether to go on after each run; it stops once afterEach has refused or a sink
  // has thrown.
  const RunSink runDone = [&](std::int32_t passes) {
    if (!stopped && afterEach) {
      heldAfterRun(passes);
    }
    return !stopped && !failure;
  };
  std::vector<std::int32_t> performed;
  if (ColorWalked()) {
    performed = sweep_.RunSeveral(*state_, ColorGrid(), ColorSumsOf(), WalkOfLook(), generator_,
                                  runs, told, runDone, passTold);
    EndColorWalk();
  } else {
    performed = sweep_.RunSeveral(*state_, grid_, generator_, runs, told, runDone, passTold);
  }
  // Each run the sweep completed is counted and recorded as a separate Run, matching what one Run
  // call per run would record.
  for (const std::int32_t passes : performed) {
    passes_ += passes;
    ++runsSinceReset_;
    RequestRender();
    Record(session::Run{});
  }
  if (!performed.empty()) {
    countsShown_ = true;
    undoable_.clear();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  return !stopped;
}

// Clears the counts, the plane state and the attached grid and sums, and repaints a picture that
// already exists. A grid's MaxHits goes back to 1.0, not 0.
void SessionModel::Reset() {
  renderPending_ = false;
  ++pictureIndex_;
  // A picture not made yet will start gray with its frame anyway.
  if (picture_) {
    picture_->Fill(WindowGray);
    DrawFrame(*picture_);
  }
  unmadeDots_.clear();
  ResetPlane(*state_);
  if (grid_ != nullptr) {
    std::fill(grid_->Cells(), grid_->Cells() + grid_->CellCount(), 0);
    grid_->MaxHits = 1.0;
  }
  if (sums_ != nullptr) {
    sums_->Clear();
  }
  if (ownSums_) {
    ownSums_->Clear();
  }
  countsShown_ = false;
  runsSinceReset_ = 0;
  undoable_.clear();
  Record(session::Reset{});
}

// Copies the state, the generator and the history, so the fork continues exactly as this session
// would. The fork gets its own sweep with the same thread count and its own copy of the colour
// sums. Members not set here keep the values of a fresh session.
SessionModel SessionModel::Fork() const {
  SessionModel fork;
  *fork.state_ = *state_;
  fork.generator_ = generator_;
  fork.history_ = history_;
  fork.passes_ = passes_;
  fork.runsSinceReset_ = runsSinceReset_;
  fork.countsShown_ = countsShown_;
  fork.windowGiven_ = windowGiven_;  // else its next Run would fit the maps' window again
  fork.sweep_ = ParallelSweep(sweep_.Threads());
  fork.look_ = look_;
  fork.ownSums_ = CopyOfSums(ownSums_.get());
  return fork;
}

// Each branch calls the public method, so the action is checked and recorded again just as if done
// directly. Only Run and StoppedRun report passes. The static_assert on the last branch stops the
// code compiling if a new kind of Action is added without its own branch.
std::int32_t SessionModel::Apply(const Action& action, const ProgressSink& progress) {
  std::int32_t passes = 0;
  std::visit(
      [this, &progress, &passes](const auto& step) {
        using Step = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<Step, session::PlaceVertex>) {
          PlaceVertex(step.x, step.y);
        } else if constexpr (std::is_same_v<Step, session::UndoVertex>) {
          UndoVertex();
        } else if constexpr (std::is_same_v<Step, session::SetTravelFrom>) {
          SetTravelFrom(step.value);
        } else if constexpr (std::is_same_v<Step, session::SetTravelTo>) {
          SetTravelTo(step.value);
        } else if constexpr (std::is_same_v<Step, session::SetTravelStep>) {
          SetTravelStep(step.value);
        } else if constexpr (std::is_same_v<Step, session::SetColorMultiplier>) {
          SetColorMultiplier(step.value);
        } else if constexpr (std::is_same_v<Step, session::ChooseScheme>) {
          // at throws if the recorded index does not name a scheme.
          ChooseScheme(SchemeNames.at(step.scheme));
        } else if constexpr (std::is_same_v<Step, session::Redraw>) {
          Redraw();
        } else if constexpr (std::is_same_v<Step, session::Run>) {
          passes = Run(progress);
        } else if constexpr (std::is_same_v<Step, session::PlaceExactVertex>) {
          PlaceExactVertex(step.x, step.y);
        } else if constexpr (std::is_same_v<Step, session::SetChoiceRule>) {
          SetChoiceRule(step.forbid, step.afterRepeat);
        } else if constexpr (std::is_same_v<Step, session::SetWeights>) {
          SetWeights(step.weights);
        } else if constexpr (std::is_same_v<Step, session::StoppedRun>) {
          passes = RunFirstPasses(step.passes, progress);
        } else if constexpr (std::is_same_v<Step, session::PlaceMaps>) {
          PlaceMaps(step.Maps(), step.Weights());
        } else if constexpr (std::is_same_v<Step, session::SetMapWindow>) {
          SetMapWindow(step.window);
        } else if constexpr (std::is_same_v<Step, session::SetLook>) {
          SetLook(step.look);
        } else {
          static_assert(std::is_same_v<Step, session::Reset>);
          Reset();
        }
      },
      action);
  return passes;
}

void SessionModel::SetLook(const LookValues& look) {
  if (const auto problem = LookProblem(look)) {
    throw std::invalid_argument(*problem);
  }
  // A render still to be done paints in the look it was asked with.
  RenderPending();
  look_ = look;
  RequestRender();
  Record(session::SetLook{look});
}

// Without a look, the walk keeps its defaults. Positions start evenly spread over the maps or the
// vertices, and the look's own positions then replace the front of that list.
ColorWalk SessionModel::WalkOfLook() const {
  ColorWalk walk;
  if (!look_) {
    return walk;
  }
  walk.Palette = PaletteOf(*look_);
  // Under maps each map has a palette position, as a vertex has.
  walk.Positions =
      EvenVertexPositions(HasMaps(*state_) ? state_->Affine.Count : state_->VertexCount);
  std::copy(look_->vertexPositions.begin(), look_->vertexPositions.end(), walk.Positions.begin());
  walk.Speed = look_->speed;
  return walk;
}

// The colour walk is used only when colouring by vertex, and only if no grid is attached or sums
// are attached with it.
bool SessionModel::ColorWalked() const {
  return look_ && look_->colorBy == LookColorBy::Vertex && (grid_ == nullptr || sums_ != nullptr);
}

// Without an attached grid, planeGrid_ views the plane's hits through a no-op deleter and does not
// own them. MaxHits is copied in here and copied back by EndColorWalk.
CountGrid& SessionModel::ColorGrid() {
  if (grid_ != nullptr) {
    return *grid_;
  }
  if (!planeGrid_) {
    planeGrid_ = std::make_unique<CountGrid>(PlaneSize, state_->Hits.data(), [](std::int32_t*) {});
  }
  planeGrid_->MaxHits = state_->MaxHits;
  return *planeGrid_;
}

ColorSums& SessionModel::ColorSumsOf() {
  if (sums_ != nullptr) {
    return *sums_;
  }
  if (!ownSums_) {
    ownSums_ = std::make_unique<ColorSums>(PlaneSize);
  }
  return *ownSums_;
}

void SessionModel::EndColorWalk() {
  if (grid_ == nullptr) {
    state_->MaxHits = planeGrid_->MaxHits;
  }
}

// Returns the sums only when they cover the whole plane at PlaneSize; otherwise returns null, and
// the painting gets no per-cell colour sums.
const std::uint64_t* SessionModel::PaintedSums() const {
  if (grid_ == nullptr) {
    const ColorSums* sums = sums_ != nullptr ? sums_ : ownSums_.get();
    return sums != nullptr && sums->Side() == PlaneSize ? sums->Sums() : nullptr;
  }
  const bool ownGrid = grid_->Side() == PlaneSize && grid_->View.IsWholePlot();
  return ownGrid && sums_ != nullptr ? sums_->Sums() : nullptr;
}

// Uses the attached grid's counts only when that grid is the whole plot at PlaneSize; otherwise it
// uses the plane's own hits, matching what PaintedSums returns.
void SessionModel::PaintLookPlot() const {
  const bool ownGrid = grid_ != nullptr && grid_->Side() == PlaneSize && grid_->View.IsWholePlot();
  const std::int32_t* counts = ownGrid ? grid_->Cells() : state_->Hits.data();
  PaintLookOnPlot(*look_, counts, PaintedSums(), Plot());
}

}  // namespace chaosplane::session
