#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace chaosplane::cli {

// One line of the bar: "[#####---------------]  25%", with the run count
// appended when there is more than one run.
std::string ProgressLine(std::int32_t run, std::int32_t runs, std::int32_t percent);

// Redraws the bar in place on a terminal stream, only when its text changes.
class ProgressBar {
 public:
  ProgressBar(std::FILE* stream, std::int32_t runs) : stream_(stream), runs_(runs) {}

  void Show(std::int32_t run, std::int32_t percent);
  // Ends the bar's line.
  void Finish();

 private:
  std::FILE* stream_;
  std::int32_t runs_;
  std::string shown_;
};

}  // namespace chaosplane::cli
