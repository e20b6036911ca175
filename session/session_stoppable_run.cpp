// SPDX-License-Identifier: MIT
// The Runs that can end before their sweep does: stopped between passes in
// the window, and replayed to the same passes from a recipe.
#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

#include "session/held_sink.h"
#include "session/session_model.h"

namespace chaosplane::session {
namespace {

// The sweep's ends, given back however a piece of it ends.
class KeptEnds {
 public:
  // Holds only a reference to the state, which must outlive it, and copies its travel ends before
  // any piece rewrites them.
  explicit KeptEnds(PlaneState& state)
      : state_(state), from_(state.TravelFrom), to_(state.TravelTo) {}
  // Restores the ends on every exit, an exception from a sweep included, so the plane keeps the
  // sweep's own ends after WalkPasses has set them piece by piece.
  ~KeptEnds() {
    state_.TravelFrom = from_;
    state_.TravelTo = to_;
  }
  KeptEnds(const KeptEnds&) = delete;
  KeptEnds& operator=(const KeptEnds&) = delete;
  double From() const { return from_; }
  double To() const { return to_; }

 private:
  PlaneState& state_;
  double from_;
  double to_;
};

}  // namespace

// A piece from one pass's multiplier to a later one's walks exactly the
// passes between, with the walker, counters and draws carried on in the
// state and the generator: the pieces together are the whole sweep.
std::int32_t SessionModel::WalkPasses(const std::vector<double>& multipliers, std::size_t count,
                                      const PassWalk& walk, std::exception_ptr& failure) {
  PlaneState& state = *state_;
  const KeptEnds ends(state);
  // Both sinks are wrapped with failure, so what they throw waits there instead of leaving a sweep
  // midway.
  const ProgressSink progress = Held(walk.progress, failure);
  const PassSink passTold = Held(passTold_, failure);
  const auto total = static_cast<std::int32_t>(multipliers.size());
  std::int32_t done = 0;
  // Taken once for the whole Run, so every piece walks with the same colour positions.
  const ColorWalk color = ColorWalked() ? WalkOfLook() : ColorWalk{};
  const auto sweep = [&](const PassSink& pieceSink, const PassSink& pieceTold) {
    if (ColorWalked()) {
      const std::int32_t walked = sweep_.Run(state, ColorGrid(), ColorSumsOf(), color, generator_,
                                             {}, pieceSink, pieceTold);
      EndColorWalk();
      return walked;
    }
    return grid_ != nullptr ? sweep_.Run(state, *grid_, generator_, {}, pieceSink, pieceTold)
                            : sweep_.Run(state, generator_, {}, pieceSink, pieceTold);
  };
  if (count == 0) {
    return sweep(passSink_, passTold);  // no pass; the sweep still sets the multiplier
  }
  std::size_t first = 0;
  // The first piece is sized from firstSteps alone, since no steps or time have been measured yet.
  std::size_t passes = NextPiecePasses(walk.sizes, 0, {}, count);
  while (first < count) {
    // A piece's ends are the multipliers of its first and last pass: with multipliers 0.5, 0.6,
    // 0.7, 0.8, first 1 and passes 2, it sweeps 0.6 to 0.7.
    state.TravelFrom = multipliers[first];
    state.TravelTo = multipliers[first + passes - 1];
    // Pass numbers within a piece start anew, so adding the passes already done turns them into
    // numbers within the Run.
    const std::int32_t before = done;
    PassSink pieceSink;
    if (passSink_) {
      pieceSink = [&](std::int32_t pass, double multiplier) {
        passSink_(before + pass, multiplier);
      };
    }
    const PassSink pieceTold = [&](std::int32_t pass, double multiplier) {
      if (passTold) {
        passTold(before + pass, multiplier);
      }
      // Progress is measured against the Run's kept ends, not the piece's, so it rises once across
      // the whole sweep.
      ReportProgress(progress, ends.From(), ends.To(), multiplier);
      if (walk.walked) {
        // total is every pass of the sweep, even when only the first count are walked.
        walk.walked(before + pass, total);
      }
    };
    const auto start = std::chrono::steady_clock::now();
    done += sweep(pieceSink, pieceTold);
    const auto took = std::chrono::steady_clock::now() - start;
    first += passes;
    // Stop is asked only between pieces; a held failure ends the walk as well.
    if (failure || (walk.stop && walk.stop())) {
      break;
    }
    // The next piece is paced from this one's steps and time, and never runs past the passes left.
    passes = NextPiecePasses(walk.sizes, static_cast<std::int64_t>(passes) * StepsPerPass, took,
                             count - first);
  }
  return done;
}

void SessionModel::EndRun(std::int32_t passes, const Action& recorded) {
  passes_ += passes;
  ++runsSinceReset_;
  countsShown_ = true;
  undoable_.clear();
  RequestRender();
  Record(recorded);
}

std::int32_t SessionModel::RunStoppable(const StopRequest& stop, const PassesWalked& walked,
                                        const PieceSizes& sizes) {
  if (RunRefused()) {
    throw std::invalid_argument("the choice rule forbids every vertex");
  }
  FitWindowIfUnset();
  renderPending_ = false;
  const PlaneState& state = *state_;
  const std::vector<double> multipliers =
      PassMultipliers(state.TravelFrom, state.TravelTo, state.TravelStep);
  std::exception_ptr failure;
  const std::int32_t passes =
      WalkPasses(multipliers, multipliers.size(), {stop, walked, sizes, {}}, failure);
  const bool whole = static_cast<std::size_t>(passes) == multipliers.size();
  EndRun(passes, whole ? Action{session::Run{}} : Action{StoppedRun{passes}});
  // Rethrown only once the Run is recorded, so the passes walked stay counted and in the history.
  if (failure) {
    std::rethrow_exception(failure);
  }
  return passes;
}

std::int32_t SessionModel::RunFirstPasses(std::int32_t passes, const ProgressSink& progress) {
  if (RunRefused()) {
    throw std::invalid_argument("the choice rule forbids every vertex");
  }
  if (passes < FewestStoppedPasses) {
    throw std::invalid_argument("a stopped Run has walked at least one pass");
  }
  FitWindowIfUnset();
  renderPending_ = false;
  const PlaneState& state = *state_;
  const std::vector<double> multipliers =
      PassMultipliers(state.TravelFrom, state.TravelTo, state.TravelStep);
  const std::size_t count = std::min(multipliers.size(), static_cast<std::size_t>(passes));
  std::exception_ptr failure;
  const std::int32_t walked =
      WalkPasses(multipliers, count,
                 {{}, {}, {std::numeric_limits<std::int64_t>::max(), {}}, progress}, failure);
  // Records the passes asked for, not those walked, so a replay asks for the same.
  EndRun(walked, StoppedRun{passes});
  if (failure) {
    std::rethrow_exception(failure);
  }
  return walked;
}

}  // namespace chaosplane::session
