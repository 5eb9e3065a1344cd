// A DX cluster (or a Reverse Beacon Network node) over telnet: one
// connection at a time, each step within a time limit, the lines handed on
// as they come. The caller reconnects with backoffSeconds between tries.
// POSIX sockets in Cluster.cpp; the browser build compiles NoNetwork.cpp,
// which connects nowhere (chosen in CMake).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace spotnet {

struct ClusterAddress {
    std::string host;  // a name or an address ("127.0.0.1", "::1", "dxc.example.org")
    std::string port;  // digits
};

// "HOST:PORT" or "[V6ADDRESS]:PORT", PORT 1 to 65535; false with `error` set.
bool parseClusterAddress(const std::string& text, ClusterAddress& address, std::string& error);

struct ClusterLimits {
    int connectSeconds = 15;  // to connect, the name looked up included
    int loginSeconds = 30;    // from connecting to the login prompt being answered
};

enum class SessionEnd {
    Stopped,         // the caller asked it to end
    CouldNotConnect, // no connection within the limit (refused, no such host, ...)
    NoLogin,         // connected, but no login prompt came within the limit
    Closed,          // the node closed the connection (or it broke)
};

struct SessionEvents {
    // Each line after the login, without its CR/LF; `broken` for a line cut
    // at the bound or left unfinished when the connection ended.
    std::function<void(std::string_view line, bool broken)> line;
    // The connection's state in a word or two: "connecting", "login", "ok".
    std::function<void(const std::string& state)> state;
};

// One connection: connect, answer the login prompt ("login:", "call:",
// "Please enter your call:", any case) with `call`, then hand on every
// line until the node closes or `stop` is set (looked at every 200 ms).
SessionEnd runClusterSession(const ClusterAddress& address, const std::string& call, const ClusterLimits& limits,
                             const std::atomic<bool>& stop, const SessionEvents& events);

// The wait before the next try after `failures` failed ones in a row:
// 1, 2, 4, ... seconds, at most 60.
int backoffSeconds(int failures);

// "cannot connect", "no login", "closed", "stopped".
const char* sessionEndText(SessionEnd end);

// Whether text the node sent (a line, or the unfinished end of what came)
// asks for the call.
bool isLoginPrompt(std::string_view text);

}  // namespace spotnet
