// SPDX-License-Identifier: MIT
#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <cstdint>
#include <vector>

#include "ui/tone.h"

namespace chaosplane {

// Records each tone instead of playing it, and whether the busy cursor showed.
class CountingTone final : public Tone {
 public:
  struct Call {
    std::int32_t FrequencyHz;
    std::int32_t DurationMs;
    bool BusyCursor;
  };

  void Play(std::int32_t frequencyHz, std::int32_t durationMs) override {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    calls_.push_back(
        {frequencyHz, durationMs, cursor != nullptr && cursor->shape() == Qt::WaitCursor});
  }
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

}  // namespace chaosplane
