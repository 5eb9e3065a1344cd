// PSK Reporter's reception reports over MQTT: one connection to a broker at
// a time, subscribed to the topics asked for, each message handed on as it
// comes. libmosquitto in Mqtt.cpp; the browser build compiles
// NoNetwork.cpp, which connects nowhere (chosen in CMake).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "spotnet/Cluster.h"

namespace spotnet {

// PSK Reporter's public broker (no login).
inline constexpr const char* pskReporterBroker = "mqtt.pskreporter.info:1883";

// The topics of the bands the program follows: pskr/filter/v2/BAND/# for
// 6m, 4m, 2m, 1.25m, 70cm and 23cm.
std::vector<std::string> pskReporterTopics();

struct MqttEvents {
    // Each message's payload; `tooLong` when it was over the bound (its
    // payload then empty).
    std::function<void(std::string_view payload, bool tooLong)> message;
    std::function<void(const std::string& state)> state;  // "connecting", "ok"
};

// One connection: connect (within limits.connectSeconds, the broker's
// acknowledgement included), subscribe, hand on the messages until the
// broker drops the connection or `stop` is set (looked at every 200 ms).
// Ends as the cluster's session does (NoLogin is not used).
SessionEnd runMqttSession(const ClusterAddress& broker, const std::vector<std::string>& topics, const ClusterLimits& limits,
                          const std::atomic<bool>& stop, const MqttEvents& events);

}  // namespace spotnet
