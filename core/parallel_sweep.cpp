// SPDX-License-Identifier: MIT
#include "core/parallel_sweep.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "core/color_walk.h"
#include "core/huge_pages.h"
#include "core/internal/affine_color_split.h"
#include "core/internal/choice_walk.h"
#include "core/internal/color_split.h"
#include "core/internal/counting_walk.h"
#include "core/internal/map_split.h"
#include "core/internal/round_walk.h"
#include "core/internal/sweep_plan.h"
#include "core/trunc_to_int.h"

namespace chaosplane {
namespace {

using split::Cutting;
using split::PassReports;
using split::PlanRounds;
using split::Round;
using split::RoundWork;
using split::SplitSweep;
using split::SweepPlan;
using split::WalkRound;

// The sinks of a sweep that runs serially, told until one throws: then none
// is told any more, the sweep goes on to its end and Rethrow passes the
// exception on, as the split sweep's reports do.
class Telling {
 public:
  // True once a guarded sink has thrown; the several-run loops check it so that no later run is
  // given the sinks.
  bool Failed() const { return failure_ != nullptr; }

  // Runs tell unless an earlier tell has already thrown. Any exception is caught and kept, and
  // because every later tell is skipped, only the first failure is ever kept.
  template <typename Tell>
  void Guarded(const Tell& tell) {
    if (failure_) {
      return;
    }
    try {
      tell();
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  // Throws the kept exception, if there is one. Callers call it only after the sweep has ended, so
  // the state, the counts and MaxHits already hold the whole sweep when a sink's failure reaches
  // the caller.
  void Rethrow() const {
    if (failure_) {
      std::rethrow_exception(failure_);
    }
  }

 private:
  // Null until a guarded tell throws.
  std::exception_ptr failure_;
};

// The rule's memory at the sweep's start, its choices named mod the
// vertices as the choosing walk names them.
walk::Choosing StartingRule(const walk::Choosing& choosing, const PlaneState& state) {
  // The count is clamped to at least 1, so the remainder never divides by zero. Negative choices
  // pass through unchanged. For example, with VertexCount 3 a LastChoice of 5 becomes 2.
  const std::int32_t count = std::clamp(state.VertexCount, 1, MaxVertices);
  const auto modulo = [count](std::int32_t choice) {
    return choice >= 0 ? choice % count : choice;
  };
  // Keeps the given tables and unit pointers; only the two remembered choices come from the state.
  return {choosing.tables, choosing.unit, modulo(state.LastChoice), modulo(state.ChoiceBefore)};
}

// The split sweep into the target's cells; largestCount as in RunSweep.
template <typename MakeCells>
void RunSplit(PlaneState& state, RandomGenerator& generator, const SweepPlan& plan,
              const Cutting& cutting, std::span<std::unique_ptr<CountGrid>> grids,
              std::int32_t* target, std::size_t cellCount, MakeCells makeCells,
              const walk::Choosing* choosing, const ParallelLimits& limits, ParallelStats& stats,
              PassReports& reports, std::int32_t& largestCount) {
  const walk::VertexPairs vertices = walk::LoadVertices(state);
  const std::int32_t vertexCount = std::clamp(state.VertexCount, 0, MaxVertices);
  // Vertex draws happen only when there is at least one vertex. Without them, the generator is not
  // advanced afterwards and no choices are remembered.
  const bool draws = vertexCount > 0;
  // Checks whether every used vertex lies within 0..499 on both axes. The result feeds the cost
  // estimates that the rounds are planned by.
  const bool verticesInPlane =
      std::all_of(vertices.begin(), vertices.begin() + vertexCount, [](const walk::VertexPair& v) {
        return v.x >= 0.0 && v.x <= 499.0 && v.y >= 0.0 && v.y <= 499.0;
      });
  const std::vector<Round> rounds =
      PlanRounds(plan, split::CostsOf(plan, verticesInPlane), generator, draws, cutting);
  const SplitSweep<MakeCells> sweep{vertices,       vertexCount,     draws,  choosing != nullptr,
                                    cutting.taking, cutting.threads, grids,  target,
                                    cellCount,      makeCells,       limits, reports};

  // The walker starts where the state left it. Its own largest count starts at 0, because the
  // sweep's largest count is gathered from WalkRound's returns instead.
  walk::Walker walker{state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex),
                      0};
  // The most pieces that any round holds, so that RoundWork is sized once for every round.
  std::size_t mostShares = 0;
  for (const Round& round : rounds) {
    mostShares = std::max(mostShares, round.pieces.size());
  }
  RoundWork work(static_cast<std::size_t>(cutting.threads), mostShares);
  // One largest-count slot per thread, reused by every round.
  std::vector<std::int32_t> largest(static_cast<std::size_t>(cutting.threads));
  // The rule's memory is carried from round to round. It starts from the state's last two choices,
  // or is empty when the walk does not choose by a rule.
  walk::Choosing rule = choosing != nullptr ? StartingRule(*choosing, state) : walk::Choosing{};
  for (const Round& round : rounds) {
    // Taking the maximum means the caller's largestCount is only ever raised.
    largestCount =
        std::max(largestCount, WalkRound(sweep, round, walker, rule, work, largest, stats));
  }

  // The counters and the final multiplier come from the plan, which already ran the pass sequence,
  // rather than from the walk.
  state.Iterations = plan.iterations;
  state.TravelMultiplier = plan.multiplierAfter;
  // With no moving steps the walker never moved, so the state's position and cell are left as they
  // were, as the serial sweep leaves them.
  if (plan.movingSteps > 0) {
    state.WalkerX = walker.x;
    state.WalkerY = walker.y;
    state.ChosenVertex = static_cast<std::int32_t>(walker.chosen);
    state.CellX = TruncToInt(walker.x);
    state.CellY = TruncToInt(walker.y);
  }
  if (draws) {
    // Advances the caller's generator by one draw per moving step. RememberPlainChoices below then
    // sees the generator as it stands after those steps.
    generator.Discard(static_cast<std::uint64_t>(plan.movingSteps));
    if (choosing != nullptr) {
      state.LastChoice = rule.lastChoice;
      state.ChoiceBefore = rule.choiceBefore;
    } else {
      walk::RememberPlainChoices(generator, state.VertexCount, plan.movingSteps, walker.chosen,
                                 state.LastChoice, state.ChoiceBefore);
    }
  }
  // Accumulates across every split sweep this object runs.
  stats.movingSteps += plan.movingSteps;
}

// Whether walkers that start apart, in position and in the rule's memory,
// come together under the sweep's first draws within steps: one trial for
// each of the memories "vertex k twice", k < 3, beside the true start. A
// rule may keep each walker to a vertex of its own, and then no share would
// meet its walker.
bool WalkersMeetUnderRule(const PlaneState& state, const SweepPlan& plan,
                          const RandomGenerator& generator, const walk::Choosing& choosing,
                          std::int64_t steps) {
  const walk::VertexPairs vertices = walk::LoadVertices(state);
  const std::int32_t vertexCount = std::clamp(state.VertexCount, 0, MaxVertices);
  // Covers only the first min(movingSteps, steps) moving steps of the plan.
  const std::vector<walk::Piece> pieces =
      split::PiecesOf(plan, 0, std::min(plan.movingSteps, steps));
  // A view of nothing: the trial counts no landing.
  std::int32_t nowhere = 0;
  // All-zero scale and offsets on a one-cell grid; the single counter is a local that nothing
  // reads afterwards.
  const walk::ViewCells none{1, &nowhere, 1.0, 0.0, 0.0, 0.0, 0.0};
  // At most three trials, and fewer with fewer vertices. With no vertices the loop does not run
  // and the answer is true.
  for (std::int32_t k = 0; k < std::min(vertexCount, 3); ++k) {
    walk::Walker truth{state.WalkerX, state.WalkerY, 0, 0};
    // The guess starts at the position mirrored through the plane's centre: a walker at (100, 40)
    // gives a guess at (400, 460).
    walk::Walker guess{500.0 - state.WalkerX, 500.0 - state.WalkerY, 0, 0};
    walk::Choosing trueRule = StartingRule(choosing, state);
    // The guess's memory says vertex k was chosen the last two times.
    walk::Choosing guessRule{choosing.tables, choosing.unit, k, k};
    std::int64_t walked = 0;
    // Any trial that does not end in Met refuses the split, so one failed memory is enough to fall
    // back to the serial sweep.
    if (split::WalkSideBySide(none, generator, vertices, vertexCount, &trueRule, &guessRule, pieces,
                              steps, truth, guess, walked) != split::Mending::Met) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A thread count of 0 or below becomes 1, which makes every Run take the serial path.
ParallelSweep::ParallelSweep(std::int32_t threads, ParallelLimits limits)
    : threads_(std::max(threads, 1)), limits_(limits) {}

// Returns how many private grids of this side are ready, at most wanted and at most what
// privateBytes holds. For example, with 100 MB allowed, 25 MB a grid and 8 wanted, the answer is
// 4. Grids are kept between calls and reused.
std::int32_t ParallelSweep::PrepareGrids(std::int32_t wanted, std::int32_t side) {
  const auto bytes = static_cast<std::int64_t>(CountGrid::BytesFor(side));
  const auto fitting =
      static_cast<std::int32_t>(std::min<std::int64_t>(wanted, limits_.privateBytes / bytes));
  // When not even one grid fits, this returns 0 and leaves the kept grids as they are.
  if (fitting < 1) {
    return 0;
  }
  // Checking the first grid is enough, because every kept grid has the same side: they are all
  // cleared whenever the side changes.
  if (!grids_.empty() && grids_.front()->Side() != side) {
    grids_.clear();
  }
  if (grids_.size() > static_cast<std::size_t>(fitting)) {
    grids_.resize(static_cast<std::size_t>(fitting));
  }
  try {
    // An allocation failure stops the growth, so the count returned may be below fitting, down to
    // 0.
    while (grids_.size() < static_cast<std::size_t>(fitting)) {
      grids_.push_back(MakeCountGridOnHugePages(side));
    }
  } catch (const std::bad_alloc&) {
    // As many as there are.
  }
  return static_cast<std::int32_t>(grids_.size());
}

// Every false return in this function comes before the state changes, so the caller can sweep
// serially instead.
bool ParallelSweep::Split(PlaneState& state, CountGrid* grid, RandomGenerator& generator,
                          const SweepPlan& plan, PassReports& reports) {
  const std::int32_t side = grid != nullptr ? grid->Side() : PlaneSize;
  const std::size_t cellCount = grid != nullptr ? grid->CellCount() : HitGrid::CellCount;
  // Under a choice rule or weights each walker chooses by its own memory of
  // the last choices (the mending walks both until position and memory
  // agree); the tables are made here, as RunSweep makes them. A rule that
  // forbids every vertex is left to RunSweep, which refuses it.
  std::optional<walk::ChoiceTables> tables;
  std::unique_ptr<walk::UnitChoice> unit;
  // Maps take their own split before any choice tables are made, since that path does not use
  // them.
  if (HasMaps(state)) {
    return SplitMaps(state, grid, generator, plan, reports);
  }
  if (state.VertexCount > 0 && HasChoiceRule(state)) {
    if (RuleForbidsEveryVertex(state)) {
      return false;
    }
    tables.emplace(state);
    if (tables->unitWeights) {
      unit = std::make_unique<walk::UnitChoice>(*tables);
    }
  }
  // Checked after the tables are built, so a rule that forbids every vertex is always refused here
  // first.
  if (!plan.complete) {
    return false;
  }
  const walk::Choosing choosing{tables ? &*tables : nullptr, unit.get(), -1, -1};
  // The trial runs only for a ruled choice and only when trial steps are allowed.
  if (tables && tables->ruled && limits_.ruleTrialSteps > 0 &&
      !WalkersMeetUnderRule(state, plan, generator, choosing, limits_.ruleTrialSteps)) {
    return false;
  }
  // Caps the threads so that each gets at least smallestShare moving steps. With 8 threads, 30000
  // steps and a smallestShare of 10000, wanted is 3.
  const auto wanted = static_cast<std::int32_t>(
      std::min<std::int64_t>(threads_, plan.movingSteps / std::max(limits_.smallestShare, 1)));
  if (wanted <= 1) {
    return false;
  }
  // Grids up to FarSide are cut into many shares, taken by the threads as they
  // come free, so that they end together whatever each step costs; every
  // thread then needs a grid of its own. A bigger grid is cut into a share a
  // thread, of equal estimated cost, and the first counts in the target.
  bool taking = side <= walk::FarSide;
  // Taking shares needs a private grid for every thread. One share per thread needs one fewer,
  // because the first thread counts straight into the target.
  std::int32_t made = PrepareGrids(taking ? wanted : wanted - 1, side);
  // With fewer than two grids, taking falls back to one share per thread. made is capped at wanted
  // - 1 so that made + 1 threads never exceed wanted.
  if (taking && made < 2) {
    taking = false;
    made = std::min(made, wanted - 1);
  }
  // For example, not taking with 3 private grids gives 4 threads.
  const std::int32_t threads = taking ? made : made + 1;
  if (threads <= 1) {
    return false;
  }
  // A taken share may be shorter than a thread's least, down to a quarter.
  const Cutting cutting{taking, threads, limits_.shareSteps,
                        std::max(limits_.smallestShare / 4, 1)};
  // Only the grids made for this sweep are used, even when more are kept.
  const auto grids = std::span(grids_).first(static_cast<std::size_t>(made));
  std::int32_t largest = 0;
  std::int32_t* target = grid != nullptr ? grid->Cells() : state.Hits.data();
  // makeCells builds the same kind of cells over any count array, whether a private grid's or the
  // target.
  const auto split = [&](const auto& makeCells) {
    RunSplit(state, generator, plan, cutting, grids, target, cellCount, makeCells,
             tables ? &choosing : nullptr, limits_, stats_, reports, largest);
  };
  const double scale = static_cast<double>(side) / static_cast<double>(PlaneSize);
  // The kinds of cells match the serial GridSweep's choice: a partial view, then far cells beyond
  // FarSide, then scaled cells.
  if (grid == nullptr) {
    split([](std::int32_t* cells) { return walk::PlaneCells{cells, 1.0}; });
    state.MaxHits = std::max(state.MaxHits, static_cast<double>(largest));
  } else {
    if (!grid->View.IsWholePlot()) {
      const PlotView view = grid->View;
      split([side, view](std::int32_t* cells) { return walk::ViewCellsOf(side, cells, view); });
    } else if (side > walk::FarSide) {
      split([side, scale](std::int32_t* cells) { return walk::FarCells{side, cells, scale}; });
    } else {
      split([side, scale](std::int32_t* cells) { return walk::ScaledCells{side, cells, scale}; });
    }
    grid->MaxHits = std::max(grid->MaxHits, static_cast<double>(largest));
  }
  // The passes still untold, with the whole sweep in the state.
  reports.FinalUpTo(plan.movingSteps);
  // The sinks' failure is rethrown only after the state, the counts and MaxHits all hold the
  // finished sweep.
  reports.Rethrow();
  return true;
}

bool ParallelSweep::SplitMaps(PlaneState& state, CountGrid* grid, RandomGenerator& generator,
                              const SweepPlan& plan, PassReports& reports) {
  const std::int32_t side = grid != nullptr ? grid->Side() : PlaneSize;
  const auto wanted = static_cast<std::int32_t>(
      std::min<std::int64_t>(threads_, plan.movingSteps / std::max(limits_.smallestShare, 1)));
  if (!plan.complete || wanted <= 1) {
    return false;
  }
  // Maps always split one share per thread, with the first thread counting into the target, so
  // wanted - 1 grids are asked for.
  const std::int32_t made = PrepareGrids(wanted - 1, side);
  if (made < 1) {
    return false;
  }
  std::int32_t largest = 0;
  std::int32_t* target = grid != nullptr ? grid->Cells() : state.Hits.data();
  if (!split::SplitMaps(state, side, target, generator, plan,
                        std::span(grids_).first(static_cast<std::size_t>(made)), limits_, stats_,
                        largest)) {
    return false;
  }
  double& maxHits = grid != nullptr ? grid->MaxHits : state.MaxHits;
  maxHits = std::max(maxHits, static_cast<double>(largest));
  reports.FinalUpTo(plan.movingSteps);
  reports.Rethrow();
  return true;
}

std::int32_t ParallelSweep::Run(PlaneState& state, CountGrid* grid, RandomGenerator& generator,
                                const ProgressSink& progress, const PassSink& passDone,
                                const PassSink& passTold) {
  // A passDone sink needs each pass's counts already in the grid when it is told, which the split
  // sweep cannot give, so its presence forces the serial path.
  if (threads_ > 1 && !passDone) {
    const SweepPlan plan = split::PlanSweep(state);
    PassReports reports(state, plan, progress, {}, passTold);
    if (Split(state, grid, generator, plan, reports)) {
      return static_cast<std::int32_t>(plan.passes.size());
    }
  }
  // On the serial path progress and passTold are guarded, while passDone is not: its exceptions
  // leave RunSweep at once.
  Telling telling;
  ProgressSink told;
  if (progress) {
    told = [&telling, &progress](std::int32_t percent) {
      telling.Guarded([&] { progress(percent); });
    };
  }
  PassSink eachPass = passDone;
  if (passTold) {
    // passDone is told first, unguarded, and passTold after it.
    eachPass = [&telling, &passDone, &passTold](std::int32_t pass, double multiplier) {
      if (passDone) {
        passDone(pass, multiplier);
      }
      telling.Guarded([&] { passTold(pass, multiplier); });
    };
  }
  const std::int32_t passes = grid != nullptr ? RunSweep(state, *grid, generator, told, eachPass)
                                              : RunSweep(state, generator, told, eachPass);
  telling.Rethrow();
  return passes;
}

std::int32_t ParallelSweep::Run(PlaneState& state, RandomGenerator& generator,
                                const ProgressSink& progress, const PassSink& passDone,
                                const PassSink& passTold) {
  return Run(state, nullptr, generator, progress, passDone, passTold);
}

std::int32_t ParallelSweep::Run(PlaneState& state, CountGrid& grid, RandomGenerator& generator,
                                const ProgressSink& progress, const PassSink& passDone,
                                const PassSink& passTold) {
  return Run(state, &grid, generator, progress, passDone, passTold);
}

std::vector<std::int32_t> ParallelSweep::RunSeveral(PlaneState& state, CountGrid* grid,
                                                    RandomGenerator& generator, std::int32_t runs,
                                                    const ProgressSink& progress,
                                                    const RunSink& runDone,
                                                    const PassSink& passTold) {
  // With no runs, nothing is swept and the state is left as it is.
  if (runs <= 0) {
    return {};
  }
  if (threads_ > 1) {
    SweepPlan plan = split::PlanRuns(state, runs);
    PassReports reports(state, plan, progress, runDone, passTold);
    if (Split(state, grid, generator, plan, reports)) {
      // The split returns the pass count that the plan gives each run.
      return std::move(plan.runPasses);
    }
  }
  std::vector<std::int32_t> passes;
  Telling telling;
  ProgressSink told;
  if (progress) {
    told = [&telling, &progress](std::int32_t percent) {
      telling.Guarded([&] { progress(percent); });
    };
  }
  PassSink eachPass;
  if (passTold) {
    eachPass = [&telling, &passTold](std::int32_t pass, double multiplier) {
      telling.Guarded([&] { passTold(pass, multiplier); });
    };
  }
  // Once runDone returns false, the sinks are no longer told, but every run is still swept and its
  // pass count returned.
  bool stopped = false;
  for (std::int32_t run = 0; run < runs; ++run) {
    const bool tell = !stopped && !telling.Failed();
    // When telling has stopped, each run is given empty sinks, so RunSweep reports nothing for it.
    const ProgressSink& runTold = tell ? told : ProgressSink{};
    const PassSink& runEachPass = tell ? eachPass : PassSink{};
    passes.push_back(grid != nullptr ? RunSweep(state, *grid, generator, runTold, runEachPass)
                                     : RunSweep(state, generator, runTold, runEachPass));
    if (!stopped && runDone) {
      telling.Guarded([&] { stopped = !runDone(passes.back()); });
    }
  }
  telling.Rethrow();
  return passes;
}

// The colour job split among the threads where it is worth it, its passes
// then told in order as the serial sweeps tell them; else walked serially.
std::int32_t ParallelSweep::Run(PlaneState& state, CountGrid& grid, ColorSums& sums,
                                const ColorWalk& color, RandomGenerator& generator,
                                const ProgressSink& progress, const PassSink& passDone,
                                const PassSink& passTold) {
  // The sinks are wrapped before the split is tried, because the split path tells them itself once
  // the colour job is done.
  Telling telling;
  ProgressSink told;
  if (progress) {
    told = [&telling, &progress](std::int32_t percent) {
      telling.Guarded([&] { progress(percent); });
    };
  }
  PassSink eachPass = passDone;
  if (passTold) {
    eachPass = [&telling, &passDone, &passTold](std::int32_t pass, double multiplier) {
      if (passDone) {
        passDone(pass, multiplier);
      }
      telling.Guarded([&] { passTold(pass, multiplier); });
    };
  }
  // After a completed split, every planned pass is told in order, with the plan's multiplier,
  // exactly as a serial sweep would tell them.
  if (threads_ > 1 && !passDone) {
    const SweepPlan plan = split::PlanSweep(state);
    // Maps take the colour-maps split, and everything else takes the colour job's split.
    if ((HasMaps(state) ? split::SplitColorMaps : split::SplitColorJob)(
            state, grid, sums, color, generator, plan, threads_, limits_, stats_)) {
      std::int32_t pass = 0;
      for (const split::PlannedPass& planned : plan.passes) {
        ++pass;
        if (eachPass) {
          eachPass(pass, planned.multiplier);
        }
        ReportProgress(told, state.TravelFrom, state.TravelTo, planned.multiplier);
      }
      telling.Rethrow();
      // Returns the number of planned passes that were told.
      return pass;
    }
  }
  const std::int32_t passes = RunSweep(state, grid, sums, color, generator, told, eachPass);
  telling.Rethrow();
  return passes;
}

std::vector<std::int32_t> ParallelSweep::RunSeveral(PlaneState& state, CountGrid& grid,
                                                    ColorSums& sums, const ColorWalk& color,
                                                    RandomGenerator& generator, std::int32_t runs,
                                                    const ProgressSink& progress,
                                                    const RunSink& runDone,
                                                    const PassSink& passTold) {
  std::vector<std::int32_t> passes;
  Telling telling;
  ProgressSink told;
  if (progress) {
    told = [&telling, &progress](std::int32_t percent) {
      telling.Guarded([&] { progress(percent); });
    };
  }
  PassSink eachPass;
  if (passTold) {
    eachPass = [&telling, &passTold](std::int32_t pass, double multiplier) {
      telling.Guarded([&] { passTold(pass, multiplier); });
    };
  }
  bool stopped = false;
  if (threads_ > 1 && runs > 0) {
    const SweepPlan plan = split::PlanRuns(state, runs);
    if ((HasMaps(state) ? split::SplitColorMaps : split::SplitColorJob)(
            state, grid, sums, color, generator, plan, threads_, limits_, stats_)) {
      // Indexes plan.passes as one flat list across all runs, while the pass number starts again
      // at 1 for each run.
      std::size_t next = 0;
      for (const std::int32_t runPasses : plan.runPasses) {
        for (std::int32_t pass = 1; pass <= runPasses; ++pass, ++next) {
          // Passes are still counted through after telling stops, so next stays aligned with each
          // run's passes.
          if (!stopped && !telling.Failed()) {
            const double multiplier = plan.passes[next].multiplier;
            if (eachPass) {
              eachPass(pass, multiplier);
            }
            ReportProgress(told, state.TravelFrom, state.TravelTo, multiplier);
          }
        }
        if (!stopped && runDone) {
          telling.Guarded([&] { stopped = !runDone(runPasses); });
        }
      }
      telling.Rethrow();
      return plan.runPasses;
    }
  }
  // The serial fallback. When runs is 0 or below, the loop does not run and an empty vector is
  // returned.
  for (std::int32_t run = 0; run < runs; ++run) {
    const bool tell = !stopped && !telling.Failed();
    passes.push_back(RunSweep(state, grid, sums, color, generator, tell ? told : ProgressSink{},
                              tell ? eachPass : PassSink{}));
    if (!stopped && runDone) {
      telling.Guarded([&] { stopped = !runDone(passes.back()); });
    }
  }
  telling.Rethrow();
  return passes;
}

}  // namespace chaosplane
