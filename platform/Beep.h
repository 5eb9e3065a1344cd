// The beep every front end sounds: a square wave of 880 Hz for 150 ms.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int beepFrequency_Hz = 880;
inline constexpr int beepDuration_ms = 150;

// The wave for a front end that plays samples: `frequencyHz` for
// `durationMs` at `sampleRate`, mono signed 16-bit samples, with a short ramp
// at both ends so that the tone starts and stops without a click.
inline std::vector<std::int16_t> squareTone(int sampleRate, int frequencyHz, int durationMs, std::int16_t amplitude) {
    const int count = static_cast<int>(std::int64_t{sampleRate} * durationMs / 1000);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max(count, 0)));
    const int ramp = std::max(1, sampleRate / 1000);  // 1 ms
    for (int i = 0; i < count; ++i) {
        // Which half of the period sample i falls in, in integers so that the wave stays exact.
        const bool high = (std::int64_t{i} * frequencyHz * 2 / sampleRate) % 2 == 0;
        const int edge = std::min(i, count - 1 - i);
        const int level = edge < ramp ? amplitude * edge / ramp : amplitude;
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(high ? level : -level);
    }
    return samples;
}

}  // namespace platform
