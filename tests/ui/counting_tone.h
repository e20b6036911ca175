#pragma once

#include <cstdint>
#include <vector>

#include "ui/tone.h"

namespace chaosplane {

// Records each tone instead of playing it.
class CountingTone final : public Tone {
 public:
  struct Call {
    std::int32_t FrequencyHz;
    std::int32_t DurationMs;
  };

  void Play(std::int32_t frequencyHz, std::int32_t durationMs) override {
    calls_.push_back({frequencyHz, durationMs});
  }
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

}  // namespace chaosplane
