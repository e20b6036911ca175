// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/palette_look.h"

namespace chaosplane {

// A value for each count that occurs in a grid: counts below a bound sit in a
// dense table indexed by the count, the few larger ones in a sorted list that
// is searched. Looking up a count that is not in the grid is not defined.
template <typename Value>
class CountMap {
 public:
  const Value& operator()(std::int32_t count) const {
    if (count < static_cast<std::int32_t>(dense_.size())) {
      return dense_[static_cast<std::size_t>(count)];
    }
    const auto found = std::lower_bound(largeCounts_->begin(), largeCounts_->end(), count);
    return large_[static_cast<std::size_t>(found - largeCounts_->begin())];
  }

 private:
  friend class ToneValues;
  std::vector<Value> dense_;
  const std::vector<std::int32_t>* largeCounts_ = nullptr;
  std::vector<Value> large_;
};

// The tone value d = B D of every count in one grid, with the grid's largest
// count M and its number Z of nonzero cells. Building it reads the grid once
// and sorts only the distinct counts too large for the dense table, so that
// eq-hist's ranks need no sort of the cells.
class ToneValues {
 public:
  // The dense table holds counts below min(M + 1, DenseBound), larger ones go
  // to the sorted list: at most steps / DenseBound cells have them. The tables
  // stay small, since fresh memory costs a page fault each 4 KiB.
  static constexpr std::int32_t DenseBound = 1 << 16;

  ToneValues(const std::int32_t* counts, std::size_t cellCount, ToneMap tone, double brightness);
  // The maps it derives point into it.
  ToneValues(const ToneValues&) = delete;
  ToneValues& operator=(const ToneValues&) = delete;

  std::int32_t MaxCount() const { return maxCount_; }
  std::int64_t NonzeroCells() const { return nonzero_; }

  // d of a count a > 0 that occurs in the grid.
  double operator()(std::int32_t count) const { return values_(count); }

  // f(a, d) for every count a that occurs in the grid, looked up by count;
  // entry 0 (and any count that does not occur) holds a default Value. Valid
  // while this object lives.
  template <typename Value, typename F>
  CountMap<Value> Derive(F f) const {
    CountMap<Value> map;
    map.dense_.resize(values_.dense_.size());
    for (std::size_t a = 1; a < map.dense_.size(); ++a) {
      if (histogram_[a] != 0) {
        map.dense_[a] = f(static_cast<std::int32_t>(a), values_.dense_[a]);
      }
    }
    map.largeCounts_ = &largeCounts_;
    map.large_.reserve(values_.large_.size());
    for (std::size_t i = 0; i < values_.large_.size(); ++i) {
      map.large_.push_back(f(largeCounts_[i], values_.large_[i]));
    }
    return map;
  }

 private:
  void CountCells(const std::int32_t* counts, std::size_t cellCount);
  void FillValues(ToneMap tone, double brightness);

  std::int32_t maxCount_ = 0;
  std::int64_t nonzero_ = 0;
  std::vector<std::uint32_t> histogram_;
  std::vector<std::int32_t> largeCounts_;
  std::vector<std::int64_t> largeCells_;
  CountMap<double> values_;
};

}  // namespace chaosplane
