#include "rotator/Rotator.h"

#include <charconv>
#include <cmath>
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
    bool readPending = false;      // a position read started and not yet taken
    bool readDone = false;
    Reply readReply;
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

Reply call(Rotator& rotator, const std::function<bool(Connection*, Position&, std::string&)>& action) {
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
            r.ok = action(connection, r.position, r.notice);
            std::lock_guard guard(*resultMutex);
            *result = r;
        },
        notice);
    if (!ran) {
        reply.notice = notice;
        return reply;
    }
    std::lock_guard guard(*resultMutex);
    return *result;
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
    auto link = std::make_shared<Link>();
    link->worker = std::thread(work, link);
    rotator.link = link;
    rotator.open = true;  // for the call below; reset when it fails
    auto capabilities = std::make_shared<Capabilities>();
    const int timeoutMs = static_cast<int>(rotator.limit.count() * 2 / 3);
    reply = call(rotator, [request, timeoutMs, capabilities, raw = link.get()](Connection*, Position&, std::string& error) {
        Connection* connection = backendOpen(request, timeoutMs, *capabilities, error);
        if (connection == nullptr) return false;
        std::lock_guard guard(raw->mutex);
        raw->connection = connection;
        return true;
    });
    if (reply.ok) rotator.capabilities = *capabilities;
    else close(rotator);
    return reply;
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
bool connected(Connection* connection, std::string& error) {
    if (connection == nullptr) error = "the rotator is not open";
    return connection != nullptr;
}
}  // namespace

Reply setPosition(Rotator& rotator, Position position) {
    return call(rotator, [position](Connection* c, Position&, std::string& e) {
        return connected(c, e) && backendSet(c, position, e);
    });
}
Reply getPosition(Rotator& rotator) {
    return call(rotator, [](Connection* c, Position& p, std::string& e) { return connected(c, e) && backendGet(c, p, e); });
}
Reply stop(Rotator& rotator) {
    return call(rotator, [](Connection* c, Position&, std::string& e) { return connected(c, e) && backendStop(c, e); });
}
Reply park(Rotator& rotator) {
    return call(rotator, [](Connection* c, Position&, std::string& e) { return connected(c, e) && backendPark(c, e); });
}

bool startPositionRead(Rotator& rotator) {
    if (!rotator.open || !rotator.link) return false;
    Link& link = *rotator.link;
    std::lock_guard guard(link.mutex);
    if (link.busy || !link.jobs.empty() || link.readPending) return false;
    link.readPending = true;
    link.readDone = false;
    ++link.queued;
    Link* raw = &link;
    link.jobs.push_back([raw] {
        Reply r;
        Connection* connection;
        {
            std::lock_guard g(raw->mutex);
            connection = raw->connection;
        }
        r.ok = connection != nullptr && backendGet(connection, r.position, r.notice);
        std::lock_guard g(raw->mutex);
        raw->readReply = r;
        raw->readDone = true;
    });
    link.wake.notify_all();
    return true;
}

bool takePositionRead(Rotator& rotator, Reply& reply) {
    if (!rotator.link) return false;
    Link& link = *rotator.link;
    std::lock_guard guard(link.mutex);
    if (!link.readPending || !link.readDone) return false;
    link.readPending = false;
    reply = link.readReply;
    return true;
}

float azimuthFor(const Capabilities& capabilities, float bearing, float offset) {
    float azimuth = static_cast<float>(double(bearing) + double(offset));
    while (azimuth > capabilities.maxAzimuth && azimuth - 360.0f >= capabilities.minAzimuth)
        azimuth = static_cast<float>(azimuth - 360.0);
    while (azimuth < capabilities.minAzimuth && azimuth + 360.0f <= capabilities.maxAzimuth)
        azimuth = static_cast<float>(azimuth + 360.0);
    if (azimuth > capabilities.maxAzimuth) azimuth = capabilities.maxAzimuth;
    if (azimuth < capabilities.minAzimuth) azimuth = capabilities.minAzimuth;
    return azimuth;
}

float bearingOf(float azimuth, float offset) {
    double bearing = std::fmod(double(azimuth) - double(offset), 360.0);
    if (bearing < 0) bearing += 360.0;
    return static_cast<float>(bearing);
}

}  // namespace rotator
