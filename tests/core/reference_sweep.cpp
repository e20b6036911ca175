// SPDX-License-Identifier: MIT
#include "reference_sweep.h"

#include <algorithm>
#include <cmath>

#include "core/trunc_to_int.h"

namespace chaosplane::testing {

// Returns how many passes ran. The multiplier climbs from TravelFrom by TravelStep while it stays
// at or below TravelTo, and each pass takes StepsPerPass steps. With TravelFrom and TravelTo both
// 0.5 and a positive step, exactly one pass runs.
std::int32_t ReferenceSweep(PlaneState& state, RandomGenerator& generator,
                            const ProgressSink& progress) {
  std::int32_t passes = 0;
  // Any multiplier left in state is overwritten here. On return, state holds the first value that
  // passed TravelTo.
  state.TravelMultiplier = state.TravelFrom;
  while (state.TravelMultiplier <= state.TravelTo) {
    for (std::int32_t step = 0; step < StepsPerPass; ++step) {
      // Iterations stops at CounterLimit rather than overflowing, so the warm-up test below keeps
      // working however long a run goes.
      if (state.Iterations < CounterLimit) {
        ++state.Iterations;
      }
      // Warm-up steps skip the draw as well as the move, so the generator is first called only
      // once Iterations reaches SkipThreshold.
      if (state.Iterations < SkipThreshold) {
        continue;
      }
      state.ChosenVertex = RandomIndex(generator, state.VertexCount);
      const auto slot = static_cast<std::size_t>(state.ChosenVertex);
      // The walker moves the fraction TravelMultiplier of the way to the vertex. For a walker at
      // 100, a vertex at 300 and a multiplier of 0.5, it lands at 200. A multiplier of 1 lands on
      // the vertex and one above 1 overshoots it.
      state.WalkerX =
          (static_cast<double>(state.VertexX[slot]) - state.WalkerX) * state.TravelMultiplier +
          state.WalkerX;
      // CellX is set even for landings outside the plot, so state always holds the last cell
      // reached.
      state.CellX = TruncToInt(state.WalkerX);
      state.WalkerY =
          (static_cast<double>(state.VertexY[slot]) - state.WalkerY) * state.TravelMultiplier +
          state.WalkerY;
      state.CellY = TruncToInt(state.WalkerY);
      // The test is made on the doubles, not the truncated cells. A walker at -0.5 truncates to
      // cell 0 but is still not counted, so only landings in [0, 500) on both axes reach Hits.
      if (state.WalkerX < 500 && state.WalkerY < 500 && state.WalkerX >= 0 && state.WalkerY >= 0) {
        // Hits is indexed x first, then y.
        std::int32_t& cell =
            state
                .Hits[static_cast<std::size_t>(state.CellX)][static_cast<std::size_t>(state.CellY)];
        // A cell holds at CounterLimit. MaxHits is compared after the increment, so it is the
        // largest count seen and never exceeds CounterLimit.
        if (cell < CounterLimit) {
          ++cell;
        }
        if (cell > state.MaxHits) {
          state.MaxHits = cell;
        }
      }
    }
    ++passes;
    // Progress is sent only when a sink is given and the range is not empty, which also keeps the
    // divisor non-zero. It is sent after each pass with the pass's own multiplier, so the first
    // report is 0. From 0.01 to 2.0, the pass at 1.005 reports (0.995 / 1.99) * 100 = 50.
    if (state.TravelTo != state.TravelFrom && progress) {
      progress(TruncToInt((state.TravelMultiplier - state.TravelFrom) /
                          (state.TravelTo - state.TravelFrom) * 100.0));
    }
    // The multiplier advances by repeated addition, so rounding in these sums decides whether a
    // pass lands exactly on TravelTo.
    state.TravelMultiplier = state.TravelStep + state.TravelMultiplier;
  }
  return passes;
}

namespace {

// Whether the rule forbids vertex j of n after the choices last and before.
bool Forbidden(const PlaneState& state, std::int32_t j, std::int32_t n, std::int32_t last,
               std::int32_t before) {
  // Nothing is forbidden before any choice (last < 0). With AfterRepeat, the offsets apply only
  // when the last two choices were the same vertex.
  if (last < 0 || (state.Rule.AfterRepeat && last != before)) {
    return false;
  }
  // Only the first OffsetCount offsets are checked. Both sides are reduced into [0, n) so negative
  // values compare correctly. With n = 4, j = 0 and last = 3: (0 - 3) % 4 is -3, and then (-3 + 4)
  // % 4 = 1. An offset of -3 also reduces to 1, so vertex 0 is forbidden.
  for (std::int32_t i = 0; i < state.Rule.OffsetCount; ++i) {
    const std::int32_t offset = state.Rule.Offsets[static_cast<std::size_t>(i)];
    if ((((j - last) % n) + n) % n == ((offset % n) + n) % n) {
      return true;
    }
  }
  return false;
}

// Makes a weighted choice among the allowed vertices. It makes two passes over the same Forbidden
// results, one to total the weights and one to find where the draw falls.
std::int32_t ChooseVertex(const PlaneState& state, std::int32_t draw, std::int32_t last,
                          std::int32_t before) {
  const std::int32_t n = state.VertexCount;
  // The total is 64-bit so that summing many 32-bit weights cannot overflow.
  std::int64_t total = 0;
  for (std::int32_t j = 0; j < n; ++j) {
    if (!Forbidden(state, j, n, last, before)) {
      total += state.Weights[static_cast<std::size_t>(j)];
    }
  }
  // The draw is read as unsigned 32-bit, so a negative draw still gives a non-negative t below
  // total. With all three of weights 1, 2, 3 allowed, total is 6 and a draw of 10 gives t = 4. The
  // running sums are then 1, 3, 6, so vertex 2 is returned.
  const std::int64_t t = static_cast<std::int64_t>(static_cast<std::uint32_t>(draw)) % total;
  std::int64_t running = 0;
  for (std::int32_t j = 0; j < n; ++j) {
    if (!Forbidden(state, j, n, last, before)) {
      running += state.Weights[static_cast<std::size_t>(j)];
      if (running > t) {
        return j;
      }
    }
  }
  // This is reached only if no running sum exceeded t.
  return n - 1;
}

}  // namespace

// side * side is computed in size_t. Counts start at zero, with three zeroed colour sums a cell
// and largest 0.
ReferenceColorGrid EmptyReferenceGrid(std::int32_t side, PlotView view) {
  const auto cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  return {side, view, std::vector<std::int32_t>(cells), std::vector<std::uint64_t>(cells * 3), 0};
}

std::int32_t ReferenceColorSweep(PlaneState& state, ReferenceColorGrid& grid,
                                 const ColorWalk& color, RandomGenerator& generator) {
  std::int32_t passes = 0;
  const std::int32_t n = state.VertexCount;
  // Stored choices are reduced modulo the current vertex count, so history kept from a larger set
  // stays in range. Negative values, meaning no choice yet, are kept as they are.
  std::int32_t last = state.LastChoice >= 0 && n > 0 ? state.LastChoice % n : state.LastChoice;
  std::int32_t before =
      state.ChoiceBefore >= 0 && n > 0 ? state.ChoiceBefore % n : state.ChoiceBefore;
  // s is grid cells per plane unit. A 1000-cell grid over a view of side 500 gives 2.
  const double s = static_cast<double>(grid.side) / grid.view.Side;
  state.TravelMultiplier = state.TravelFrom;
  while (state.TravelMultiplier <= state.TravelTo) {
    // The multiplier is read once per pass.
    const double m = state.TravelMultiplier;
    for (std::int32_t step = 0; step < StepsPerPass; ++step) {
      if (state.Iterations < CounterLimit) {
        ++state.Iterations;
      }
      if (state.Iterations < SkipThreshold) {
        continue;
      }
      // With no vertices, no draw is taken, j stays 0 and the choice history is left as it was.
      std::int32_t j = 0;
      if (n > 0) {
        const std::int32_t draw = generator.Next();
        j = HasChoiceRule(state) ? ChooseVertex(state, draw, last, before) : draw % n;
        // The history shifts so that Forbidden's AfterRepeat test sees the two latest choices.
        before = last;
        last = j;
      }
      state.ChosenVertex = j;
      const auto slot = static_cast<std::size_t>(j);
      state.WalkerX = (state.ExactX[slot] - state.WalkerX) * m + state.WalkerX;
      state.WalkerY = (state.ExactY[slot] - state.WalkerY) * m + state.WalkerY;
      // The colour coordinate moves toward the vertex's palette position by color.Speed,
      // independent of the travel multiplier.
      state.ColorCoordinate =
          (color.Positions[slot] - state.ColorCoordinate) * color.Speed + state.ColorCoordinate;
      // The cells are set before the view test, as in ReferenceSweep.
      state.CellX = TruncToInt(state.WalkerX);
      state.CellY = TruncToInt(state.WalkerY);
      const double right = grid.view.X + grid.view.Side;
      const double bottom = grid.view.Y + grid.view.Side;
      // The test is written as a negated conjunction so a NaN walker, which fails every
      // comparison, is skipped. The view is half-open: [X, X + Side).
      if (!(state.WalkerX >= grid.view.X && state.WalkerY >= grid.view.Y && state.WalkerX < right &&
            state.WalkerY < bottom)) {
        continue;
      }
      const double x = state.WalkerX - grid.view.X;
      const double y = state.WalkerY - grid.view.Y;
      const double lastCell = grid.side - 1;
      // The clamp keeps a product that rounds up to side, near the right or bottom edge, inside
      // the last cell.
      const auto cx = static_cast<std::size_t>(std::min(x * s, lastCell));
      const auto cy = static_cast<std::size_t>(std::min(y * s, lastCell));
      // The grid is x-major: cell (cx, cy) is at cx * side + cy.
      const std::size_t cell = cx * static_cast<std::size_t>(grid.side) + cy;
      // At CounterLimit, neither the count nor the colour sums change, so the sums stay matched to
      // the counts.
      if (grid.counts[cell] < CounterLimit) {
        ++grid.counts[cell];
        // The palette index is floor(c * 256), capped at 255. c = 0.5 gives 128, and c = 1.0 gives
        // 256, which is capped to 255.
        const double entry = std::floor(state.ColorCoordinate * 256.0);
        const auto index = static_cast<std::size_t>(std::min(entry, 255.0));
        for (std::size_t ch = 0; ch < 3; ++ch) {
          grid.sums[cell * 3 + ch] += color.Palette[index][ch];
        }
      }
      // largest is updated even for a held cell, so it reaches CounterLimit once any cell does.
      grid.largest = std::max(grid.largest, grid.counts[cell]);
    }
    ++passes;
    state.TravelMultiplier = state.TravelStep + state.TravelMultiplier;
  }
  // The history is written back only when vertices exist, so the next call carries the rule's
  // memory on.
  if (n > 0) {
    state.LastChoice = last;
    state.ChoiceBefore = before;
  }
  return passes;
}

}  // namespace chaosplane::testing
