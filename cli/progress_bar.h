// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace chaosplane::cli {

// One line of the bar: "[#####---------------]  25%", with the run count
// appended when there is more than one run, and the passes done so far when
// passes is not negative.
std::string ProgressLine(std::int32_t run, std::int32_t runs, std::int32_t percent,
                         std::int64_t passes = -1);

// Redraws the bar in place on a terminal stream, only when its text changes.
class ProgressBar {
 public:
  ProgressBar(std::FILE* stream, std::int32_t runs) : stream_(stream), runs_(runs) {}

  void Show(std::int32_t run, std::int32_t percent);
  // After each pass of any Run: from then on the line also counts the passes.
  void PassDone();
  // Ends the bar's line.
  void Finish();

 private:
  std::FILE* stream_;
  std::int32_t runs_;
  std::int32_t run_ = 0;
  std::int32_t percent_ = 0;
  std::int64_t passes_ = -1;
  std::string shown_;
};

}  // namespace chaosplane::cli
