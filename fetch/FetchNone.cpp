// The browser build: no downloads (a page cannot link libcurl); files only.
#include "fetch/Fetch.h"

namespace fetch {

FetchResult fetchUrl(const std::string&, const FetchLimits&) {
    FetchResult result;
    result.error = "downloads are not available in this build";
    return result;
}

}  // namespace fetch
