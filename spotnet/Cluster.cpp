// The cluster connection over POSIX sockets.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "spotnet/Cluster.h"
#include "spots/LineSplitter.h"
#include "spots/SpotLine.h"

namespace spotnet {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int pollMilliseconds = 200;

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

bool expired(Clock::time_point deadline) { return Clock::now() >= deadline; }

// A connection to one of the host's addresses within the deadline; -1 when none.
int connectWithin(const ClusterAddress& address, Clock::time_point deadline, const std::atomic<bool>& stop) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0) return -1;
    int connected = -1;
    for (addrinfo* each = found; each != nullptr && connected < 0 && !stop && !expired(deadline); each = each->ai_next) {
        const int fd = ::socket(each->ai_family, each->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, each->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, each->ai_addr, each->ai_addrlen) == 0) {
            connected = fd;
            break;
        }
        if (errno != EINPROGRESS) {
            ::close(fd);
            continue;
        }
        while (!stop && !expired(deadline)) {
            pollfd wait{fd, POLLOUT, 0};
            const int ready = ::poll(&wait, 1, pollMilliseconds);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) connected = fd;
            break;
        }
        if (connected != fd) ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

bool sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            ::poll(&wait, 1, pollMilliseconds);
            continue;
        }
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Telnet's option negotiation (IAC, 255, and what follows it) taken out of
// the bytes; the node's offers are left unanswered, which telnet allows.
std::string withoutTelnetCommands(const char* data, std::size_t size, int& skip) {
    std::string out;
    for (std::size_t k = 0; k < size; ++k) {
        const unsigned char byte = static_cast<unsigned char>(data[k]);
        if (skip > 0) {
            // After IAC: a WILL/WONT/DO/DONT takes one more byte.
            if (skip == 2 && byte >= 251 && byte <= 254) skip = 1;
            else if (skip == 2 && byte == 255) out += static_cast<char>(byte), skip = 0;
            else skip = 0;
            continue;
        }
        if (byte == 255) {
            skip = 2;
            continue;
        }
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace

SessionEnd runClusterSession(const ClusterAddress& address, const std::string& call, const ClusterLimits& limits,
                             const std::atomic<bool>& stop, const SessionEvents& events) {
    auto say = [&](const char* state) {
        if (events.state) events.state(state);
    };
    say("connecting");
    Socket socket;
    socket.fd = connectWithin(address, Clock::now() + std::chrono::seconds(limits.connectSeconds), stop);
    if (stop) return SessionEnd::Stopped;
    if (socket.fd < 0) return SessionEnd::CouldNotConnect;
    say("login");

    const Clock::time_point loginDeadline = Clock::now() + std::chrono::seconds(limits.loginSeconds);
    bool loggedIn = false;
    bool failed = false;
    spots::LineSplitter splitter;
    int telnetSkip = 0;
    const spots::LineSink sink = [&](std::string_view line, bool overlong) {
        if (loggedIn) {
            if (events.line) events.line(line, overlong);
        } else if (!overlong && isLoginPrompt(line)) {
            loggedIn = sendAll(socket.fd, call + "\r\n");
            failed = !loggedIn;
            if (loggedIn) say("ok");
        }
    };
    char buffer[8192];
    while (!stop) {
        if (!loggedIn && expired(loginDeadline)) return SessionEnd::NoLogin;
        pollfd wait{socket.fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, pollMilliseconds);
        if (ready < 0 && errno != EINTR) return SessionEnd::Closed;
        if (ready <= 0) continue;
        const ssize_t got = ::recv(socket.fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (got <= 0) {
            // What was left unfinished is handed on as broken, never as a spot.
            if (loggedIn && (!splitter.pending.empty() || splitter.overlong) && events.line)
                events.line(std::string_view(splitter.pending).substr(0, spots::maxLineBytes), true);
            return SessionEnd::Closed;
        }
        spots::feedLines(splitter, withoutTelnetCommands(buffer, static_cast<std::size_t>(got), telnetSkip), sink);
        if (failed) return SessionEnd::Closed;
        // A prompt comes without a newline: it waits unfinished.
        if (!loggedIn && !splitter.overlong && isLoginPrompt(splitter.pending)) {
            splitter.pending.clear();
            loggedIn = sendAll(socket.fd, call + "\r\n");
            if (!loggedIn) return SessionEnd::Closed;
            say("ok");
        }
    }
    return SessionEnd::Stopped;
}

}  // namespace spotnet
