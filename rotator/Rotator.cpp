#include "rotator/Rotator.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "rotator/Backend.h"

namespace rotator {

// Shared by the program and the worker thread; the worker keeps it alive, so
// a worker stuck in a call that never returns outlives the Rotator safely.
struct Link {
    std::mutex mutex;
    std::condition_variable wake;  // a job queued, or the end asked for
    std::condition_variable done;  // a job finished
    std::deque<std::function<void()>> jobs;
    bool busy = false;             // a job is running
    bool ending = false;
    std::uint64_t finished = 0;    // jobs finished so far
    std::uint64_t queued = 0;      // jobs queued so far
    Connection* connection = nullptr;
    // The job started without waiting (a position read, an opening) and
    // not yet taken, its reply once it has come.
    enum class Background { None, Read, Open };
    Background background = Background::None;
    bool backgroundDone = false;
    Reply backgroundReply;
    Capabilities backgroundCapabilities;  // of an opening
    std::thread worker;
};

namespace {

void work(std::shared_ptr<Link> link) {
    std::unique_lock lock(link->mutex);
    for (;;) {
        link->wake.wait(lock, [&] { return link->ending || !link->jobs.empty(); });
        if (link->jobs.empty()) break;  // ending, nothing left
        std::function<void()> job = std::move(link->jobs.front());
        link->jobs.pop_front();
        link->busy = true;
        lock.unlock();
        job();
        lock.lock();
        link->busy = false;
        ++link->finished;
        link->done.notify_all();
    }
    Connection* connection = link->connection;
    link->connection = nullptr;
    lock.unlock();
    backendClose(connection);
}

// Queues `job` (run on the worker, with the connection) and waits for it at
// most the limit. False with a notice when the worker is still busy with an
// earlier call or the job's time ran out.
bool runJob(Rotator& rotator, const std::function<void(Connection*)>& job, std::string& notice) {
    Link& link = *rotator.link;
    std::unique_lock lock(link.mutex);
    if (link.busy || !link.jobs.empty()) {
        // A read in flight ends within the port's time-out: wait for it.
        if (!link.done.wait_for(lock, rotator.limit, [&] { return !link.busy && link.jobs.empty(); })) {
            notice = "the rotator is not answering";
            return false;
        }
    }
    const std::uint64_t ticket = ++link.queued;
    Link* raw = &link;
    link.jobs.push_back([raw, job] { job(raw->connection); });
    link.wake.notify_all();
    if (!link.done.wait_for(lock, rotator.limit, [&] { return link.finished >= ticket; })) {
        notice = "no answer from the rotator";
        return false;
    }
    return true;
}

Reply call(Rotator& rotator, const std::function<bool(Connection*, Reply&)>& action) {
    Reply reply;
    if (!rotator.open || !rotator.link) {
        reply.notice = "no rotator";
        return reply;
    }
    // The job writes into shared storage: it may finish after we gave up.
    auto result = std::make_shared<Reply>();
    auto resultMutex = std::make_shared<std::mutex>();
    std::string notice;
    const bool ran = runJob(
        rotator,
        [result, resultMutex, action](Connection* connection) {
            Reply r;
            r.ok = action(connection, r);
            std::lock_guard guard(*resultMutex);
            *result = r;
        },
        notice);
    if (!ran) {
        reply.notice = notice;
        reply.lost = true;
    } else {
        std::lock_guard guard(*resultMutex);
        reply = *result;
    }
    if (reply.lost) rotator.open = false;
    return reply;
}

// The rotator asked for, opened and its ranges found plausible; null with
// `error` set otherwise.
Connection* openChecked(const Request& request, int timeoutMs, Capabilities& capabilities, std::string& error) {
    Connection* connection = backendOpen(request, timeoutMs, capabilities, error);
    if (connection != nullptr && !plausibleRanges(capabilities, error)) {
        backendClose(connection);
        connection = nullptr;
    }
    return connection;
}

// The port's own time-out: within the limit the program waits for a call.
int portTimeoutMs(const Rotator& rotator) { return static_cast<int>(rotator.limit.count() * 2 / 3); }

// A position read; one that is not plausible is a failed reading.
bool readPosition(Connection* connection, Reply& reply) {
    if (connection == nullptr) {
        reply.notice = "the rotator is not open";
        return false;
    }
    if (!backendGet(connection, reply)) return false;
    if (plausiblePosition(reply.position)) return true;
    char text[96];
    std::snprintf(text, sizeof text, "no real position read (%g, %g)", double(reply.position.azimuth),
                  double(reply.position.elevation));
    reply.notice = text;
    return false;
}

std::shared_ptr<Link> startWorker() {
    auto link = std::make_shared<Link>();
    link->worker = std::thread(work, link);
    return link;
}

// Queues `job` as the one job started without waiting, of `kind`: run on
// the worker, its reply (and the capabilities it found) kept for the
// taking. False while the worker is busy or such a reply is not yet taken.
bool startBackground(Link& link, Link::Background kind, std::function<Reply(Link&, Capabilities&)> job) {
    std::lock_guard guard(link.mutex);
    if (link.busy || !link.jobs.empty() || link.background != Link::Background::None) return false;
    link.background = kind;
    link.backgroundDone = false;
    ++link.queued;
    Link* raw = &link;
    link.jobs.push_back([raw, job = std::move(job)] {
        Capabilities capabilities;
        const Reply reply = job(*raw, capabilities);
        std::lock_guard g(raw->mutex);
        raw->backgroundReply = reply;
        raw->backgroundCapabilities = capabilities;
        raw->backgroundDone = true;
    });
    link.wake.notify_all();
    return true;
}

// The reply of the job of `kind` started without waiting, once it has come.
bool takeBackground(Link& link, Link::Background kind, Reply& reply, Capabilities& capabilities) {
    std::lock_guard guard(link.mutex);
    if (link.background != kind || !link.backgroundDone) return false;
    link.background = Link::Background::None;
    reply = link.backgroundReply;
    capabilities = link.backgroundCapabilities;
    return true;
}

}  // namespace

bool parseRequest(std::string_view text, Request& request, std::string& error) {
    const std::size_t comma = text.find(',');
    const std::string_view model = text.substr(0, comma);
    int number = 0;
    const auto [end, ec] = std::from_chars(model.data(), model.data() + model.size(), number);
    if (model.empty() || ec != std::errc() || end != model.data() + model.size() || number <= 0) {
        error = "--rotator takes MODEL[,PORT] with a Hamlib model number (rotctl -l lists them)";
        return false;
    }
    request.model = number;
    request.port = comma == std::string_view::npos ? std::string() : std::string(text.substr(comma + 1));
    if (comma != std::string_view::npos && request.port.empty()) {
        error = "--rotator: the port after the comma is empty";
        return false;
    }
    return true;
}

Reply open(Rotator& rotator, const Request& request) {
    Reply reply;
    close(rotator);
    if (!backendAvailable()) {
        std::string error;
        Capabilities unused;
        backendOpen(request, 0, unused, error);
        reply.notice = error;
        return reply;
    }
    std::shared_ptr<Link> link = startWorker();
    rotator.link = link;
    rotator.open = true;  // for the call below; reset when it fails
    auto capabilities = std::make_shared<Capabilities>();
    const int timeoutMs = portTimeoutMs(rotator);
    reply = call(rotator, [request, timeoutMs, capabilities, raw = link.get()](Connection*, Reply& r) {
        Connection* connection = openChecked(request, timeoutMs, *capabilities, r.notice);
        if (connection == nullptr) return false;
        std::lock_guard guard(raw->mutex);
        raw->connection = connection;
        return true;
    });
    if (reply.ok) rotator.capabilities = *capabilities;
    else close(rotator);
    reply.lost = false;  // never opened: nothing was lost
    return reply;
}

bool startOpen(Rotator& rotator, const Request& request) {
    if (rotator.open || !backendAvailable()) return false;
    if (!rotator.link) rotator.link = startWorker();
    const int timeoutMs = portTimeoutMs(rotator);
    return startBackground(*rotator.link, Link::Background::Open, [request, timeoutMs](Link& link, Capabilities& caps) {
        // The lost connection goes first: a daemon started again takes a new one.
        Connection* old = nullptr;
        {
            std::lock_guard guard(link.mutex);
            std::swap(old, link.connection);
        }
        backendClose(old);
        Reply reply;
        Connection* connection = openChecked(request, timeoutMs, caps, reply.notice);
        reply.ok = connection != nullptr;
        std::lock_guard guard(link.mutex);
        link.connection = connection;
        return reply;
    });
}

bool takeOpen(Rotator& rotator, Reply& reply) {
    Capabilities capabilities;
    if (!rotator.link || !takeBackground(*rotator.link, Link::Background::Open, reply, capabilities)) return false;
    rotator.open = reply.ok;
    if (reply.ok) rotator.capabilities = capabilities;
    return true;
}

void close(Rotator& rotator) {
    std::shared_ptr<Link> link = std::move(rotator.link);
    rotator.open = false;
    if (!link) return;
    {
        std::lock_guard guard(link->mutex);
        link->ending = true;
        link->wake.notify_all();
    }
    std::unique_lock lock(link->mutex);
    const bool idle = link->done.wait_for(lock, rotator.limit, [&] { return !link->busy && link->jobs.empty(); });
    lock.unlock();
    // A worker stuck in a call is left to end on its own (it holds the link).
    if (idle) link->worker.join();
    else link->worker.detach();
}

namespace {
bool connected(Connection* connection, Reply& reply) {
    if (connection == nullptr) reply.notice = "the rotator is not open";
    return connection != nullptr;
}
}  // namespace

Reply setPosition(Rotator& rotator, Position position) {
    return call(rotator, [position](Connection* c, Reply& r) { return connected(c, r) && backendSet(c, position, r); });
}
Reply getPosition(Rotator& rotator) { return call(rotator, readPosition); }
Reply stop(Rotator& rotator) {
    return call(rotator, [](Connection* c, Reply& r) { return connected(c, r) && backendStop(c, r); });
}
Reply park(Rotator& rotator) {
    return call(rotator, [](Connection* c, Reply& r) { return connected(c, r) && backendPark(c, r); });
}

bool startPositionRead(Rotator& rotator) {
    if (!rotator.open || !rotator.link) return false;
    return startBackground(*rotator.link, Link::Background::Read, [](Link& link, Capabilities&) {
        Connection* connection;
        {
            std::lock_guard guard(link.mutex);
            connection = link.connection;
        }
        Reply reply;
        reply.ok = readPosition(connection, reply);
        return reply;
    });
}

bool takePositionRead(Rotator& rotator, Reply& reply) {
    Capabilities unused;
    if (!rotator.link || !takeBackground(*rotator.link, Link::Background::Read, reply, unused)) return false;
    if (reply.lost) rotator.open = false;
    return true;
}

bool plausibleRanges(const Capabilities& capabilities, std::string& why) {
    const auto within = [](float value, double bound) { return std::isfinite(value) && std::fabs(value) <= bound; };
    const char* axis = nullptr;
    double low = 0, high = 0;
    if (!within(capabilities.minAzimuth, plausibleAzimuthDeg) || !within(capabilities.maxAzimuth, plausibleAzimuthDeg)) {
        axis = "azimuth";
        low = capabilities.minAzimuth, high = capabilities.maxAzimuth;
    } else if (!within(capabilities.minElevation, plausibleElevationDeg) ||
               !within(capabilities.maxElevation, plausibleElevationDeg)) {
        axis = "elevation";
        low = capabilities.minElevation, high = capabilities.maxElevation;
    }
    if (axis == nullptr) return true;
    char text[128];
    std::snprintf(text, sizeof text, "implausible %s range %g to %g", axis, low, high);
    why = text;
    return false;
}

bool plausiblePosition(const Position& position) {
    return std::isfinite(position.azimuth) && std::fabs(position.azimuth) <= plausibleAzimuthDeg &&
           std::isfinite(position.elevation) && std::fabs(position.elevation) <= plausibleElevationDeg;
}

float azimuthFor(const Capabilities& capabilities, float bearing, float offset) {
    const float wanted = static_cast<float>(double(bearing) + double(offset));
    const double low = capabilities.minAzimuth, high = capabilities.maxAzimuth;
    // Whole turns counted by fmod, never stepped one by one: a range far
    // from zero would take for ever (or for ever and a day, where adding 360
    // to a float no longer changes it).
    if (wanted > high) {
        // The highest turn of it at or below the high end, unless that is
        // below the low end too.
        const double over = std::fmod(double(wanted) - high, 360.0);
        const double turned = over == 0 ? high : high - (360.0 - over);
        return static_cast<float>(turned >= low ? turned : high);
    }
    if (wanted < low) {
        // The lowest turn of it at or above the low end, unless that is
        // above the high end too.
        const double under = std::fmod(low - double(wanted), 360.0);
        const double turned = under == 0 ? low : low + (360.0 - under);
        return static_cast<float>(turned <= high ? turned : low);
    }
    return wanted;
}

float bearingOf(float azimuth, float offset) {
    double bearing = std::fmod(double(azimuth) - double(offset), 360.0);
    if (bearing < 0) bearing += 360.0;
    return static_cast<float>(bearing);
}

}  // namespace rotator
