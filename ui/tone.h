// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace chaosplane {

// Plays a tone and returns when it has sounded. A tone that cannot be played
// (no sound server, no device) is silently skipped.
class Tone {
 public:
  virtual ~Tone() = default;
  virtual void Play(std::int32_t frequencyHz, std::int32_t durationMs) = 0;

 protected:
  Tone() = default;
  Tone(const Tone&) = default;
  Tone& operator=(const Tone&) = default;
};

}  // namespace chaosplane
