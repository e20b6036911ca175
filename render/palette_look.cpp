// SPDX-License-Identifier: MIT
#include "render/palette_look.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include "render/tone.h"

namespace chaosplane {

namespace {

// Pixels are painted in tiles, so that both the x-major grid and the picture's
// rows are read and written in runs.
constexpr std::int32_t Tile = 64;
// The vertex look's tiles with K = 1: RunColumns columns of RunCells cells.
constexpr std::int32_t RunColumns = 64;
constexpr std::int32_t RunCells = 64;

template <typename Paint>
void ForEachPixel(std::int32_t side, Paint paint) {
  for (std::int32_t tileX = 0; tileX < side; tileX += Tile) {
    const std::int32_t endX = std::min(side, tileX + Tile);
    for (std::int32_t tileY = 0; tileY < side; tileY += Tile) {
      const std::int32_t endY = std::min(side, tileY + Tile);
      for (std::int32_t x = tileX; x < endX; ++x) {
        for (std::int32_t y = tileY; y < endY; ++y) {
          paint(x, y);
        }
      }
    }
  }
}

// [0, 1], with NaN as 0, so that no conversion below sees a value out of range.
double Clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

// floor(v * scale + 0.5) of a v clamped to [0, 1]; the argument is not negative,
// so the conversion truncates to the floor.
struct Quantizer {
  double scale;
  std::uint16_t operator()(double v) const {
    return static_cast<std::uint16_t>(Clamp01(v) * scale + 0.5);
  }
};

// x^(1/G); pow(x, 1) is x, so gamma 1 skips the call.
struct Root {
  double exponent;
  double operator()(double x) const { return exponent == 1.0 ? x : std::pow(x, exponent); }
};

// The palette entry of a tone value: P[min(255, floor(t 256))], t = min(1, d^(1/G)).
std::uint8_t PaletteIndex(double d, const Root& root) {
  const double scaled = std::min(1.0, root(d)) * 256.0;
  return scaled >= 255.0 ? 255 : (scaled > 0.0 ? static_cast<std::uint8_t>(scaled) : 0);
}

struct Canvas {
  std::int32_t fine;
  std::int32_t k;
  LookPicture& picture;
  Quantizer quantize;

  std::size_t CellCount() const {
    return static_cast<std::size_t>(fine) * static_cast<std::size_t>(fine);
  }
  std::size_t Cell(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(fine) +
           static_cast<std::size_t>(y);
  }
  void Put(std::int32_t x, std::int32_t y, std::size_t ch, double v) {
    const std::size_t pixel = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.side) +
                              static_cast<std::size_t>(x);
    picture.rgb[pixel * 3 + ch] = quantize(v);
  }
};

// Each fine cell takes its palette entry, or the background where it is
// empty; a pixel is the mean of its K x K cells' channels taken as value/255,
// computed as the exact channel sum S over 255 K^2.
void PaintDensity(const std::int32_t* counts, Canvas& canvas, const Palette& palette,
                  const LookSettings& settings) {
  const std::size_t cells = canvas.CellCount();
  const ToneValues tone(counts, cells, settings.tone, settings.brightness);
  const Root root{1.0 / settings.gamma};
  const CountMap<std::uint8_t> index = tone.Derive<std::uint8_t>(
      [&](std::int32_t /*count*/, double d) { return PaletteIndex(d, root); });
  const double divisor = 255.0 * canvas.k * canvas.k;
  ForEachPixel(canvas.picture.side, [&](std::int32_t x, std::int32_t y) {
    std::int64_t sum[3] = {0, 0, 0};
    for (std::int32_t i = 0; i < canvas.k; ++i) {
      for (std::int32_t j = 0; j < canvas.k; ++j) {
        const std::int32_t a = counts[canvas.Cell(x * canvas.k + i, y * canvas.k + j)];
        const PaletteColor& color = a > 0 ? palette[index(a)] : settings.background;
        for (std::size_t ch = 0; ch < 3; ++ch) {
          sum[ch] += color[ch];
        }
      }
    }
    for (std::size_t ch = 0; ch < 3; ++ch) {
      canvas.Put(x, y, ch, static_cast<double>(sum[ch]) / divisor);
    }
  });
}

// The gamma threshold T and its root T^(1/G), taken once for all pixels.
struct Threshold {
  double value;
  double root;
};

// alpha of a mean tone value dBar > 0: dBar^(1/G) at or above the threshold T
// (or with T = 0), below it the blend that keeps alpha linear near zero.
double Alpha(double dBar, const Threshold& threshold, const Root& root) {
  const double t = threshold.value;
  if (t == 0.0 || dBar >= t) {
    return root(dBar);
  }
  const double share = dBar / t;
  return (1.0 - share) * dBar * threshold.root / t + share * root(dBar);
}

// The vertex look of one pixel from its mean tone value dBar > 0 and its
// premultiplied mean colour qBar.
struct VertexMix {
  double vibrancy;
  double background[3];
  Root root;

  double operator()(double dBar, double alpha, double qBar, std::size_t ch) const {
    const double color = qBar / dBar;
    // With vibrancy 1 the second term is 0 times a finite value: skip its pow.
    const double flat = vibrancy == 1.0 ? 0.0 : (1.0 - vibrancy) * root(qBar);
    return vibrancy * alpha * color + flat + (1.0 - alpha) * background[ch];
  }
};

// A colour sum as a double, exactly: the sums stay below 2^52, where the
// number's bits under the exponent of 2^52 are the sum itself. Unlike the
// 64-bit integer conversion, this vectorises without AVX-512.
inline double ExactDouble(std::uint64_t sum) {
  constexpr std::uint64_t TwoTo52Bits = 0x4330000000000000ULL;
  return std::bit_cast<double>(sum | TwoTo52Bits) - 4503599627370496.0;
}

// What a count gives each of its cells in the vertex look with K = 1, where
// a pixel's mean tone value is its cell's: d, the two divisors 255 a and d,
// V alpha and 1 - alpha. An empty cell, or one whose d is 0, keeps the values
// below: d = alpha = 0 and divisors of 1.
struct CellTone {
  double d = 0.0;
  double hits = 1.0;
  double divisor = 1.0;
  double vividAlpha = 0.0;
  double clearShare = 1.0;
};

// With K = 1 each pixel is one cell, and its mean is the cell itself: a tile's
// column goes through in runs, first what each cell's count gives, then the
// three channels of every cell in plain loops that the compiler vectorises.
// The values are those of the general path, operation for operation. An empty
// cell goes through the same arithmetic with d = alpha = 0 and divisors of 1,
// which gives exactly the background: 0 V C + (1 - V) 0 + 1 bg.
class VertexCells {
 public:
  VertexCells(const std::uint64_t* sums, Canvas& canvas, const VertexMix& mix)
      : sums_(sums), canvas_(canvas), mix_(mix) {}

  // A tile of columns x0 .. x0 + columns - 1 and rows y0 .. y0 + rows - 1
  // is painted column by column into a buffer, then written row by row.
  template <bool kFlat>
  void PaintTile(const std::int32_t* counts, std::int32_t x0, std::int32_t columns, std::int32_t y0,
                 std::int32_t rows, const CountMap<CellTone>& toneOf) {
    for (std::int32_t x = x0; x < x0 + columns; ++x) {
      const std::size_t first = canvas_.Cell(x, y0);
      const auto cells = static_cast<std::size_t>(rows);
      if (x + FetchAhead < canvas_.fine) {
        Fetch(counts, canvas_.Cell(x + FetchAhead, y0), cells);
      }
      TakeCounts(counts + first, cells, toneOf);
      MixCells<kFlat>(sums_ + first * 3, cells);
      std::uint16_t* out = &tile_[0][static_cast<std::size_t>(x - x0)][0];
      for (std::size_t j = 0; j < cells; ++j) {
        for (std::size_t ch = 0; ch < 3; ++ch) {
          out[j * RunColumns * 3 + ch] = value_[j * 3 + ch];
        }
      }
    }
    const auto side = static_cast<std::size_t>(canvas_.picture.side);
    const auto width = static_cast<std::size_t>(columns) * 3;
    for (std::int32_t j = 0; j < rows; ++j) {
      std::uint16_t* row =
          canvas_.picture.rgb.data() +
          (static_cast<std::size_t>(y0 + j) * side + static_cast<std::size_t>(x0)) * 3;
      std::copy_n(&tile_[static_cast<std::size_t>(j)][0][0], width, row);
    }
  }

 private:
  // The run of a column FetchAhead columns on: its counts and sums are asked
  // for now, since each of a tile's columns is a stream of its own, more
  // streams than the processor follows by itself.
  static constexpr std::int32_t FetchAhead = 2;
  void Fetch(const std::int32_t* counts, std::size_t first, std::size_t cells) const {
    constexpr std::size_t Line = 64;
    const auto* count = reinterpret_cast<const char*>(counts + first);
    for (std::size_t at = 0; at < cells * sizeof(std::int32_t); at += Line) {
      __builtin_prefetch(count + at);
    }
    const auto* sum = reinterpret_cast<const char*>(sums_ + first * 3);
    for (std::size_t at = 0; at < cells * 3 * sizeof(std::uint64_t); at += Line) {
      __builtin_prefetch(sum + at);
    }
  }

  // Each cell's values from its count; counts below 1 are empty, as entry 0 is.
  void TakeCounts(const std::int32_t* counts, std::size_t cells, const CountMap<CellTone>& toneOf) {
    for (std::size_t j = 0; j < cells; ++j) {
      const CellTone& tone = toneOf(std::max(counts[j], 0));
      d_[j] = tone.d;
      hits_[j] = tone.hits;
      divisor_[j] = tone.divisor;
      vividAlpha_[j] = tone.vividAlpha;
      clearShare_[j] = tone.clearShare;
    }
  }

  // Q = d sum / (255 a), C = Q / d and V alpha C [+ (1 - V) Q^(1/G)] + (1 - alpha) bg,
  // clamped and quantised, for the three channels of each cell. Without
  // kFlat (V = 1) the middle term is 0 times a finite value and is left out.
  template <bool kFlat>
  void MixCells(const std::uint64_t* sum, std::size_t cells) {
    const double background[3] = {mix_.background[0], mix_.background[1], mix_.background[2]};
    for (std::size_t j = 0; j < cells; ++j) {
      for (std::size_t ch = 0; ch < 3; ++ch) {
        const double q = d_[j] * ExactDouble(sum[j * 3 + ch]) / hits_[j];
        const double vivid = vividAlpha_[j] * (q / divisor_[j]);
        if constexpr (kFlat) {
          mixed_[j * 3 + ch] = vivid;
          q_[j * 3 + ch] = q;
        } else {
          mixed_[j * 3 + ch] = vivid + clearShare_[j] * background[ch];
        }
      }
    }
    if constexpr (kFlat) {
      const double flatShare = 1.0 - mix_.vibrancy;
      for (std::size_t i = 0; i < cells * 3; ++i) {
        mixed_[i] += flatShare * mix_.root(q_[i]);
      }
      for (std::size_t j = 0; j < cells; ++j) {
        for (std::size_t ch = 0; ch < 3; ++ch) {
          mixed_[j * 3 + ch] += clearShare_[j] * background[ch];
        }
      }
    }
    // floor(Clamp01(v) scale + 0.5) as v scale + 0.5 clamped to [0.5, scale + 0.5],
    // NaN to 0.5: the same, since rounding keeps the order, and selects after
    // the arithmetic are what the compiler vectorises.
    const double scale = canvas_.quantize.scale;
    const double top = scale + 0.5;
    for (std::size_t i = 0; i < cells * 3; ++i) {
      double w = mixed_[i] * scale + 0.5;
      w = 0.5 < w ? w : 0.5;
      w = w < top ? w : top;
      value_[i] = static_cast<std::uint16_t>(static_cast<std::int32_t>(w));
    }
  }

  const std::uint64_t* sums_;
  Canvas& canvas_;
  const VertexMix& mix_;
  alignas(64) double d_[RunCells];
  alignas(64) double hits_[RunCells];
  alignas(64) double divisor_[RunCells];
  alignas(64) double vividAlpha_[RunCells];
  alignas(64) double clearShare_[RunCells];
  alignas(64) double mixed_[RunCells * 3];
  alignas(64) double q_[RunCells * 3];
  alignas(64) std::uint16_t value_[RunCells * 3];
  alignas(64) std::uint16_t tile_[RunCells][RunColumns][3];
};

template <typename PaintTile>
void ForEachTile(std::int32_t side, PaintTile paintTile) {
  for (std::int32_t tileX = 0; tileX < side; tileX += RunColumns) {
    const std::int32_t columns = std::min(side, tileX + RunColumns) - tileX;
    for (std::int32_t tileY = 0; tileY < side; tileY += RunCells) {
      paintTile(tileX, columns, tileY, std::min(side, tileY + RunCells) - tileY);
    }
  }
}

// The vertex look with K = 1 over the whole picture. It is built twice: for
// any x86-64, and for processors with AVX2, whose instructions take four
// doubles at once. AVX2 alone brings no fused multiply-add, so every operation
// rounds as written and both builds give the same bits.
template <bool kFlat>
void PaintCells(const std::int32_t* counts, VertexCells& cellsOf, std::int32_t side,
                const CountMap<CellTone>& toneOf) {
  ForEachTile(side, [&](std::int32_t x0, std::int32_t columns, std::int32_t y0, std::int32_t rows) {
    cellsOf.PaintTile<kFlat>(counts, x0, columns, y0, rows, toneOf);
  });
}

#if defined(__x86_64__) && defined(__GNUC__)
template <bool kFlat>
[[gnu::target("avx2"), gnu::flatten]] void PaintCellsWithAvx2(const std::int32_t* counts,
                                                              VertexCells& cellsOf,
                                                              std::int32_t side,
                                                              const CountMap<CellTone>& toneOf) {
  PaintCells<kFlat>(counts, cellsOf, side, toneOf);
}
#endif

template <bool kFlat>
void PaintCellsForThisProcessor(const std::int32_t* counts, VertexCells& cellsOf, std::int32_t side,
                                const CountMap<CellTone>& toneOf) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) {
    PaintCellsWithAvx2<kFlat>(counts, cellsOf, side, toneOf);
    return;
  }
#endif
  PaintCells<kFlat>(counts, cellsOf, side, toneOf);
}

// Per fine cell, d and Q = d sum / (255 a); per pixel their means over the
// K x K cells (summed fine column by fine column, then divided by K^2), then
// alpha, C = Q/d and the mix with the background.
void PaintVertex(const std::int32_t* counts, const std::uint64_t* sums, Canvas& canvas,
                 const LookSettings& settings) {
  const std::size_t cells = canvas.CellCount();
  const ToneValues tone(counts, cells, settings.tone, settings.brightness);
  const Root root{1.0 / settings.gamma};
  const Threshold threshold{settings.gammaThreshold, root(settings.gammaThreshold)};
  VertexMix mix{settings.vibrancy, {}, root};
  for (std::size_t ch = 0; ch < 3; ++ch) {
    mix.background[ch] = settings.background[ch] / 255.0;
  }
  const std::int32_t k = canvas.k;
  if (k == 1) {
    // The mean is the cell's own d, so alpha depends on the count alone.
    const CountMap<CellTone> toneOf = tone.Derive<CellTone>([&](std::int32_t count, double d) {
      if (!(d > 0.0)) {
        return CellTone{};
      }
      const double alpha = Alpha(d, threshold, root);
      return CellTone{d, 255.0 * count, d, settings.vibrancy * alpha, 1.0 - alpha};
    });
    auto cellsOf = std::make_unique<VertexCells>(sums, canvas, mix);
    if (settings.vibrancy == 1.0) {
      PaintCellsForThisProcessor<false>(counts, *cellsOf, canvas.picture.side, toneOf);
    } else {
      PaintCellsForThisProcessor<true>(counts, *cellsOf, canvas.picture.side, toneOf);
    }
    return;
  }
  const double blockCells = static_cast<double>(k) * k;
  ForEachPixel(canvas.picture.side, [&](std::int32_t x, std::int32_t y) {
    double dSum = 0.0;
    double qSum[3] = {0.0, 0.0, 0.0};
    for (std::int32_t i = 0; i < k; ++i) {
      for (std::int32_t j = 0; j < k; ++j) {
        const std::size_t cell = canvas.Cell(x * k + i, y * k + j);
        const std::int32_t a = counts[cell];
        if (a <= 0) {
          continue;
        }
        const double d = tone(a);
        const double cellHits = 255.0 * a;
        dSum += d;
        for (std::size_t ch = 0; ch < 3; ++ch) {
          qSum[ch] += d * static_cast<double>(sums[cell * 3 + ch]) / cellHits;
        }
      }
    }
    const double dBar = dSum / blockCells;
    if (!(dBar > 0.0)) {
      for (std::size_t ch = 0; ch < 3; ++ch) {
        canvas.Put(x, y, ch, mix.background[ch]);
      }
      return;
    }
    const double alpha = Alpha(dBar, threshold, root);
    for (std::size_t ch = 0; ch < 3; ++ch) {
      canvas.Put(x, y, ch, mix(dBar, alpha, qSum[ch] / blockCells, ch));
    }
  });
}

}  // namespace

LookPicture PaintLook(const std::int32_t* counts, const std::uint64_t* sums, std::int32_t fineSide,
                      const Palette& palette, const LookSettings& settings) {
  const std::int32_t k = settings.supersample;
  if (k < 1 || fineSide < 0 || fineSide % k != 0) {
    throw std::invalid_argument("PaintLook: the fine side is not a multiple of the supersampling");
  }
  if (settings.depth != 8 && settings.depth != 16) {
    throw std::invalid_argument("PaintLook: the depth is neither 8 nor 16");
  }
  if (settings.colorBy == ColorBy::Vertex && sums == nullptr && fineSide > 0) {
    throw std::invalid_argument("PaintLook: colour by vertex needs the colour sums");
  }
  LookPicture picture{fineSide / k, settings.depth, {}};
  const auto side = static_cast<std::size_t>(picture.side);
  picture.rgb.resize(side * side * 3);
  Canvas canvas{fineSide, k, picture, {settings.depth == 16 ? 65535.0 : 255.0}};
  if (settings.colorBy == ColorBy::Density) {
    PaintDensity(counts, canvas, palette, settings);
  } else {
    PaintVertex(counts, sums, canvas, settings);
  }
  return picture;
}

}  // namespace chaosplane
