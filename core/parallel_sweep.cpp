// SPDX-License-Identifier: MIT
#include "core/parallel_sweep.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <numeric>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>

#include "core/choice_walk.h"
#include "core/huge_pages.h"
#include "core/pass_reports.h"
#include "core/private_grids.h"
#include "core/share_cuts.h"
#include "core/side_by_side_walk.h"
#include "core/sweep_plan.h"
#include "core/trunc_to_int.h"
#include "core/walk_pieces.h"

namespace chaosplane {
namespace {

// Runs work(1, count) .. work(count - 1, count) on threads of their own and
// work(0, started) here, started being 1 and the threads that started, and
// returns when all are done. A thread that cannot be started is left out:
// the work is taken piece by piece, or thread 0 does its part.
template <typename Work>
void OnThreads(std::int32_t count, const Work& work) {
  std::vector<std::jthread> helpers;
  try {
    helpers.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 1; i < count; ++i) {
      helpers.emplace_back([&work, i, count] { work(i, count); });
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  work(0, static_cast<std::int32_t>(helpers.size()) + 1);
}

// One round of a sweep split among threads: steps of the plan cut into
// shares, each given as pieces with its first draw.
struct Round {
  std::vector<std::vector<walk::Piece>> pieces{};
  std::vector<RandomGenerator> generators{};
  std::vector<std::int64_t> steps{};
  std::vector<std::int64_t> finalAt{};  // steps of the plan before each share, and the end
};

// How the rounds are cut: into a share per thread of equal cost, or into
// more and shrinking shares, which the threads take as they come free.
struct Cutting {
  bool taking;
  std::int32_t threads;
  std::int64_t shareSteps;
  std::int64_t smallestShare;
};

// The rounds of the plan. No share and no grid counts more than shareSteps
// steps in a round: where the threads take shares, one grid may count all of
// a round's, so the round is no longer; else each thread counts one share.
std::vector<Round> PlanRounds(const SweepPlan& plan, const PlanCosts& costs,
                              const RandomGenerator& generator, bool draws,
                              const Cutting& cutting) {
  std::vector<Round> rounds;
  const std::int64_t total = plan.movingSteps;
  const double perRound =
      static_cast<double>(cutting.shareSteps) * (cutting.taking ? 1 : cutting.threads);
  const auto roundSteps =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(perRound / LeavingStepCost));
  for (std::int64_t first = 0; first < total; first += roundSteps) {
    const std::int64_t last = first + std::min(total - first, roundSteps);
    const std::vector<std::int64_t> cuts =
        cutting.taking ? CutForTaking(plan, costs, first, last, cutting.threads, cutting.shareSteps,
                                      cutting.smallestShare)
                       : CutByCost(plan, costs, first, last, cutting.threads, cutting.shareSteps);
    Round round;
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
      round.finalAt.push_back(begin);
    }
    round.finalAt.push_back(last);
    rounds.push_back(std::move(round));
  }
  return rounds;
}

// Everything a split sweep works with.
template <typename MakeCells>
struct SplitSweep {
  const walk::VertexPairs& vertices;
  std::int32_t vertexCount;
  bool draws;
  bool choosing;  // a rule or weights choose, each walker by its memory
  bool taking;    // the threads take shares in turn, else one each
  std::int32_t threads;
  // The threads' private grids: thread k > 0 counts in grids[k - 1], and
  // thread 0 in the last where there is one grid more.
  std::span<std::unique_ptr<CountGrid>> grids;
  std::int32_t* target;
  std::size_t cellCount;
  MakeCells makeCells;
  const ParallelLimits& limits;
  PassReports& reports;

  // The rule's memory to walk with, or null for the plain walk.
  walk::Choosing* RuleOf(walk::Choosing& memory) const { return choosing ? &memory : nullptr; }

  CountGrid* GridOf(std::int32_t thread) const {
    const auto index = thread > 0 ? static_cast<std::size_t>(thread - 1) : grids.size() - 1;
    return thread > 0 || grids.size() == static_cast<std::size_t>(threads) ? grids[index].get()
                                                                           : nullptr;
  }
};

// What the threads of a round share. Sized for the most shares of a round
// before the first, so that nothing allocates while the rounds run and a
// later round cannot fail after an earlier one is added.
struct RoundWork {
  RoundWork(std::size_t threads, std::size_t shares) : taken(threads) {
    ends.reserve(shares);
    rules.reserve(shares);
    rewalked.reserve(shares);
    redone.reserve(shares);
    for (std::vector<std::size_t>& mine : taken) {
      mine.reserve(shares);
    }
  }

  void Begin(std::size_t shares, const walk::Walker& start, const walk::Choosing& rule) {
    ends.assign(shares, start);
    startRule = rule;
    rules.assign(shares, rule);
    rewalked.assign(shares, 0);
    redone.assign(shares, 0);
    for (std::vector<std::size_t>& mine : taken) {
      mine.clear();
    }
    next.store(1, std::memory_order_relaxed);  // thread 0 walks the first
    final.store(0, std::memory_order_relaxed);
  }

  // Share k and all before it are final.
  void Publish(std::size_t share) {
    final.store(share + 1, std::memory_order_release);
    final.notify_all();
  }

  std::vector<walk::Walker> ends;               // each share's end, true once final
  walk::Choosing startRule{};                   // the rule's memory at the round's start
  std::vector<walk::Choosing> rules;            // and at each share's end, true once final
  std::vector<std::int64_t> rewalked;           // steps walked again to make each true
  std::vector<std::uint8_t> redone;             // whether its rest was walked again
  std::vector<std::vector<std::size_t>> taken;  // the shares each thread walked from a guess
  std::atomic<std::size_t> next{1};             // the next share nobody has taken
  std::atomic<std::size_t> final{0};            // how many shares are final, from the first
  std::atomic<bool> futile{false};              // a share's walkers did not meet: stop guessing
};

// Walks share k from the round's start, as a guess, into grid. Given
// reports (on the calling thread), it walks pass by pass and reports between
// the passes what the other threads have made final meanwhile.
template <typename MakeCells>
void WalkGuess(const SplitSweep<MakeCells>& sweep, const Round& round, std::size_t share,
               CountGrid& grid, RoundWork& work, PassReports* reports) {
  RandomGenerator generator = round.generators[share];
  const auto cells = sweep.makeCells(grid.Cells());
  const walk::Private<std::remove_cvref_t<decltype(cells)>> counting{cells};
  const std::span<const walk::Piece> pieces = round.pieces[share];
  walk::Choosing rule = work.startRule;
  if (reports == nullptr) {
    walk::WalkPieces(counting, generator, sweep.vertices, sweep.vertexCount, pieces,
                     work.ends[share], sweep.RuleOf(rule));
  } else {
    for (const walk::Piece& piece : pieces) {
      walk::WalkPieces(counting, generator, sweep.vertices, sweep.vertexCount, std::span(&piece, 1),
                       work.ends[share], sweep.RuleOf(rule));
      reports->FinalUpTo(round.finalAt[work.final.load(std::memory_order_acquire)]);
    }
  }
  work.rules[share] = rule;
}

// Mends share k, which this thread walked as a guess from start into grid,
// from the true end of the share before it.
template <typename MakeCells>
void MendShare(const SplitSweep<MakeCells>& sweep, const Round& round, std::size_t share,
               CountGrid& grid, const walk::Walker& start, RoundWork& work) {
  const auto cells = sweep.makeCells(grid.Cells());
  walk::Walker truth = work.ends[share - 1];
  walk::Walker guess = start;
  walk::Choosing trueRule = work.rules[share - 1];
  walk::Choosing guessRule = work.startRule;
  std::int64_t walked = 0;
  const walk::Mending outcome =
      walk::WalkSideBySide(cells, round.generators[share], sweep.vertices, sweep.vertexCount,
                           sweep.RuleOf(trueRule), sweep.RuleOf(guessRule), round.pieces[share],
                           sweep.limits.lockstepLimit, truth, guess, walked);
  work.rewalked[share] = walked;
  if (outcome == walk::Mending::WalkedThrough) {
    work.ends[share] = truth;
    work.rules[share] = trueRule;
  } else if (outcome == walk::Mending::GaveUp) {
    // The rest of the guessed walk is taken back and the true one walked.
    using Cells = std::remove_cvref_t<decltype(cells)>;
    walk::WalkPiecesFrom(walk::TakeBack<Cells>{cells}, round.generators[share], sweep.draws,
                         sweep.vertices, sweep.vertexCount, sweep.RuleOf(guessRule),
                         round.pieces[share], walked, guess);
    walk::WalkPiecesFrom(walk::Private<Cells>{cells}, round.generators[share], sweep.draws,
                         sweep.vertices, sweep.vertexCount, sweep.RuleOf(trueRule),
                         round.pieces[share], walked, truth);
    work.ends[share] = truth;
    work.rules[share] = trueRule;
    work.rewalked[share] += 2 * (round.steps[share] - walked);
    work.redone[share] = 1;
    work.futile.store(true, std::memory_order_relaxed);
  }
}

// Walks share k truly into the target from the true end of the share before
// it (the round's start for the first), pass by pass, reporting each pass as
// it ends. Its counts are the true ones after the true counts before, so they
// go into the target at once, saturating as one thread's do; the private
// grids are added to them with saturation, which gives the same sums. Returns
// the largest count its steps left.
template <typename MakeCells>
std::int32_t WalkTruly(const SplitSweep<MakeCells>& sweep, const Round& round, std::size_t share,
                       RoundWork& work) {
  walk::Walker walker = work.ends[share == 0 ? 0 : share - 1];
  walk::Choosing rule = share == 0 ? work.startRule : work.rules[share - 1];
  walker.largest = 0;
  RandomGenerator generator = round.generators[share];
  const auto cells = sweep.makeCells(sweep.target);
  std::int64_t walked = round.finalAt[share];
  for (const walk::Piece& piece : round.pieces[share]) {
    walk::WalkPieces(cells, generator, sweep.vertices, sweep.vertexCount, std::span(&piece, 1),
                     walker, sweep.RuleOf(rule));
    walked += piece.steps;
    sweep.reports.FinalUpTo(walked);
  }
  work.ends[share] = walker;
  work.rules[share] = rule;
  return walker.largest;
}

// Waits until shares 0 .. k - 1 are final, reporting the passes to reports,
// where there are any, as they become final.
void WaitForFinal(PassReports* reports, const Round& round, std::size_t share, RoundWork& work);

// The shares of the threads that did not start, where each thread has one
// share of its own (thread 0, with no grid): walked truly, in order, each
// once all before it are final. Returns the largest count they left.
template <typename MakeCells>
std::int32_t WalkLeftShares(const SplitSweep<MakeCells>& sweep, const Round& round,
                            std::size_t started, RoundWork& work) {
  std::int32_t largest = 0;
  for (std::size_t share = started; share < round.pieces.size(); ++share) {
    WaitForFinal(&sweep.reports, round, share, work);
    largest = std::max(largest, WalkTruly(sweep, round, share, work));
    work.Publish(share);
  }
  WaitForFinal(&sweep.reports, round, round.pieces.size(), work);
  return largest;
}

// One thread's part of a round, walked from start. Thread 0, which alone
// writes the target until the round is whole, walks the first share truly.
// Each thread with a grid walks shares as a guess into it: where the threads
// take shares, in turn while any are left; else its own one. It mends them in
// order, each once the one before is final. Thread 0 reports the passes as
// they become final and returns when all are; with no grid, it walks the
// shares of the threads that did not start (started counts those that did).
// Returns the largest count thread 0 left in the target, else 0.
template <typename MakeCells>
std::int32_t WalkPart(const SplitSweep<MakeCells>& sweep, const Round& round, std::int32_t thread,
                      std::int32_t started, const walk::Walker& start, RoundWork& work) {
  const std::size_t shares = round.pieces.size();
  CountGrid* grid = sweep.GridOf(thread);
  std::vector<std::size_t>& mine = work.taken[static_cast<std::size_t>(thread)];
  const bool first = thread == 0;
  std::int32_t largest = 0;
  if (first) {
    largest = WalkTruly(sweep, round, 0, work);
    work.Publish(0);
    if (grid == nullptr) {
      return std::max(largest,
                      WalkLeftShares(sweep, round, static_cast<std::size_t>(started), work));
    }
  }
  ClaimPages(grid->Cells(), grid->CellCount());
  const auto take = [&]() -> std::size_t {
    if (sweep.taking) {
      // Once a share's walkers did not meet, guessing is not worth it: the
      // shares nobody has taken are left to thread 0, which walks them truly.
      return work.futile.load(std::memory_order_relaxed)
                 ? shares
                 : work.next.fetch_add(1, std::memory_order_relaxed);
    }
    return mine.empty() ? static_cast<std::size_t>(thread) : shares;
  };
  std::size_t mended = 0;
  for (std::size_t share = take(); share < shares; share = take()) {
    WalkGuess(sweep, round, share, *grid, work, first ? &sweep.reports : nullptr);
    mine.push_back(share);
    for (; mended < mine.size() && work.final.load(std::memory_order_acquire) == mine[mended];
         ++mended) {
      MendShare(sweep, round, mine[mended], *grid, start, work);
      work.Publish(mine[mended]);
    }
    if (first) {
      sweep.reports.FinalUpTo(round.finalAt[work.final.load(std::memory_order_acquire)]);
    }
  }
  // The rest of this thread's shares, each as the one before becomes final.
  for (; mended < mine.size(); ++mended) {
    WaitForFinal(first ? &sweep.reports : nullptr, round, mine[mended], work);
    MendShare(sweep, round, mine[mended], *grid, start, work);
    work.Publish(mine[mended]);
  }
  if (first) {
    for (std::size_t share = work.next.fetch_add(1, std::memory_order_relaxed); share < shares;
         share = work.next.fetch_add(1, std::memory_order_relaxed)) {
      WaitForFinal(&sweep.reports, round, share, work);
      largest = std::max(largest, WalkTruly(sweep, round, share, work));
      work.Publish(share);
    }
    WaitForFinal(&sweep.reports, round, shares, work);
  }
  return largest;
}

void WaitForFinal(PassReports* reports, const Round& round, std::size_t share, RoundWork& work) {
  for (;;) {
    const std::size_t seen = work.final.load(std::memory_order_acquire);
    if (reports != nullptr) {
      reports->FinalUpTo(round.finalAt[seen]);
    }
    if (seen >= share) {
      return;
    }
    work.final.wait(seen, std::memory_order_acquire);
  }
}

// Walks one round from walker, which it leaves at the round's true end, and
// adds its counts into the target. Returns the largest count it left.
template <typename MakeCells>
std::int32_t WalkRound(const SplitSweep<MakeCells>& sweep, const Round& round, walk::Walker& walker,
                       walk::Choosing& rule, RoundWork& work, std::vector<std::int32_t>& largest,
                       ParallelStats& stats) {
  // Every share starts from the round's start: the first truly, the others
  // as a guess.
  const walk::Walker start = walker;
  work.Begin(round.pieces.size(), start, rule);
  std::fill(largest.begin(), largest.end(), 0);
  OnThreads(sweep.threads, [&](std::int32_t thread, std::int32_t started) {
    const std::int32_t left = WalkPart(sweep, round, thread, started, start, work);
    if (thread == 0) {
      largest.front() = left;
    }
  });
  walker = work.ends.back();
  rule = work.rules.back();
  stats.rewalkedSteps +=
      std::accumulate(work.rewalked.begin(), work.rewalked.end(), std::int64_t{0});
  stats.redoneShares += std::accumulate(work.redone.begin(), work.redone.end(), std::int64_t{0});
  for (const std::vector<std::size_t>& mine : work.taken) {
    stats.guessedShares += static_cast<std::int64_t>(mine.size());
  }

  // The grids are added slice by slice, each slice taken by a free thread.
  constexpr std::size_t kSlicesPerThread = 4;
  const std::size_t slices = static_cast<std::size_t>(sweep.threads) * kSlicesPerThread;
  std::atomic<std::size_t> nextSlice{0};
  OnThreads(sweep.threads, [&](std::int32_t thread, std::int32_t) {
    std::int32_t& most = largest[static_cast<std::size_t>(thread)];
    for (std::size_t slice = nextSlice.fetch_add(1); slice < slices;
         slice = nextSlice.fetch_add(1)) {
      const std::size_t begin = sweep.cellCount * slice / slices;
      const std::size_t end = sweep.cellCount * (slice + 1) / slices;
      most = std::max(most, MergeCells(sweep.target, sweep.grids, begin, end));
    }
  });
  return *std::max_element(largest.begin(), largest.end());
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
  const bool draws = vertexCount > 0;
  const bool verticesInPlane =
      std::all_of(vertices.begin(), vertices.begin() + vertexCount, [](const walk::VertexPair& v) {
        return v.x >= 0.0 && v.x <= 499.0 && v.y >= 0.0 && v.y <= 499.0;
      });
  const std::vector<Round> rounds =
      PlanRounds(plan, CostsOf(plan, verticesInPlane), generator, draws, cutting);
  const SplitSweep<MakeCells> sweep{vertices,       vertexCount,     draws,  choosing != nullptr,
                                    cutting.taking, cutting.threads, grids,  target,
                                    cellCount,      makeCells,       limits, reports};

  walk::Walker walker{state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex),
                      0};
  std::size_t mostShares = 0;
  for (const Round& round : rounds) {
    mostShares = std::max(mostShares, round.pieces.size());
  }
  RoundWork work(static_cast<std::size_t>(cutting.threads), mostShares);
  std::vector<std::int32_t> largest(static_cast<std::size_t>(cutting.threads));
  // The rule's memory, named mod the vertices as the choosing walk names it.
  const auto modulo = [vertexCount](std::int32_t choice) {
    return choice >= 0 ? choice % std::max(vertexCount, 1) : choice;
  };
  walk::Choosing rule{};
  if (choosing != nullptr) {
    rule = {choosing->tables, choosing->unit, modulo(state.LastChoice), modulo(state.ChoiceBefore)};
  }
  for (const Round& round : rounds) {
    largestCount =
        std::max(largestCount, WalkRound(sweep, round, walker, rule, work, largest, stats));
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
    if (choosing != nullptr) {
      state.LastChoice = rule.last;
      state.ChoiceBefore = rule.before;
    } else {
      walk::RememberPlainChoices(generator, state.VertexCount, plan.movingSteps, walker.chosen,
                                 state.LastChoice, state.ChoiceBefore);
    }
  }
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
  const std::vector<walk::Piece> pieces = PiecesOf(plan, 0, std::min(plan.movingSteps, steps));
  // A view of nothing: the trial counts no landing.
  std::int32_t nowhere = 0;
  const walk::ViewCells none{1, &nowhere, 1.0, 0.0, 0.0, 0.0, 0.0};
  const auto modulo = [vertexCount](std::int32_t choice) {
    return choice >= 0 ? choice % std::max(vertexCount, 1) : choice;
  };
  for (std::int32_t k = 0; k < std::min(vertexCount, 3); ++k) {
    walk::Walker truth{state.WalkerX, state.WalkerY, 0, 0};
    walk::Walker guess{500.0 - state.WalkerX, 500.0 - state.WalkerY, 0, 0};
    walk::Choosing trueRule{choosing.tables, choosing.unit, modulo(state.LastChoice),
                            modulo(state.ChoiceBefore)};
    walk::Choosing guessRule{choosing.tables, choosing.unit, k, k};
    std::int64_t walked = 0;
    if (walk::WalkSideBySide(none, generator, vertices, vertexCount, &trueRule, &guessRule, pieces,
                             steps, truth, guess, walked) != walk::Mending::Met) {
      return false;
    }
  }
  return true;
}

}  // namespace

ParallelSweep::ParallelSweep(std::int32_t threads, ParallelLimits limits)
    : threads_(std::max(threads, 1)), limits_(limits) {}

std::int32_t ParallelSweep::PrepareGrids(std::int32_t wanted, std::int32_t side) {
  const auto bytes = static_cast<std::int64_t>(CountGrid::BytesFor(side));
  const auto fitting =
      static_cast<std::int32_t>(std::min<std::int64_t>(wanted, limits_.privateBytes / bytes));
  if (fitting < 1) {
    return 0;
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
    // As many as there are.
  }
  return static_cast<std::int32_t>(grids_.size());
}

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
  if (state.VertexCount > 0 && HasChoiceRule(state)) {
    if (RuleForbidsEveryVertex(state)) {
      return false;
    }
    tables.emplace(state);
    if (tables->unitWeights) {
      unit = std::make_unique<walk::UnitChoice>(*tables);
    }
  }
  if (!plan.complete) {
    return false;
  }
  const walk::Choosing choosing{tables ? &*tables : nullptr, unit.get(), -1, -1};
  if (tables && tables->ruled && limits_.ruleTrialSteps > 0 &&
      !WalkersMeetUnderRule(state, plan, generator, choosing, limits_.ruleTrialSteps)) {
    return false;
  }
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
  std::int32_t made = PrepareGrids(taking ? wanted : wanted - 1, side);
  if (taking && made < 2) {
    taking = false;
    made = std::min(made, wanted - 1);
  }
  const std::int32_t threads = taking ? made : made + 1;
  if (threads <= 1) {
    return false;
  }
  // A taken share may be shorter than a thread's least, down to a quarter.
  const Cutting cutting{taking, threads, limits_.shareSteps,
                        std::max(limits_.smallestShare / 4, 1)};
  const auto grids = std::span(grids_).first(static_cast<std::size_t>(made));
  std::int32_t largest = 0;
  std::int32_t* target = grid != nullptr ? grid->Cells() : state.Hits.data();
  const auto split = [&](const auto& makeCells) {
    RunSplit(state, generator, plan, cutting, grids, target, cellCount, makeCells,
             tables ? &choosing : nullptr, limits_, stats_, reports, largest);
  };
  const double scale = static_cast<double>(side) / static_cast<double>(PlaneSize);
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
