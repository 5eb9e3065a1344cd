// "Sharp bilinear" scaling of the 640 x 350 screen to any picture size, kept
// free of SDL so that it is tested on its own.
//
// Each axis is scaled up by the smallest whole factor that reaches the target
// size with nearest-neighbour (every pixel becomes a block of whole pixels),
// and that is scaled down to the target with linear filtering. Inside a
// block the picture stays as sharp as with nearest-neighbour; only where two
// blocks meet does one target pixel mix the two. Unlike nearest-neighbour at
// a size that is not a whole multiple, no column or row of the screen is
// ever lost and all of them come out equally wide (to within the one mixed
// pixel); unlike plain linear filtering the text does not blur. At a whole
// multiple it is exactly nearest-neighbour.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::sdl {

// A target pixel of one axis: the two source pixels it mixes and the weight
// of the second, in 1/256 (0: the first alone).
struct ScaleTap {
    int first = 0;
    int second = 0;
    int weight = 0;  // 0..255
};

// The taps of one axis, from sourceLength pixels to targetLength pixels.
inline std::vector<ScaleTap> sharpBilinearTaps(int sourceLength, int targetLength) {
    std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(targetLength, 0)));
    if (sourceLength <= 0 || targetLength <= 0) return taps;
    // The whole factor of the nearest-neighbour step; below the source's own
    // size there is nothing to gain from it.
    const int factor = std::max(1, (targetLength + sourceLength - 1) / sourceLength);
    const std::int64_t scaled = std::int64_t{sourceLength} * factor;
    for (int i = 0; i < targetLength; ++i) {
        // The target pixel's centre in the scaled-up picture, less half a
        // pixel: the left one of the two pixels linear filtering mixes.
        const double at = (i + 0.5) * static_cast<double>(scaled) / targetLength - 0.5;
        const double left = std::floor(at);
        auto j = static_cast<std::int64_t>(left);
        int weight = static_cast<int>(std::lround((at - left) * 256.0));
        if (weight >= 256) {
            ++j;
            weight = 0;
        }
        const std::int64_t j0 = std::clamp<std::int64_t>(j, 0, scaled - 1);
        const std::int64_t j1 = std::clamp<std::int64_t>(j + 1, 0, scaled - 1);
        ScaleTap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = static_cast<int>(j0 / factor);
        tap.second = static_cast<int>(j1 / factor);
        tap.weight = tap.first == tap.second ? 0 : weight;
        if (tap.weight == 0) tap.second = tap.first;
    }
    return taps;
}

// a and b mixed, b with weight/256, for 32-bit pixels of four 8-bit channels.
inline std::uint32_t mixPixels(std::uint32_t a, std::uint32_t b, int weight) {
    if (weight == 0 || a == b) return a;
    const auto wb = static_cast<std::uint32_t>(weight);
    const std::uint32_t wa = 256u - wb;
    const std::uint32_t redBlue = (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb) >> 8) & 0x00FF00FFu;
    const std::uint32_t greenAlpha = ((((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb)) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}

// One source row scaled across: target[i] for every horizontal tap.
inline void scaleRow(const std::uint32_t* source, const std::vector<ScaleTap>& across, std::uint32_t* target) {
    for (std::size_t i = 0; i < across.size(); ++i) {
        const ScaleTap& t = across[i];
        target[i] = mixPixels(source[t.first], source[t.second], t.weight);
    }
}

// One target row from two rows already scaled across.
inline void mixRows(const std::uint32_t* upper, const std::uint32_t* lower, int weight, std::uint32_t* target,
                    std::size_t width) {
    if (weight == 0 || upper == lower) {
        std::copy(upper, upper + width, target);
        return;
    }
    for (std::size_t i = 0; i < width; ++i) target[i] = mixPixels(upper[i], lower[i], weight);
}

}  // namespace platform::sdl
