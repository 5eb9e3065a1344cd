// The rotator's replies as a peer sends them: a rotctld on 127.0.0.1, played
// by this target, answers the program's NET rotctl connection (Hamlib model
// 2) with the input: the bytes before the first NUL answer "\dump_state"
// (the rotator's ranges, read as the rotator opens), the rest answer "p" (the
// position). The program opens the rotator, reads the position, and takes an
// azimuth for a few bearings and a bearing for the position. Nothing may crash
// or hang; every call ends within the program's time limit; an azimuth sent
// lies in the range the rotator reported.
//
// Unlike the other targets, two runs with the same seed may keep somewhat
// different inputs: the peer is a real socket and the program a thread of its
// own, so a command that comes later than the peer's patience (a busy
// machine) ends in a closed connection instead of an answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "rotator/Rotator.h"

namespace {

struct Answers {
    std::string dumpState, position;
};

// How long the peer waits for the program's next command before it closes
// the connection: a reply cut short then ends in the end of the stream, as
// when a rotctld dies, instead of in the program's time limit.
constexpr int peerPatienceMs = 50;

bool sendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// One connection: each command line answered; "q" or silence ends it.
void serve(int socket, std::shared_ptr<const Answers> answers) {
    std::string pending;
    bool answeredAny = false;
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!command.empty() && command.back() == '\r') command.pop_back();
            if (command == "q" || command == "\\quit") break;
            const std::string& reply = command == "\\dump_state" ? answers->dumpState
                                       : command == "p"           ? answers->position
                                                                  : std::string("RPRT 0\n");
            if (!sendAll(socket, reply)) break;
            answeredAny = true;
            continue;
        }
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, answeredAny ? peerPatienceMs : 5000) <= 0) break;
        char buffer[512];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

struct Peer {
    int listener = -1;
    int port = 0;
    std::shared_ptr<const Answers> answers = std::make_shared<Answers>();
    std::mutex mutex;
};

Peer& peer() {
    static Peer* started = [] {
        auto* p = new Peer;
        p->listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (p->listener < 0 || ::bind(p->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(p->listener, 16) != 0 ||
            ::getsockname(p->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        p->port = ntohs(address.sin_port);
        std::thread([p] {
            for (;;) {
                const int socket = ::accept(p->listener, nullptr, nullptr);
                if (socket < 0) continue;
                std::shared_ptr<const Answers> answers;
                {
                    std::lock_guard guard(p->mutex);
                    answers = p->answers;
                }
                std::thread(serve, socket, answers).detach();
            }
        }).detach();
        return p;
    }();
    return *started;
}

void checkAzimuth(const rotator::Capabilities& c, float azimuth) {
    if (std::isfinite(c.minAzimuth) && std::isfinite(c.maxAzimuth) && c.minAzimuth <= c.maxAzimuth &&
        !(azimuth >= c.minAzimuth && azimuth <= c.maxAzimuth))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto answers = std::make_shared<Answers>();
    const std::size_t cut = input.find('\0');
    answers->dumpState = input.substr(0, cut);
    if (cut != std::string::npos) answers->position = input.substr(cut + 1);
    Peer& p = peer();
    {
        std::lock_guard guard(p.mutex);
        p.answers = answers;
    }

    rotator::Rotator r;
    r.limit = std::chrono::milliseconds(2000);
    const auto began = std::chrono::steady_clock::now();
    const rotator::Reply opened = rotator::open(r, {2, "127.0.0.1:" + std::to_string(p.port)});
    if (opened.ok) {
        const rotator::Capabilities& c = r.capabilities;
        for (float bearing : {0.0f, 90.0f, 180.0f, 359.9f})
            for (float offset : {0.0f, -180.0f, 360.0f}) checkAzimuth(c, rotator::azimuthFor(c, bearing, offset));
        const rotator::Reply position = rotator::getPosition(r);
        if (position.ok) {
            // The bearing shown for the position read.
            for (float offset : {0.0f, -180.0f, 360.0f}) {
                const float bearing = rotator::bearingOf(position.position.azimuth, offset);
                if (std::isfinite(position.position.azimuth) && !(bearing >= 0 && bearing <= 360)) std::abort();
            }
        } else if (position.notice.empty() || position.notice.find('\n') != std::string::npos) {
            std::abort();
        }
    } else if (opened.notice.empty() || opened.notice.find('\n') != std::string::npos) {
        std::abort();
    }
    rotator::close(r);
    // Each call is awaited at most the limit, closing too: never longer in all.
    if (std::chrono::steady_clock::now() - began > 4 * r.limit) std::abort();
    return 0;
}
