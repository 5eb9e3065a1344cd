// Reads one feed file with the program's readers and says what they made of
// it. Built without the sanitizers (tests/feed_memory.cmake), so that a limit
// on its address space (ulimit -v) bounds what the readers take: the helper
// of the feeds' memory tests (tests/spaceweather/test_feed_memory.cpp) and of
// bench/feed_memory.sh.
//
//   quorvane_read_feed kp|aurora FILE NOW
//
// NOW is a UTC time tag (2026-05-28T01:00). Prints "ok KP TIME" (the
// K-index) or "ok FORECAST MAXIMUM" (the oval: its forecast time and highest
// probability), or "refused: REASON"; the status is 0 either way, 2 for a
// bad command line or a file that cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spaceweather/AuroraOval.h"
#include "spaceweather/KpIndex.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "kp") != 0 && std::strcmp(argv[1], "aurora") != 0)) {
        std::fprintf(stderr, "usage: quorvane_read_feed kp|aurora FILE NOW\n");
        return 2;
    }
    const std::optional<spaceweather::UnixSeconds> now = spaceweather::parseTimeTag(argv[3]);
    std::ifstream in(argv[2], std::ios::binary);
    if (!now || !in) {
        std::fprintf(stderr, "quorvane_read_feed: %s\n", !now ? "NOW is not a time" : "the file cannot be read");
        return 2;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (std::strcmp(argv[1], "kp") == 0) {
        const spaceweather::KpRead read = spaceweather::readKpIndex(bytes, *now);
        if (read.ok) std::printf("ok %.2f %s\n", read.value.kp, spaceweather::formatUtc(read.value.time).c_str());
        else std::printf("refused: %s\n", read.error.c_str());
    } else {
        const spaceweather::AuroraRead read = spaceweather::readAuroraOval(bytes, *now);
        if (read.ok) {
            const int highest = *std::max_element(read.oval.probability.begin(), read.oval.probability.end());
            std::printf("ok %s %d\n", spaceweather::formatUtc(read.oval.forecastTime).c_str(), highest);
        } else {
            std::printf("refused: %s\n", read.error.c_str());
        }
    }
    return 0;
}
