// SPDX-License-Identifier: MIT
#include "core/parallel_sweep.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <new>
#include <span>
#include <system_error>
#include <thread>

#include "core/huge_pages.h"
#include "core/pass_reports.h"
#include "core/share_cuts.h"
#include "core/sweep_plan.h"
#include "core/trunc_to_int.h"
#include "core/walk_pieces.h"

namespace chaosplane {
namespace {

// Runs work(0) here and work(1) .. work(count - 1) on threads of their own,
// and returns when all are done. Where a thread cannot be started, its work
// is done here first, so the work is always done in full, and work(0) may
// wait for the others.
template <typename Work>
void OnThreads(std::int32_t count, const Work& work) {
  std::vector<std::jthread> helpers;
  try {
    helpers.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    for (std::int32_t i = count - 1; i >= 0; --i) {
      work(i);
    }
    return;
  }
  for (std::int32_t i = 1; i < count; ++i) {
    try {
      helpers.emplace_back([&work, i] { work(i); });
    } catch (const std::system_error&) {
      work(i);
    }
  }
  work(0);
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool LandsInPlane(double x, double y) { return x < 500.0 && y < 500.0 && x >= 0.0 && y >= 0.0; }

// The cell of a landing in the plane, as the walk finds it.
template <typename Cells>
std::size_t CellOf(const Cells& cells, double x, double y) {
  if constexpr (Cells::scaled) {
    const auto last = static_cast<double>(cells.side - 1);
    const auto cellX = static_cast<std::size_t>(std::min(x * cells.scale, last));
    const auto cellY = static_cast<std::size_t>(std::min(y * cells.scale, last));
    return cellX * static_cast<std::size_t>(cells.side) + cellY;
  } else {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(PlaneSize) +
           static_cast<std::size_t>(y);
  }
}

enum class Mending {
  Met,            // the walkers met: the share's own walk is the true one from there
  WalkedThrough,  // they never met, but the whole share was walked side by side
  GaveUp,         // they had not met after the limit
};

// Walks the share's true and guessed walkers side by side with the share's
// draws: each true landing is counted in the share's grid and each guessed one
// taken back, until both walkers stand at the same position to the bit (the
// landing of that step is the same for both and stays counted). truth ends
// where the true walker stopped.
template <typename Cells>
Mending WalkSideBySide(const Cells& cells, RandomGenerator generator,
                       const walk::VertexPairs& vertices, std::int32_t vertexCount,
                       std::span<const walk::Piece> pieces, walk::Walker guess, std::int64_t limit,
                       walk::Walker& truth, std::int64_t& walked) {
  const FastRemainder remainder(static_cast<std::uint32_t>(std::max(vertexCount, 1)));
  double trueX = truth.x;
  double trueY = truth.y;
  double guessX = guess.x;
  double guessY = guess.y;
  std::uint64_t chosen = vertexCount > 0 ? truth.chosen : 0;
  walked = 0;
  Mending outcome = Mending::WalkedThrough;
  for (const walk::Piece& piece : pieces) {
    const double m = piece.multiplier;
    for (std::int32_t i = 0; i < piece.steps && outcome == Mending::WalkedThrough; ++i) {
      if (walked == limit) {
        outcome = Mending::GaveUp;
        break;
      }
      if (vertexCount > 0) {
        chosen = remainder.WideOf(static_cast<std::uint32_t>(generator.Next()));
      }
      const walk::VertexPair& vertex = vertices[chosen];
      trueX = (vertex.x - trueX) * m + trueX;
      trueY = (vertex.y - trueY) * m + trueY;
      guessX = (vertex.x - guessX) * m + guessX;
      guessY = (vertex.y - guessY) * m + guessY;
      ++walked;
      if (SameBits(trueX, guessX) && SameBits(trueY, guessY)) {
        outcome = Mending::Met;
        break;
      }
      if (LandsInPlane(trueX, trueY)) {
        ++cells.cells[CellOf(cells, trueX, trueY)];
      }
      if (LandsInPlane(guessX, guessY)) {
        --cells.cells[CellOf(cells, guessX, guessY)];
      }
    }
    if (outcome != Mending::WalkedThrough) {
      break;
    }
  }
  truth = {trueX, trueY, static_cast<std::uint32_t>(chosen), 0};
  return outcome;
}

// Adds one private grid's counts of cells begin .. end into target with
// saturation and empties it. Returns the largest count left in a cell that
// it counted in, 0 if none. Private counts are never negative (a guessed
// landing is taken back only where it was counted), so adding the grids one
// after another with saturation gives min(limit, the sum). A big grid is
// mostly empty: a cache line's worth of cells is read first and left alone
// when all are zero.
std::int32_t AddGrid(std::int32_t* target, std::int32_t* cells, std::size_t begin,
                     std::size_t end) {
  constexpr std::size_t kLine = 16;
  std::int32_t largest = 0;
  for (std::size_t block = begin; block < end; block += kLine) {
    const std::size_t stop = std::min(end, block + kLine);
    std::int32_t any = 0;
    for (std::size_t cell = block; cell < stop; ++cell) {
      any |= cells[cell];
    }
    if (any == 0) {
      continue;
    }
    for (std::size_t cell = block; cell < stop; ++cell) {
      const std::int32_t count = cells[cell];
      if (count > 0) {
        const auto total = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{target[cell]} + count, CounterLimit));
        target[cell] = total;
        largest = std::max(largest, total);
      }
      cells[cell] = 0;
    }
  }
  return largest;
}

// The private grids' counts of cells begin .. end added into target, as
// AddGrid; the largest count left in a cell that they counted in.
std::int32_t MergeCells(std::int32_t* target, std::span<std::unique_ptr<CountGrid>> grids,
                        std::size_t begin, std::size_t end) {
  std::int32_t largest = 0;
  for (const std::unique_ptr<CountGrid>& grid : grids) {
    largest = std::max(largest, AddGrid(target, grid->Cells(), begin, end));
  }
  return largest;
}

// One round of a sweep split among threads: the steps first .. last of the
// plan, each thread's share given as pieces, with its first draw.
struct Round {
  std::int64_t first = 0;  // the round's first step in the plan
  std::vector<std::vector<walk::Piece>> pieces{};
  std::vector<RandomGenerator> generators{};
  std::vector<std::int64_t> steps{};
};

// The rounds of the plan: each at most threads * shareSteps / LeavingStepCost
// steps, so that no share, cut by cost, passes shareSteps.
std::vector<Round> PlanRounds(const SweepPlan& plan, const PlanCosts& costs,
                              const RandomGenerator& generator, bool draws, std::int32_t threads,
                              std::int64_t shareSteps) {
  std::vector<Round> rounds;
  const std::int64_t total = plan.movingSteps;
  const auto roundSteps = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(static_cast<double>(shareSteps * threads) / LeavingStepCost));
  for (std::int64_t first = 0; first < total; first += roundSteps) {
    const std::int64_t last = first + std::min(total - first, roundSteps);
    const std::vector<std::int64_t> cuts = CutByCost(plan, costs, first, last, threads, shareSteps);
    Round round{.first = first};
    for (std::size_t share = 0; share + 1 < cuts.size(); ++share) {
      const std::int64_t begin = cuts[share];
      const std::int64_t end = cuts[share + 1];
      round.pieces.push_back(PiecesOf(plan, begin, end));
      RandomGenerator start = generator;
      if (draws) {
        start.Discard(static_cast<std::uint64_t>(begin));
      }
      round.generators.push_back(start);
      round.steps.push_back(end - begin);
    }
    rounds.push_back(std::move(round));
  }
  return rounds;
}

// Everything a split sweep works with.
template <typename MakeCells>
struct SplitSweep {
  const walk::VertexPairs& vertices;
  std::int32_t vertexCount;
  std::span<std::unique_ptr<CountGrid>> grids;
  std::int32_t* target;
  std::size_t cellCount;
  MakeCells makeCells;
  const ParallelLimits& limits;
  ParallelStats& stats;
  PassReports& reports;
};

// Mends share k of the round from the true end of the share before it.
template <typename MakeCells>
void MendShare(const SplitSweep<MakeCells>& sweep, const Round& round, std::size_t share,
               const walk::Walker& guess, std::vector<walk::Walker>& ends) {
  CountGrid& grid = *sweep.grids[share - 1];
  const auto cells = sweep.makeCells(grid.Cells());
  walk::Walker truth = ends[share - 1];
  std::int64_t walked = 0;
  const Mending outcome =
      WalkSideBySide(cells, round.generators[share], sweep.vertices, sweep.vertexCount,
                     round.pieces[share], guess, sweep.limits.lockstepLimit, truth, walked);
  sweep.stats.rewalkedSteps += walked;
  if (outcome == Mending::WalkedThrough) {
    ends[share] = truth;
  } else if (outcome == Mending::GaveUp) {
    std::fill(grid.Cells(), grid.Cells() + grid.CellCount(), 0);
    ends[share] = ends[share - 1];
    RandomGenerator generator = round.generators[share];
    walk::WalkPieces(cells, generator, sweep.vertices, sweep.vertexCount, round.pieces[share],
                     ends[share]);
    sweep.stats.rewalkedSteps += round.steps[share];
    ++sweep.stats.redoneShares;
  }
}

// Walks the first share of a round, which starts truly, pass by pass,
// reporting each pass as it ends. Its counts are the true ones from the true
// counts before, so they go into the target at once, saturating as one
// thread's do; the later shares are added to them with saturation, which
// gives the same sums.
template <typename MakeCells>
void WalkFirstShare(const SplitSweep<MakeCells>& sweep, const Round& round, walk::Walker& walker) {
  RandomGenerator generator = round.generators.front();
  const auto cells = sweep.makeCells(sweep.target);
  std::int64_t walked = round.first;
  for (const walk::Piece& piece : round.pieces.front()) {
    walk::WalkPieces(cells, generator, sweep.vertices, sweep.vertexCount, std::span(&piece, 1),
                     walker);
    walked += piece.steps;
    sweep.reports.FinalUpTo(walked);
  }
}

// Walks one round from walker, which it leaves at the round's true end, and
// adds its counts into the target. Returns the largest count it left. ends,
// walked and largest hold a value per share; nothing here allocates, so a
// later round cannot fail after an earlier one is added. The passes are
// reported here, on the calling thread, as they become final: those of the
// first share as it walks them, those of each later share once it is mended.
template <typename MakeCells>
std::int32_t WalkRound(const SplitSweep<MakeCells>& sweep, const Round& round, walk::Walker& walker,
                       std::vector<walk::Walker>& ends, std::span<std::atomic<bool>> walked,
                       std::vector<std::int32_t>& largest) {
  const auto threads = static_cast<std::int32_t>(round.pieces.size());
  // Every share starts from the round's start: the first share truly, the
  // others as a guess.
  const walk::Walker guess = walker;
  std::fill(ends.begin(), ends.end(), guess);
  for (std::atomic<bool>& done : walked) {
    done.store(false, std::memory_order_relaxed);
  }
  OnThreads(threads, [&](std::int32_t share) {
    const auto index = static_cast<std::size_t>(share);
    if (index > 0) {
      RandomGenerator generator = round.generators[index];
      walk::WalkPieces(sweep.makeCells(sweep.grids[index - 1]->Cells()), generator, sweep.vertices,
                       sweep.vertexCount, round.pieces[index], ends[index]);
      walked[index].store(true, std::memory_order_release);
      walked[index].notify_one();
      return;
    }
    ends.front().largest = 0;
    WalkFirstShare(sweep, round, ends.front());
    largest.front() = ends.front().largest;
    std::int64_t final = round.first + round.steps.front();
    for (std::size_t later = 1; later < ends.size(); ++later) {
      walked[later].wait(false, std::memory_order_acquire);
      MendShare(sweep, round, later, guess, ends);
      final += round.steps[later];
      sweep.reports.FinalUpTo(final);
    }
  });
  walker = ends.back();

  const std::int32_t firstLargest = largest.front();
  const auto used = sweep.grids.first(ends.size() - 1);
  OnThreads(threads, [&](std::int32_t slice) {
    const auto index = static_cast<std::size_t>(slice);
    const std::size_t begin = sweep.cellCount * index / ends.size();
    const std::size_t end = sweep.cellCount * (index + 1) / ends.size();
    largest[index] = MergeCells(sweep.target, used, begin, end);
  });
  return std::max(firstLargest, *std::max_element(largest.begin(), largest.end()));
}

// The split sweep into the target's cells; largestCount as in RunSweep.
template <typename MakeCells>
void RunSplit(PlaneState& state, RandomGenerator& generator, const SweepPlan& plan,
              std::int32_t threads, std::span<std::unique_ptr<CountGrid>> grids,
              std::int32_t* target, std::size_t cellCount, MakeCells makeCells,
              const ParallelLimits& limits, ParallelStats& stats, PassReports& reports,
              std::int32_t& largestCount) {
  const walk::VertexPairs vertices = walk::LoadVertices(state);
  const std::int32_t vertexCount = std::clamp(state.VertexCount, 0, MaxVertices);
  const bool draws = vertexCount > 0;
  const bool verticesInPlane =
      std::all_of(vertices.begin(), vertices.begin() + vertexCount, [](const walk::VertexPair& v) {
        return v.x >= 0.0 && v.x <= 499.0 && v.y >= 0.0 && v.y <= 499.0;
      });
  const std::vector<Round> rounds = PlanRounds(plan, CostsOf(plan, verticesInPlane), generator,
                                               draws, threads, limits.shareSteps);
  const SplitSweep<MakeCells> sweep{vertices,  vertexCount, grids, target, cellCount,
                                    makeCells, limits,      stats, reports};

  walk::Walker walker{state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex),
                      0};
  std::vector<walk::Walker> ends(static_cast<std::size_t>(threads));
  std::vector<std::int32_t> largest(static_cast<std::size_t>(threads));
  std::vector<std::atomic<bool>> walked(static_cast<std::size_t>(threads));
  for (const Round& round : rounds) {
    largestCount = std::max(largestCount, WalkRound(sweep, round, walker, ends, walked, largest));
  }

  state.Iterations = plan.iterations;
  state.TravelMultiplier = plan.multiplierAfter;
  if (plan.movingSteps > 0) {
    state.WalkerX = walker.x;
    state.WalkerY = walker.y;
    state.ChosenVertex = static_cast<std::int32_t>(walker.chosen);
    state.CellX = TruncToInt(walker.x);
    state.CellY = TruncToInt(walker.y);
  }
  if (draws) {
    generator.Discard(static_cast<std::uint64_t>(plan.movingSteps));
    walk::RememberPlainChoices(generator, state.VertexCount, plan.movingSteps, walker.chosen,
                               state.LastChoice, state.ChoiceBefore);
  }
  stats.movingSteps += plan.movingSteps;
}

}  // namespace

ParallelSweep::ParallelSweep(std::int32_t threads, ParallelLimits limits)
    : threads_(std::max(threads, 1)), limits_(limits) {}

std::int32_t ParallelSweep::PrepareGrids(std::int32_t wanted, std::int32_t side) {
  const auto bytes = static_cast<std::int64_t>(CountGrid::BytesFor(side));
  const auto fitting =
      static_cast<std::int32_t>(std::min<std::int64_t>(wanted - 1, limits_.privateBytes / bytes));
  if (fitting < 1) {
    return 1;
  }
  if (!grids_.empty() && grids_.front()->Side() != side) {
    grids_.clear();
  }
  if (grids_.size() > static_cast<std::size_t>(fitting)) {
    grids_.resize(static_cast<std::size_t>(fitting));
  }
  try {
    while (grids_.size() < static_cast<std::size_t>(fitting)) {
      grids_.push_back(MakeCountGridOnHugePages(side));
    }
  } catch (const std::bad_alloc&) {
    // As many threads as there are grids, and the first.
  }
  return static_cast<std::int32_t>(grids_.size()) + 1;
}

bool ParallelSweep::Split(PlaneState& state, CountGrid* grid, RandomGenerator& generator,
                          const SweepPlan& plan, PassReports& reports) {
  const std::int32_t side = grid != nullptr ? grid->Side() : PlaneSize;
  const std::size_t cellCount = grid != nullptr ? grid->CellCount() : HitGrid::CellCount;
  // A choice rule makes each step's vertex wait on the last ones, and a view
  // counts other cells: those sweeps run serially.
  const bool ruled = state.VertexCount > 0 && HasChoiceRule(state);
  const bool viewed = grid != nullptr && !grid->View.IsWholePlot();
  if (ruled || viewed) {
    return false;
  }
  const std::int64_t wanted =
      std::min<std::int64_t>(threads_, plan.movingSteps / std::max(limits_.smallestShare, 1));
  const std::int32_t threads =
      plan.complete && wanted > 1 ? PrepareGrids(static_cast<std::int32_t>(wanted), side) : 1;
  if (threads <= 1) {
    return false;
  }
  const auto grids = std::span(grids_).first(static_cast<std::size_t>(threads - 1));
  std::int32_t largest = 0;
  std::int32_t* target = grid != nullptr ? grid->Cells() : state.Hits.data();
  const auto split = [&](const auto& makeCells) {
    RunSplit(state, generator, plan, threads, grids, target, cellCount, makeCells, limits_, stats_,
             reports, largest);
  };
  const double scale = static_cast<double>(side) / static_cast<double>(PlaneSize);
  if (grid == nullptr) {
    split([](std::int32_t* cells) { return walk::PlaneCells{cells, 1.0}; });
    state.MaxHits = std::max(state.MaxHits, static_cast<double>(largest));
  } else {
    if (side > walk::FarSide) {
      split([side, scale](std::int32_t* cells) { return walk::FarCells{side, cells, scale}; });
    } else {
      split([side, scale](std::int32_t* cells) { return walk::ScaledCells{side, cells, scale}; });
    }
    grid->MaxHits = std::max(grid->MaxHits, static_cast<double>(largest));
  }
  // The passes still untold, with the whole sweep in the state.
  reports.FinalUpTo(plan.movingSteps);
  reports.Rethrow();
  return true;
}

std::int32_t ParallelSweep::Run(PlaneState& state, CountGrid* grid, RandomGenerator& generator,
                                const ProgressSink& progress, const PassSink& passDone,
                                const PassSink& passTold) {
  if (threads_ > 1 && !passDone) {
    const SweepPlan plan = PlanSweep(state);
    PassReports reports(state, plan, progress, {}, passTold);
    if (Split(state, grid, generator, plan, reports)) {
      return static_cast<std::int32_t>(plan.passes.size());
    }
  }
  PassSink eachPass = passDone;
  if (passTold) {
    eachPass = [&passDone, &passTold](std::int32_t pass, double multiplier) {
      if (passDone) {
        passDone(pass, multiplier);
      }
      passTold(pass, multiplier);
    };
  }
  return grid != nullptr ? RunSweep(state, *grid, generator, progress, eachPass)
                         : RunSweep(state, generator, progress, eachPass);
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
  if (runs <= 0) {
    return {};
  }
  if (threads_ > 1) {
    SweepPlan plan = PlanRuns(state, runs);
    PassReports reports(state, plan, progress, runDone, passTold);
    if (Split(state, grid, generator, plan, reports)) {
      return std::move(plan.runPasses);
    }
  }
  std::vector<std::int32_t> passes;
  bool telling = true;
  for (std::int32_t run = 0; run < runs; ++run) {
    const ProgressSink& told = telling ? progress : ProgressSink{};
    const PassSink& eachPass = telling ? passTold : PassSink{};
    passes.push_back(grid != nullptr ? RunSweep(state, *grid, generator, told, eachPass)
                                     : RunSweep(state, generator, told, eachPass));
    telling = telling && (!runDone || runDone(passes.back()));
  }
  return passes;
}

void ReportPasses(const PlaneState& state, std::int32_t passes, const ProgressSink& progress) {
  if (state.TravelTo == state.TravelFrom || !progress) {
    return;
  }
  double multiplier = state.TravelFrom;
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    progress(
        TruncToInt((multiplier - state.TravelFrom) / (state.TravelTo - state.TravelFrom) * 100.0));
    multiplier = state.TravelStep + multiplier;
  }
}

}  // namespace chaosplane
