// The MQTT connection through libmosquitto.
#include "spotnet/Mqtt.h"

#include <chrono>
#include <cstdlib>
#include <mosquitto.h>
#include <mutex>

#include "geodesy/GridSquare.h"
#include "spotnet/PskReport.h"

namespace spotnet {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int loopMilliseconds = 200;
constexpr int keepAliveSeconds = 60;

struct Session {
    std::vector<std::string> topics;
    const MqttEvents* events = nullptr;
    bool connected = false;
    bool refused = false;
};

void onConnect(mosquitto* client, void* context, int result) {
    Session& session = *static_cast<Session*>(context);
    if (result != 0) {
        session.refused = true;
        return;
    }
    for (const std::string& topic : session.topics) mosquitto_subscribe(client, nullptr, topic.c_str(), 0);
    session.connected = true;
    if (session.events->state) session.events->state("ok");
}

void onMessage(mosquitto*, void* context, const mosquitto_message* message) {
    const Session& session = *static_cast<Session*>(context);
    if (!session.events->message || message == nullptr) return;
    const std::size_t size = message->payloadlen > 0 ? static_cast<std::size_t>(message->payloadlen) : 0;
    if (size > spotnet::maxPskMessageBytes) {
        session.events->message({}, true);
        return;
    }
    session.events->message(std::string_view(static_cast<const char*>(message->payload), size), false);
}

struct Client {
    mosquitto* handle = nullptr;
    ~Client() {
        if (handle != nullptr) {
            mosquitto_disconnect(handle);
            mosquitto_destroy(handle);
        }
    }
};

}  // namespace

SessionEnd runMqttSession(const ClusterAddress& broker, const std::vector<std::string>& topics, const ClusterLimits& limits,
                          const std::atomic<bool>& stop, const MqttEvents& events) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    if (events.state) events.state("connecting");
    Session session;
    session.topics = topics;
    session.events = &events;
    Client client;
    client.handle = mosquitto_new(nullptr, true, &session);
    if (client.handle == nullptr) return SessionEnd::CouldNotConnect;
    mosquitto_connect_callback_set(client.handle, onConnect);
    mosquitto_message_callback_set(client.handle, onMessage);
    const int port = std::atoi(broker.port.c_str());
    if (mosquitto_connect_async(client.handle, broker.host.c_str(), port, keepAliveSeconds) != MOSQ_ERR_SUCCESS)
        return SessionEnd::CouldNotConnect;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.connectSeconds);
    while (!stop) {
        const int result = mosquitto_loop(client.handle, loopMilliseconds, 1);
        if (session.refused) return SessionEnd::CouldNotConnect;
        if (!session.connected && Clock::now() >= deadline) return SessionEnd::CouldNotConnect;
        if (result != MOSQ_ERR_SUCCESS) return session.connected ? SessionEnd::Closed : SessionEnd::CouldNotConnect;
        if (!session.connected || !events.newTopics) continue;
        if (std::optional<std::vector<std::string>> next = events.newTopics()) {
            for (const std::string& topic : session.topics) mosquitto_unsubscribe(client.handle, nullptr, topic.c_str());
            session.topics = std::move(*next);
            for (const std::string& topic : session.topics) mosquitto_subscribe(client.handle, nullptr, topic.c_str(), 0);
        }
    }
    return SessionEnd::Stopped;
}

}  // namespace spotnet
