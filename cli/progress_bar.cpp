#include "cli/progress_bar.h"

#include <algorithm>

namespace chaosplane::cli {
namespace {

constexpr std::int32_t kBarWidth = 40;

}  // namespace

std::string ProgressLine(std::int32_t run, std::int32_t runs, std::int32_t percent) {
  const std::int32_t clamped = std::clamp(percent, 0, 100);
  const std::int32_t filled = clamped * kBarWidth / 100;
  std::string line = "[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '-');
  line += "] ";
  const std::string number = std::to_string(clamped);
  line.append(3 - number.size(), ' ');
  line += number;
  line += '%';
  if (runs > 1) {
    line += "  run " + std::to_string(run + 1) + " of " + std::to_string(runs);
  }
  return line;
}

void ProgressBar::Show(std::int32_t run, std::int32_t percent) {
  std::string line = ProgressLine(run, runs_, percent);
  if (line == shown_) {
    return;
  }
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
  shown_ = std::move(line);
}

void ProgressBar::Finish() {
  if (!shown_.empty()) {
    std::fputc('\n', stream_);
    std::fflush(stream_);
    shown_.clear();
  }
}

}  // namespace chaosplane::cli
