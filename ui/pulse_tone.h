// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "ui/tone.h"

namespace chaosplane {

// A sine tone through the desktop's PulseAudio (or PipeWire) server.
class PulseTone final : public Tone {
 public:
  static constexpr std::uint32_t SampleRate = 48000;

  void Play(std::int32_t frequencyHz, std::int32_t durationMs) override;
};

// The tone's samples: a sine at full length with short fades at both ends, so
// that the speaker does not click.
std::vector<std::int16_t> ToneSamples(std::int32_t frequencyHz, std::int32_t durationMs,
                                      std::uint32_t sampleRate);

}  // namespace chaosplane
