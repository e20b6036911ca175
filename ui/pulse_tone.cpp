// SPDX-License-Identifier: MIT
#include "ui/pulse_tone.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace chaosplane {
namespace {

// Half of the 16-bit full scale (32767), so the peak sample is about 16384 and every rounded value
// fits in std::int16_t.
constexpr double kAmplitude = 0.5 * 32767.0;
constexpr double kFadeSeconds = 0.002;

// Deleter for the unique_ptr in Play, so each return after a successful pa_simple_new frees the
// connection.
struct SimpleCloser {
  void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};

}  // namespace

std::vector<std::int16_t> ToneSamples(std::int32_t frequencyHz, std::int32_t durationMs,
                                      std::uint32_t sampleRate) {
  // Negative durations count as zero and give no samples. For example, 250 ms at 48000 Hz gives
  // 250 * 48000 / 1000 = 12000 samples.
  const auto count = static_cast<std::size_t>(std::max(durationMs, 0)) * sampleRate / 1000U;
  const double rate = static_cast<double>(sampleRate);
  // At 48000 Hz the fade is 0.002 * 48000 = 96 samples. The max keeps it at least one sample at
  // very low rates, so the division below never uses zero.
  const double fadeLength = std::max(1.0, kFadeSeconds * rate);
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double index = static_cast<double>(i);
    const double fromEnd = static_cast<double>(count - 1 - i);
    // The envelope rises from 0 at the first sample and is 0.5 at index 48 of a 96-sample fade. It
    // falls the same way to 0 at the last sample, and is 1 between the fades.
    const double envelope = std::min({1.0, index / fadeLength, fromEnd / fadeLength});
    // The phase is computed afresh from the index for each sample instead of being accumulated.
    const double phase = 2.0 * std::numbers::pi * frequencyHz * index / rate;
    samples[i] = static_cast<std::int16_t>(std::lround(kAmplitude * envelope * std::sin(phase)));
  }
  return samples;
}

void PulseTone::Play(std::int32_t frequencyHz, std::int32_t durationMs) {
  const std::vector<std::int16_t> samples = ToneSamples(frequencyHz, durationMs, SampleRate);
  if (samples.empty()) {
    return;
  }
  // Mono signed 16-bit little-endian at SampleRate, matching what ToneSamples produced.
  const pa_sample_spec format{PA_SAMPLE_S16LE, SampleRate, 1};
  int error = 0;
  // With no server this fails at once; the Run then simply ends without the tone.
  std::unique_ptr<pa_simple, SimpleCloser> stream(
      pa_simple_new(nullptr, "chaosplane", PA_STREAM_PLAYBACK, nullptr, "end of run", &format,
                    nullptr, nullptr, &error));
  if (!stream) {
    return;
  }
  // The byte count is samples times two; a failed write ends Play without draining.
  if (pa_simple_write(stream.get(), samples.data(), samples.size() * sizeof(std::int16_t), &error) <
      0) {
    return;
  }
  // Drain returns once the server has played everything written, so Play returns after the tone
  // has sounded.
  pa_simple_drain(stream.get(), &error);
}

}  // namespace chaosplane
