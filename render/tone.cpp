// SPDX-License-Identifier: MIT
#include "render/tone.h"

#include <cmath>

namespace chaosplane {

ToneValues::ToneValues(const std::int32_t* counts, std::size_t cellCount, ToneMap tone,
                       double brightness) {
  CountCells(counts, cellCount);
  FillValues(tone, brightness);
}

// The largest count first, so that the histogram is no longer than it must be,
// then the histogram of the small counts and the list of the large ones. The
// cells take turns between Lanes histograms, so that runs of one count do not
// wait on each other's increments; the lanes are summed at the end.
void ToneValues::CountCells(const std::int32_t* counts, std::size_t cellCount) {
  for (std::size_t cell = 0; cell < cellCount; ++cell) {
    maxCount_ = std::max(maxCount_, counts[cell]);
  }
  const std::int32_t bound = std::min(maxCount_, DenseBound - 1) + 1;
  const auto length = static_cast<std::size_t>(bound);
  constexpr std::size_t Lanes = 4;
  std::vector<std::uint32_t> lanes(Lanes * length, 0);
  std::vector<std::int32_t> large;
  const auto take = [&](std::size_t lane, std::int32_t count) {
    if (count < bound) {
      // Negative counts do not occur in a counted grid; they are read as empty.
      ++lanes[lane * length + static_cast<std::size_t>(std::max(count, 0))];
    } else {
      large.push_back(count);
    }
  };
  std::size_t cell = 0;
  for (; cell + Lanes <= cellCount; cell += Lanes) {
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
      take(lane, counts[cell + lane]);
    }
  }
  for (; cell < cellCount; ++cell) {
    take(0, counts[cell]);
  }
  histogram_.assign(length, 0);
  for (std::size_t lane = 0; lane < Lanes; ++lane) {
    for (std::size_t a = 0; a < length; ++a) {
      histogram_[a] += lanes[lane * length + a];
    }
  }
  nonzero_ = static_cast<std::int64_t>(cellCount - histogram_[0]);
  std::sort(large.begin(), large.end());
  for (std::size_t i = 0; i < large.size();) {
    std::size_t j = i;
    while (j < large.size() && large[j] == large[i]) {
      ++j;
    }
    largeCounts_.push_back(large[i]);
    largeCells_.push_back(static_cast<std::int64_t>(j - i));
    i = j;
  }
}

// d = B D for every count: D = a / M, ln(1 + a) / ln(1 + M), or the share of
// the nonzero cells whose count is at most a.
void ToneValues::FillValues(ToneMap tone, double brightness) {
  const double maxCount = static_cast<double>(maxCount_);
  const double logMax = std::log(1.0 + maxCount);
  const double nonzero = static_cast<double>(nonzero_);
  std::int64_t atOrBelow = 0;
  const auto valueOf = [&](std::int32_t count) {
    const double a = static_cast<double>(count);
    double d = 0.0;
    switch (tone) {
      case ToneMap::Linear:
        d = a / maxCount;
        break;
      case ToneMap::Log:
        d = std::log(1.0 + a) / logMax;
        break;
      case ToneMap::EqHist:
        d = static_cast<double>(atOrBelow) / nonzero;
        break;
    }
    return brightness * d;
  };
  values_.dense_.assign(histogram_.size(), 0.0);
  for (std::size_t a = 1; a < histogram_.size(); ++a) {
    atOrBelow += histogram_[a];
    if (histogram_[a] != 0) {
      values_.dense_[a] = valueOf(static_cast<std::int32_t>(a));
    }
  }
  values_.largeCounts_ = &largeCounts_;
  for (std::size_t i = 0; i < largeCounts_.size(); ++i) {
    atOrBelow += largeCells_[i];
    values_.large_.push_back(valueOf(largeCounts_[i]));
  }
}

}  // namespace chaosplane
