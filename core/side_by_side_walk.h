// SPDX-License-Identifier: MIT
#pragma once

// The mending walk of a split sweep: a share's true and guessed walkers
// walked side by side until they meet. Internal to the sweeps.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "core/choice_walk.h"
#include "core/counting_walk.h"
#include "core/random_generator.h"
#include "core/walk_pieces.h"

namespace chaosplane::walk {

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
inline std::uint64_t ChooseByRule(Choosing& choosing, std::uint32_t draw) {
  WeightedChooser chooser{*choosing.tables, choosing.last, choosing.before};
  const std::int32_t chosen = chooser.Choose(draw);
  choosing.last = chooser.last;
  choosing.before = chooser.before;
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
Mending WalkSideBySide(const Cells& cells, RandomGenerator generator, const VertexPairs& vertices,
                       std::int32_t vertexCount, Choosing* trueRule, Choosing* guessRule,
                       std::span<const Piece> pieces, std::int64_t limit, Walker& truth,
                       Walker& guess, std::int64_t& walked) {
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
  for (const Piece& piece : pieces) {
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
      const VertexPair& trueVertex = vertices[trueChosen];
      const VertexPair& guessVertex = vertices[guessChosen];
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
      ++*PortableTargetOf(cells, trueX, trueY, &sink);
      --*PortableTargetOf(cells, guessX, guessY, &sink);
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
                    const VertexPairs& vertices, std::int32_t vertexCount, Choosing* choosing,
                    std::span<const Piece> pieces, std::int64_t skip, Walker& walker) {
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
  const Piece rest{pieces.front().multiplier,
                   pieces.front().steps - static_cast<std::int32_t>(skip)};
  WalkPieces(cells, generator, vertices, vertexCount, std::span(&rest, 1), walker, choosing);
  WalkPieces(cells, generator, vertices, vertexCount, pieces.subspan(1), walker, choosing);
}

}  // namespace chaosplane::walk
