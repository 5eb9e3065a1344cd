// Downloads for the space-weather sources: one URL's bytes, within limits.
// Only http and https are fetched; there is a time limit for the connection
// and for the whole transfer, a cap on the size and on the redirects. The
// native build fetches with libcurl (FetchCurl.cpp); the browser build has
// no downloads (FetchNone.cpp) and answers every URL with a one-line reason.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace fetch {

struct FetchLimits {
    long connectSeconds = 10;
    long totalSeconds = 30;
    std::size_t maxBytes = 8u << 20;  // 8 MiB: the aurora nowcast is under 2
    long maxRedirects = 3;
    // Set from another thread to end a transfer at once (the program ends).
    const std::atomic<bool>* cancel = nullptr;
};

struct FetchResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;  // one line, when not ok
};

FetchResult fetchUrl(const std::string& url, const FetchLimits& limits);

}  // namespace fetch
