// SPDX-License-Identifier: MIT
#pragma once

// One round of a split sweep on several threads: the shares walked from a
// guess into the threads' private grids, mended in order by walking the true
// and the guessed walker side by side, walked truly where they can be, and
// the private grids added into the target. Internal to the sweeps.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <numeric>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/count_grid.h"
#include "core/huge_pages.h"
#include "core/internal/choice_walk.h"
#include "core/internal/counting_walk.h"
#include "core/internal/sweep_plan.h"
#include "core/parallel_sweep.h"
#include "core/random_generator.h"

namespace chaosplane::split {

// The private grids.

// The private grids' counts of cells begin .. end added into target with
// saturation, and the grids emptied there. Private counts are never negative
// (a guessed landing is taken back only where it was counted), so adding the
// grids one after another with saturation gives min(limit, the sum), in any
// order. Returns the largest count left in a cell that they counted in, 0 if
// none.
std::int32_t MergeCells(std::int32_t* target, std::span<std::unique_ptr<CountGrid>> grids,
                        std::size_t begin, std::size_t end);

// The side-by-side mending: a share's true and guessed walkers walked side by
// side until they meet.

inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

enum class Mending {
  Met,            // the walkers met: the share's own walk is the true one from there
  WalkedThrough,  // they never met, but the whole share was walked side by side
  GaveUp,         // they had not met after the limit
};

// The choice under a rule or weights for a draw, and the rule's memory after
// it, as every chooser of the choosing walk makes them.
inline std::uint64_t ChooseByRule(walk::Choosing& choosing, std::uint32_t draw) {
  walk::WeightedChooser chooser{*choosing.tables, choosing.lastChoice, choosing.choiceBefore};
  const std::int32_t chosen = chooser.Choose(draw);
  choosing.lastChoice = chooser.lastChoice;
  choosing.choiceBefore = chooser.choiceBefore;
  return static_cast<std::uint64_t>(chosen);
}

// Walks a share's true and guessed walkers side by side with the share's
// draws: each true landing is counted in the share's grid and each guessed one
// taken back, until both walkers stand at the same position to the bit (the
// landing of that step is the same for both and stays counted), or for limit
// steps. truth and guess end where the walkers stopped, walked steps into
// the share. Under a rule or weights each walker chooses by its own memory
// (trueRule, guessRule, null without), and the walkers meet only where their
// memories are the same too.
template <typename Cells>
Mending WalkSideBySide(const Cells& cells, RandomGenerator generator,
                       const walk::VertexPairs& vertices, std::int32_t vertexCount,
                       walk::Choosing* trueRule, walk::Choosing* guessRule,
                       std::span<const walk::Piece> pieces, std::int64_t limit, walk::Walker& truth,
                       walk::Walker& guess, std::int64_t& walked) {
  const FastRemainder remainder(static_cast<std::uint32_t>(std::max(vertexCount, 1)));
  double trueX = truth.x;
  double trueY = truth.y;
  double guessX = guess.x;
  double guessY = guess.y;
  std::uint64_t trueChosen = vertexCount > 0 ? truth.chosen : 0;
  std::uint64_t guessChosen = vertexCount > 0 ? guess.chosen : 0;
  // Where landings outside the cells count; nobody reads it.
  std::int32_t sink = 0;
  walked = 0;
  Mending outcome = Mending::WalkedThrough;
  for (const walk::Piece& piece : pieces) {
    const double m = piece.multiplier;
    for (std::int32_t i = 0; i < piece.steps && outcome == Mending::WalkedThrough; ++i) {
      if (walked == limit) {
        outcome = Mending::GaveUp;
        break;
      }
      if (trueRule != nullptr) {
        const auto draw = static_cast<std::uint32_t>(generator.Next());
        trueChosen = ChooseByRule(*trueRule, draw);
        guessChosen = ChooseByRule(*guessRule, draw);
      } else if (vertexCount > 0) {
        trueChosen = remainder.WideOf(static_cast<std::uint32_t>(generator.Next()));
        guessChosen = trueChosen;
      }
      const walk::VertexPair& trueVertex = vertices[trueChosen];
      const walk::VertexPair& guessVertex = vertices[guessChosen];
      trueX = (trueVertex.x - trueX) * m + trueX;
      trueY = (trueVertex.y - trueY) * m + trueY;
      guessX = (guessVertex.x - guessX) * m + guessX;
      guessY = (guessVertex.y - guessY) * m + guessY;
      ++walked;
      if (SameBits(trueX, guessX) && SameBits(trueY, guessY) &&
          (trueRule == nullptr || *trueRule == *guessRule)) {
        outcome = Mending::Met;
        break;
      }
      ++*walk::PortableTargetOf(cells, trueX, trueY, &sink);
      --*walk::PortableTargetOf(cells, guessX, guessY, &sink);
    }
    if (outcome != Mending::WalkedThrough) {
      break;
    }
  }
  truth = {trueX, trueY, static_cast<std::uint32_t>(trueChosen), 0};
  guess = {guessX, guessY, static_cast<std::uint32_t>(guessChosen), 0};
  return outcome;
}

// Walks the pieces from their step `skip` on; generator is at the pieces'
// first draw, and is moved on by skip when the walk draws.
template <typename Cells>
void WalkPiecesFrom(const Cells& cells, RandomGenerator generator, bool draws,
                    const walk::VertexPairs& vertices, std::int32_t vertexCount,
                    walk::Choosing* choosing, std::span<const walk::Piece> pieces,
                    std::int64_t skip, walk::Walker& walker) {
  if (draws) {
    generator.Discard(static_cast<std::uint64_t>(skip));
  }
  while (!pieces.empty() && skip >= pieces.front().steps) {
    skip -= pieces.front().steps;
    pieces = pieces.subspan(1);
  }
  if (pieces.empty()) {
    return;
  }
  const walk::Piece rest{pieces.front().multiplier,
                         pieces.front().steps - static_cast<std::int32_t>(skip)};
  walk::WalkPieces(cells, generator, vertices, vertexCount, std::span(&rest, 1), walker, choosing);
  walk::WalkPieces(cells, generator, vertices, vertexCount, pieces.subspan(1), walker, choosing);
}

// The round.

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
  const Mending outcome =
      WalkSideBySide(cells, round.generators[share], sweep.vertices, sweep.vertexCount,
                     sweep.RuleOf(trueRule), sweep.RuleOf(guessRule), round.pieces[share],
                     sweep.limits.lockstepLimit, truth, guess, walked);
  work.rewalked[share] = walked;
  if (outcome == Mending::WalkedThrough) {
    work.ends[share] = truth;
    work.rules[share] = trueRule;
  } else if (outcome == Mending::GaveUp) {
    // The rest of the guessed walk is taken back and the true one walked.
    using Cells = std::remove_cvref_t<decltype(cells)>;
    WalkPiecesFrom(walk::TakeBack<Cells>{cells}, round.generators[share], sweep.draws,
                   sweep.vertices, sweep.vertexCount, sweep.RuleOf(guessRule), round.pieces[share],
                   walked, guess);
    WalkPiecesFrom(walk::Private<Cells>{cells}, round.generators[share], sweep.draws,
                   sweep.vertices, sweep.vertexCount, sweep.RuleOf(trueRule), round.pieces[share],
                   walked, truth);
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
inline void WaitForFinal(PassReports* reports, const Round& round, std::size_t share,
                         RoundWork& work);

// Shares walked truly by thread 0, in order, each once all before it are
// final: next gives the next one, shares or more when there are none. Then
// waits for all. Returns the largest count they left.
template <typename MakeCells, typename Next>
std::int32_t WalkTrulyInTurn(const SplitSweep<MakeCells>& sweep, const Round& round,
                             RoundWork& work, const Next& next) {
  const std::size_t shares = round.pieces.size();
  std::int32_t largest = 0;
  for (std::size_t share = next(); share < shares; share = next()) {
    WaitForFinal(&sweep.reports, round, share, work);
    largest = std::max(largest, WalkTruly(sweep, round, share, work));
    work.Publish(share);
  }
  WaitForFinal(&sweep.reports, round, shares, work);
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
      // The shares of the threads that did not start, each with one of its own.
      auto share = static_cast<std::size_t>(started);
      return std::max(largest, WalkTrulyInTurn(sweep, round, work, [&share] { return share++; }));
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
    // The shares nobody took, once guessing stopped.
    largest = std::max(largest, WalkTrulyInTurn(sweep, round, work, [&work] {
                         return work.next.fetch_add(1, std::memory_order_relaxed);
                       }));
  }
  return largest;
}

inline void WaitForFinal(PassReports* reports, const Round& round, std::size_t share,
                         RoundWork& work) {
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

}  // namespace chaosplane::split
