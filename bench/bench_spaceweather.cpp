// The space-weather readers on feeds of their real size: a whole OVATION
// grid (65,160 points, about 1 MB) and a month of 3-hour K-index rows; and
// on the largest text a download may bring, 8 MiB of `[0,0,...]`. Their
// peak memory: bench/feed_memory.sh.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "spaceweather/AuroraOval.h"
#include "spaceweather/KpIndex.h"
#include "tests/spaceweather/FeedShapes.h"

namespace {

// The test support's full OVATION grid text, as the bytes readAuroraOval takes.
std::vector<std::uint8_t> fullOvation() {
    const std::string text = testsupport::fullOvationText();
    return {text.begin(), text.end()};
}

// 27 days of eight 3-hour rows, 216 rows, as one JSON array. Kp is (day + hour) mod 9 plus .33, so
// day 1 at 03:00 gives 4.33.
std::vector<std::uint8_t> monthOfKp() {
    std::string text = "[";
    for (int day = 1; day <= 27; ++day) {
        for (int hour = 0; hour < 24; hour += 3) {
            // Each row is under 80 characters, which fits in the 96-byte buffer with its
            // terminator.
            char row[96];
            std::snprintf(row, sizeof row, R"({"time_tag":"2026-05-%02dT%02d:00:00","Kp":%d.33,"a_running":18,"station_count":8},)",
                          day, hour, (day + hour) % 9);
            text += row;
        }
    }
    // Every row ends with a comma, and the last one becomes the array's closing bracket.
    text.back() = ']';
    return {text.begin(), text.end()};
}

// A fixed instant four hours after the last row (the 27th at 21:00), so that every run judges the
// feeds' age against the same moment.
const spaceweather::UnixSeconds now = *spaceweather::parseTimeTag("2026-05-28T01:00:00");

void BM_ReadWholeOvationGrid(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fullOvation();
    for (auto _ : state) {
        const spaceweather::AuroraRead read = spaceweather::readAuroraOval(bytes, now);
        // The result is kept alive so that the read is not optimised away.
        benchmark::DoNotOptimize(read.ok);
    }
    // Throughput is the feed's size times the iterations.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadWholeOvationGrid)->Unit(benchmark::kMillisecond);

void BM_ReadMonthOfKp(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = monthOfKp();
    for (auto _ : state) {
        const spaceweather::KpRead read = spaceweather::readKpIndex(bytes, now);
        benchmark::DoNotOptimize(read.ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadMonthOfKp)->Unit(benchmark::kMicrosecond);

// The aurora reader's pass over the largest capped text of zeros.
void BM_ReadCapOfZerosAsAurora(benchmark::State& state) {
    const std::string text = testsupport::repeatedList("0");
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    for (auto _ : state) {
        const spaceweather::AuroraRead read = spaceweather::readAuroraOval(bytes, now);
        benchmark::DoNotOptimize(read.ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadCapOfZerosAsAurora)->Unit(benchmark::kMillisecond);

}  // namespace
