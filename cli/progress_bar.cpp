// SPDX-License-Identifier: MIT
#include "cli/progress_bar.h"

#include <algorithm>

namespace chaosplane::cli {
namespace {

constexpr std::int32_t kBarWidth = 40;

}  // namespace

std::string ProgressLine(std::int32_t run, std::int32_t runs, std::int32_t percent,
                         std::int64_t passes) {
  // Percent is clamped to 0..100, so bytes never go negative or past the bar.
  const std::int32_t clamped = std::clamp(percent, 0, 100);
  // 25 percent fills 25 * 40 / 100 = 10 of the 40 cells.
  const std::int32_t filled = clamped * kBarWidth / 100;
  std::string line = "[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '-');
  line += "] ";
  const std::string number = std::to_string(clamped);
  // Pads the number to three characters: "  5%", " 25%", "100%".
  line.append(3 - number.size(), ' ');
  line += number;
  line += '%';
  if (runs > 1) {
    // run counts from 0 and is shown from 1.
    line += "  run " + std::to_string(run + 1) + " of " + std::to_string(runs);
  }
  if (passes >= 0) {
    line += "  pass " + std::to_string(passes);
  }
  return line;
}

void ProgressBar::PassDone() {
  // passes_ starts at -1, which hides the count, so the first pass shows "pass 1".
  passes_ = std::max<std::int64_t>(passes_, 0) + 1;
  Show(run_, percent_);
}

void ProgressBar::Show(std::int32_t run, std::int32_t percent) {
  run_ = run;
  percent_ = percent;
  std::string line = ProgressLine(run, runs_, percent, passes_);
  // An unchanged line is not redrawn, which spares the stream repeated writes.
  if (line == shown_) {
    return;
  }
  // The carriage return redraws over the same terminal line.
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
  shown_ = std::move(line);
}

void ProgressBar::Finish() {
  // Ends the line only when a bar was drawn, and clears shown_ so that a second Finish writes
  // nothing.
  if (!shown_.empty()) {
    std::fputc('\n', stream_);
    std::fflush(stream_);
    shown_.clear();
  }
}

}  // namespace chaosplane::cli
