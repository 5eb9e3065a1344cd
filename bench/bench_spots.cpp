// 100,000 cluster lines read and classed, as a busy opening's night of a
// cluster and the Reverse Beacon Network brings them: AU, FAI and Es spots
// with squares and headings, FT8 and CW skimmer lines without words (the
// distance rule), HF spots left out and announcements not read. The
// counter "lines/s" is the figure to compare.
//
// A burst of 10,000 spots from the network posted to the window's mailbox
// while the key loop looks away, then the key loop's next pass: what the
// mailbox holds ("held") and how long the pass takes (classing each spot
// and taking it into the board), with the window's bound and without one.
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/SpotBoard.h"
#include "spots/Classify.h"
#include "spots/SpotLine.h"
#include "spots/SpotLog.h"

namespace {

const char* const shapes[] = {
    "DX de SM2CEW:    144300.0  OH8K         KP15<>KP24 AU 55a qtf20          1834Z",
    "DX de DL8EBW:    144360.0  OK1DFC       JO50<FAI>JN79 qtf150 sk          1942Z",
    "DX de G4FRE:      50125.0  EA7KW        IO91<ES>IM76 599                 1211Z",
    "DX de I5WBE:     144174.0  9A2AE        JN53<>JN75 FT8 -12dB             0812Z",
    "DX de DK8NE-#:    50098.0  LA7SIX       CW    12 dB  22 WPM  BEACON      1815Z",
    "DX de OH2AXH:    144174.0  SM2CEW       KP15 FT8                         1705Z (KP20)",
    "DX de W3LPL:      14025.0  JA1XYZ       CW 599                           2359Z",
    "WWV de W0MU <18>:   SFI=71, A=5, K=3, No Storms -> No Storms",
};

std::string lines(std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        text += shapes[k % (sizeof shapes / sizeof shapes[0])];
        text += '\n';
    }
    return text;
}

void BM_ReadAndClassify100kLines(benchmark::State& state) {
    constexpr std::size_t count = 100000;
    const std::string text = lines(count);
    spots::ReadOptions options;
    options.kIndex = 5;
    for (auto _ : state) {
        const spots::SpotLog log = spots::readSpotSource(text, options);
        benchmark::DoNotOptimize(log.spots.data());
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndClassify100kLines)->Unit(benchmark::kMillisecond);

// state.range(0): the mailbox's bound (0: none).
void BM_KeyLoopPassAfterABurstOf10kSpots(benchmark::State& state) {
    constexpr int burst = 10000;
    const spots::Spot spot = spots::readSpotLine(shapes[0]).spot;
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kernel::SpotMailbox mailbox;
        mailbox.spotBound = static_cast<std::size_t>(state.range(0));
        for (int k = 0; k < burst; ++k) {
            kernel::SpotReport report;
            report.spots.push_back(spot);
            kernel::postLiveSpotReport(mailbox, std::move(report));
        }
        held = mailbox.spots.size() + mailbox.posted.reports.size();
        kernel::SpotBoard board;
        state.ResumeTiming();
        for (kernel::SpotReport& report : kernel::takeSpotReports(mailbox)) {
            for (spots::Spot& taken : report.spots) spots::classify(taken, 5);
            kernel::takeSpotReport(board, std::move(report));
        }
        benchmark::DoNotOptimize(board.recent.size());
    }
    state.counters["held"] = static_cast<double>(held);
}
BENCHMARK(BM_KeyLoopPassAfterABurstOf10kSpots)->Arg(0)->Arg(kernel::spotsKept)->Unit(benchmark::kMicrosecond);

}  // namespace
