// What the native and the browser build share of the cluster connection.
#include <cctype>
#include <cstdlib>
#include <string>

#include "spotnet/Cluster.h"

namespace spotnet {

bool parseClusterAddress(const std::string& text, ClusterAddress& address, std::string& error) {
    std::string host, port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            error = "a cluster is HOST:PORT or [ADDRESS]:PORT, not \"" + text.substr(0, 60) + "\"";
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon) {
            error = "a cluster is HOST:PORT or [ADDRESS]:PORT, not \"" + text.substr(0, 60) + "\"";
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    bool digits = !port.empty() && port.size() <= 5;
    for (char ch : port) digits = digits && ch >= '0' && ch <= '9';
    const long number = digits ? std::strtol(port.c_str(), nullptr, 10) : 0;
    if (host.empty() || host.size() > 253 || number < 1 || number > 65535) {
        error = "a cluster is HOST:PORT with a port of 1 to 65535, not \"" + text.substr(0, 60) + "\"";
        return false;
    }
    for (char ch : host) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-' && ch != ':' && ch != '_') {
            error = "\"" + host.substr(0, 60) + "\" is not a host name or address";
            return false;
        }
    }
    address.host = host;
    address.port = port;
    return true;
}

int backoffSeconds(int failures) {
    int seconds = 1;
    for (int k = 0; k < failures && seconds < 60; ++k) seconds *= 2;
    return seconds > 60 ? 60 : seconds;
}

const char* sessionEndText(SessionEnd end) {
    switch (end) {
    case SessionEnd::Stopped: return "stopped";
    case SessionEnd::CouldNotConnect: return "cannot connect";
    case SessionEnd::NoLogin: return "no login";
    case SessionEnd::Closed: return "closed";
    }
    return "?";
}

bool isLoginPrompt(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty() || text.back() != ':') return false;
    text.remove_suffix(1);
    std::string tail;
    for (std::size_t k = text.size() > 12 ? text.size() - 12 : 0; k < text.size(); ++k)
        tail += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
    while (!tail.empty() && tail.back() == ' ') tail.pop_back();
    auto endsWith = [&](const char* word) {
        const std::string w = word;
        return tail.size() >= w.size() && tail.compare(tail.size() - w.size(), w.size(), w) == 0;
    };
    return endsWith("login") || endsWith("call") || endsWith("callsign") || endsWith("your call");
}

}  // namespace spotnet
