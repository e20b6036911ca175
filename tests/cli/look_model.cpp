// SPDX-License-Identifier: MIT
// The palette look's arithmetic written out directly, one formula a line,
// with nothing of the engine's or the painter's code: the tests hold the
// renderer's pictures to it.
#include "look_model.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "core/iteration_sweep.h"
#include "core/random_generator.h"

namespace chaosplane::cli::testing {
namespace {

// Marks that no vertex has been chosen yet, for both last and before.
constexpr std::int32_t kNoChoice = -1;

// The walker starts at the middle of the 500 plane, with colour position 0.5. Map runs move it to
// the origin. iterations saturates at CounterLimit, and last and before hold the two most recent
// choices.
struct Walker {
  double x = 250.0;
  double y = 250.0;
  double c = 0.5;
  std::int32_t iterations = 0;
  std::int32_t last = kNoChoice;
  std::int32_t before = kNoChoice;
};

// C++ % keeps the dividend's sign, so -1 % 3 is -1. Adding n and taking % again gives 2, which is
// always in 0 to n-1.
std::int32_t Residue(std::int32_t value, std::int32_t n) { return ((value % n) + n) % n; }

// What the walk heads for: its maps, or else its vertices.
std::int32_t HeadCount(const LookModelRun& run) {
  return static_cast<std::int32_t>(run.maps.empty() ? run.vertices.size() : run.maps.size());
}

bool Forbidden(const LookModelRun& run, const Walker& walker, std::int32_t j) {
  const std::int32_t n = HeadCount(run);
  // Nothing is forbidden before the first choice. With afterRepeat, the rule only applies when the
  // last two choices were the same.
  if (walker.last == kNoChoice || (run.afterRepeat && walker.last != walker.before)) {
    return false;
  }
  // Offsets are compared modulo n, so with n = 3 the offsets -1 and 2 forbid the same vertex:
  // after last = 1, j = 0 gives Residue(-1, 3) = 2.
  return std::any_of(run.forbid.begin(), run.forbid.end(), [&](std::int32_t offset) {
    return Residue(j - walker.last, n) == Residue(offset, n);
  });
}

std::int64_t WeightOf(const LookModelRun& run, std::int32_t j) {
  // A vertex with no listed weight counts as weight 1.
  return static_cast<std::size_t>(j) < run.weights.size() ? run.weights[static_cast<std::size_t>(j)]
                                                          : 1;
}

// The first allowed vertex whose running sum of weights exceeds r mod W.
std::int32_t Choose(const LookModelRun& run, const Walker& walker, std::uint32_t r) {
  const std::int32_t n = HeadCount(run);
  std::int64_t total = 0;
  for (std::int32_t j = 0; j < n; ++j) {
    total += Forbidden(run, walker, j) ? 0 : WeightOf(run, j);
  }
  // t is r modulo the total allowed weight. With weights 1, 2, 1 and none forbidden, the total is
  // 4, so r = 6 gives t = 2; the sums reach 1 and then 3, so vertex 1 is chosen.
  const std::int64_t t = r % total;
  std::int64_t sum = 0;
  for (std::int32_t j = 0; j < n; ++j) {
    sum += Forbidden(run, walker, j) ? 0 : WeightOf(run, j);
    if (!Forbidden(run, walker, j) && sum > t) {
      return j;
    }
  }
  throw std::logic_error("no vertex to choose");
}

double PositionOf(const LookModelRun& run, std::int32_t j) {
  if (static_cast<std::size_t>(j) < run.positions.size()) {
    return run.positions[static_cast<std::size_t>(j)];
  }
  // Without given positions, vertices spread evenly over the palette: with 4 heads, vertex 3 sits
  // at 0.75.
  return static_cast<double>(j) / static_cast<double>(HeadCount(run));
}

// The fine cell of a landing, or none: through the view for vertices, through
// the window (y upward) for maps.
std::optional<std::size_t> CellOf(const LookModelRun& run, const Walker& walker,
                                  std::int32_t side) {
  const double x = walker.x;
  const double y = walker.y;
  if (!run.maps.empty()) {
    const double n = side;
    const double u = ((x - run.windowX0) * n) / run.windowSide;
    // v is measured down from the window's top edge because y grows upward. With x0 = -1, side 2
    // and n = 1000, x = 0 gives u = 500.
    const double v = ((run.windowY0 + run.windowSide - y) * n) / run.windowSide;
    if (!(u >= 0.0 && u < n && v >= 0.0 && v < n)) {
      return std::nullopt;
    }
    // The index takes the column u as the outer index, cell = u × side + v, the same layout
    // ModelPaint reads.
    return static_cast<std::size_t>(std::floor(u)) * static_cast<std::size_t>(side) +
           static_cast<std::size_t>(std::floor(v));
  }
  // The view is half-open, so a landing exactly on its right or bottom edge is dropped.
  if (!(x >= run.viewX && x < run.viewX + run.viewSide && y >= run.viewY &&
        y < run.viewY + run.viewSide)) {
    return std::nullopt;
  }
  const double s = static_cast<double>(side) / run.viewSide;
  const double last = side - 1.0;
  // Clamping to side - 1 keeps a product that rounds up to side inside the grid.
  const auto cx = static_cast<std::size_t>(std::min(std::floor((x - run.viewX) * s), last));
  const auto cy = static_cast<std::size_t>(std::min(std::floor((y - run.viewY) * s), last));
  return cx * static_cast<std::size_t>(side) + cy;
}

// A step toward vertex j, or toward the image of the walker under map j.
void Move(const LookModelRun& run, std::int32_t j, double m, Walker& walker) {
  double tx = 0.0;
  double ty = 0.0;
  if (run.maps.empty()) {
    std::tie(tx, ty) = run.vertices[static_cast<std::size_t>(j)];
  } else {
    const auto& [a, b, c, d, e, f] = run.maps[static_cast<std::size_t>(j)];
    // Map j sends (x, y) to (a·x + b·y + e, c·x + d·y + f). The walker then heads for that image.
    tx = a * walker.x + b * walker.y + e;
    ty = c * walker.x + d * walker.y + f;
  }
  // The walker moves the fraction m of the way toward the target, so m = 0.5 lands at the
  // midpoint.
  walker.x = (tx - walker.x) * m + walker.x;
  walker.y = (ty - walker.y) * m + walker.y;
}

void Land(const LookModelRun& run, const Walker& walker, ModelGrid& grid) {
  const std::optional<std::size_t> landed = CellOf(run, walker, grid.side);
  if (!landed) {
    return;
  }
  const std::size_t cell = *landed;
  // A saturated cell stops counting and also stops gaining colour sums, so its sums stay in step
  // with its count.
  if (grid.counts[cell] >= CounterLimit) {
    return;
  }
  ++grid.counts[cell];
  const std::size_t entry =
      std::min<std::size_t>(255, static_cast<std::size_t>(std::floor(walker.c * 256.0)));
  for (std::size_t ch = 0; ch < 3; ++ch) {
    grid.sums[cell * 3 + ch] += run.palette[entry][ch];
  }
}

// sorted holds the nonzero counts in order, its last the largest.
double ToneOf(const LookModelRun& run, std::int32_t a, const std::vector<std::int32_t>& sorted) {
  if (a == 0) {
    return 0.0;
  }
  const double most = sorted.back();
  double tone = 0.0;
  if (run.tone == "linear") {
    tone = a / most;
  } else if (run.tone == "log") {
    tone = std::log(1.0 + a) / std::log(1.0 + most);
  } else {
    // The rank tone is the share of nonzero counts at or below a. With sorted {1, 1, 4}, a = 1
    // gives 2/3 and a = 4 gives 1.
    const auto atMost = std::upper_bound(sorted.begin(), sorted.end(), a) - sorted.begin();
    tone = static_cast<double>(atMost) / static_cast<double>(sorted.size());
  }
  return run.brightness * tone;
}

std::uint16_t Quantised(const LookModelRun& run, double v) {
  const double top = run.depth == 8 ? 255.0 : 65535.0;
  // Rounds half up to the depth's top value. At depth 8, v = 0.5 gives floor(127.5 + 0.5) = 128.
  return static_cast<std::uint16_t>(std::floor(v * top + 0.5));
}

}  // namespace

ModelGrid ModelWalk(const LookModelRun& run) {
  ModelGrid grid;
  // The fine grid is supersample times finer per side than the picture.
  grid.side = run.side * run.supersample;
  const auto cells = static_cast<std::size_t>(grid.side) * static_cast<std::size_t>(grid.side);
  grid.counts.assign(cells, 0);
  grid.sums.assign(cells * 3, 0);
  // A fresh generator on each call, drawn once per counted step, makes every call replay the same
  // sequence.
  RandomGenerator generator;
  Walker walker;
  if (!run.maps.empty()) {
    walker.x = 0.0;
    walker.y = 0.0;
  }
  for (std::int32_t r = 0; r < run.runs; ++r) {
    // m advances by repeated addition, so whether the pass at to is reached depends on the
    // rounding that builds up along the way.
    for (double m = run.from; m <= run.to; m = run.step + m) {
      for (std::int32_t step = 0; step < StepsPerPass; ++step) {
        // The count stops at CounterLimit so it cannot overflow. Only the first steps of the whole
        // walk are skipped, since the walker carries over between passes and runs.
        walker.iterations += walker.iterations < CounterLimit ? 1 : 0;
        if (walker.iterations < SkipThreshold) {
          continue;
        }
        const std::int32_t j = Choose(run, walker, static_cast<std::uint32_t>(generator.Next()));
        // before must take the old last before last is replaced; the afterRepeat rule in Forbidden
        // compares the two.
        walker.before = walker.last;
        walker.last = j;
        Move(run, j, m, walker);
        // The colour position moves the fraction speed toward the chosen vertex's position.
        walker.c = (PositionOf(run, j) - walker.c) * run.speed + walker.c;
        Land(run, walker, grid);
      }
    }
  }
  return grid;
}

std::vector<std::uint16_t> ModelPaint(const LookModelRun& run, const ModelGrid& grid) {
  // The nonzero fine counts, sorted ascending, give ToneOf its largest count and the ranks it
  // needs.
  std::vector<std::int32_t> sorted;
  for (const std::int32_t a : grid.counts) {
    if (a > 0) {
      sorted.push_back(a);
    }
  }
  std::sort(sorted.begin(), sorted.end());
  const std::int32_t k = run.supersample;
  const double blocks = static_cast<double>(k) * k;
  const double g = 1.0 / run.gamma;
  std::vector<std::uint16_t> picture;
  for (std::int32_t py = 0; py < run.side; ++py) {
    for (std::int32_t px = 0; px < run.side; ++px) {
      // The channels' mean as exactly as a double holds it: the whole sum of
      // the K x K values, over 255 K^2 (a sum of value/255 terms would be
      // rounded on the way, and a mean of exactly n + 1/2 over 255 may
      // then round to either side).
      std::array<std::int64_t, 3> total{};
      double dMean = 0.0;
      std::array<double, 3> qMean{};
      for (std::int32_t fx = px * k; fx < px * k + k; ++fx) {
        for (std::int32_t fy = py * k; fy < py * k + k; ++fy) {
          // Walks the K × K block of fine cells under pixel (px, py), using the same x-outer index
          // as CellOf.
          const std::size_t cell =
              static_cast<std::size_t>(fx) * static_cast<std::size_t>(grid.side) +
              static_cast<std::size_t>(fy);
          const std::int32_t a = grid.counts[cell];
          const double d = ToneOf(run, a, sorted);
          ModelColor color = run.background;
          if (a > 0) {
            // The tone raised to 1/gamma and capped at 1 picks the palette entry; t = 1 gives 256,
            // which is capped to 255.
            const double t = std::min(1.0, std::pow(d, g));
            color = run.palette[std::min<std::size_t>(
                255, static_cast<std::size_t>(std::floor(t * 256.0)))];
          }
          dMean += d;
          for (std::size_t ch = 0; ch < 3; ++ch) {
            total[ch] += color[ch];
            qMean[ch] +=
                a > 0 ? d * static_cast<double>(grid.sums[cell * 3 + ch]) / (255.0 * a) : 0.0;
          }
        }
      }
      dMean /= blocks;
      for (std::size_t ch = 0; ch < 3; ++ch) {
        double v = static_cast<double>(total[ch]) / (255.0 * blocks);
        if (run.byVertex) {
          const double q = qMean[ch] / blocks;
          const double bg = run.background[ch] / 255.0;
          const double t = run.threshold;
          double alpha = 0.0;
          // Below the threshold t, alpha blends from d·t^g / t toward d^g as d rises. At d = t the
          // first term vanishes and alpha is t^g, so the two branches meet.
          if (dMean >= t || t == 0.0) {
            alpha = std::pow(dMean, g);
          } else {
            alpha =
                (1.0 - dMean / t) * dMean * std::pow(t, g) / t + (dMean / t) * std::pow(dMean, g);
          }
          // A block with no tone takes the background. Otherwise the vibrant part, the
          // gamma-corrected part and the background share are combined and clamped to 0 to 1.
          v = dMean == 0.0
                  ? bg
                  : std::clamp(run.vibrancy * alpha * (q / dMean) +
                                   (1.0 - run.vibrancy) * std::pow(q, g) + (1.0 - alpha) * bg,
                               0.0, 1.0);
        }
        picture.push_back(Quantised(run, v));
      }
    }
  }
  return picture;
}

ModelPalette ModelSpread(const std::vector<ModelColor>& colors) {
  ModelPalette palette{};
  const auto n = colors.size();
  for (std::size_t i = 0; i < 256; ++i) {
    // Index i maps to u = i(n−1)/255 along the colours. With 3 colours, i = 255 gives u = 2, and
    // the min below keeps high on the last colour. With one colour, every entry is that colour.
    const double u = static_cast<double>(i) * static_cast<double>(n - 1) / 255.0;
    const auto k = static_cast<std::size_t>(std::floor(u));
    const double f = u - static_cast<double>(k);
    const ModelColor& low = colors[k];
    const ModelColor& high = colors[std::min(k + 1, n - 1)];
    for (std::size_t ch = 0; ch < 3; ++ch) {
      palette[i][ch] =
          static_cast<std::uint8_t>(std::floor((1.0 - f) * low[ch] + f * high[ch] + 0.5));
    }
  }
  return palette;
}

}  // namespace chaosplane::cli::testing
